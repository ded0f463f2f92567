#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "klavex/display/renderer/render_result.h"
#include "platform/debugoutput/debug_output.h"

namespace {

struct CapturedDebugOutput {
    std::vector<std::string> lines;
    CapturedDebugOutput() {
        platform::setDebugOutputCapture(
            [](const char *text, void *context) {
                static_cast<CapturedDebugOutput *>(context)->lines.push_back(text);
            },
            this);
    }
    ~CapturedDebugOutput() { platform::setDebugOutputCapture(nullptr, nullptr); }
};

struct NamedResult {
    RenderResult result;
    const char *name;
};

TEST(RenderResult, EachFailureHasItsTableNameAndAnythingElseIsUnknown) {
    const NamedResult table[] = {
        {RenderResult::generic, "DDERR_GENERIC"},
        {RenderResult::outOfMemory, "DDERR_OUTOFMEMORY"},
        {RenderResult::invalidParams, "DDERR_INVALIDPARAMS"},
        {RenderResult::invalidPixelFormat, "DDERR_INVALIDPIXELFORMAT"},
        {RenderResult::invalidRect, "DDERR_INVALIDRECT"},
        {RenderResult::invalidObject, "DDERR_INVALIDOBJECT"},
        {RenderResult::notInitialized, "DDERR_NOTINITIALIZED"},
        {RenderResult::surfaceLost, "DDERR_SURFACELOST"},
        {RenderResult::cantLockSurface, "DDERR_CANTLOCKSURFACE"},
        {RenderResult::unsupported, "DDERR_UNSUPPORTED"},
        {RenderResult::ok, "Unknown Error"},
        {static_cast<RenderResult>(999), "Unknown Error"},
    };
    for (const NamedResult &entry : table)
        EXPECT_STREQ(directDrawErrorName(entry.result), entry.name) << static_cast<int>(entry.result);
}

TEST(RenderResult, ReportWritesStepAndNameExceptForSuccessAndLostSurfaces) {
    struct Case {
        RenderResult result;
        const char *what;
        bool failed;
        const char *line; // null: nothing written
    };
    const Case cases[] = {
        {RenderResult::ok, "Blt failure", false, nullptr},
        {RenderResult::surfaceLost, "Blt failure", true, nullptr},
        {RenderResult::invalidRect, "Blt failure", true, "Blt failure (DDERR_INVALIDRECT)"},
        {RenderResult::outOfMemory, "Create back surface", true, "Create back surface (DDERR_OUTOFMEMORY)"},
        {RenderResult::cantLockSurface, "Lock back buffer failed", true,
         "Lock back buffer failed (DDERR_CANTLOCKSURFACE)"},
        {RenderResult::outOfMemory, "Create LED back surface", true,
         "Create LED back surface (DDERR_OUTOFMEMORY)"},
        {RenderResult::invalidObject, "DDFlip blt failure", true, "DDFlip blt failure (DDERR_INVALIDOBJECT)"},
        {static_cast<RenderResult>(-3), "Create primary surface", true,
         "Create primary surface (Unknown Error)"},
    };
    for (const Case &one : cases) {
        CapturedDebugOutput output;
        EXPECT_EQ(reportDirectDrawError(one.result, one.what), one.failed) << one.what;
        if (one.line == nullptr)
            EXPECT_TRUE(output.lines.empty()) << one.what;
        else
            EXPECT_EQ(output.lines, std::vector<std::string>{one.line});
    }
}

TEST(RenderResult, ReportIsCutToItsLineLength) {
    CapturedDebugOutput output;
    const std::string longStep(3000, 's');
    reportDirectDrawError(RenderResult::generic, longStep.c_str());
    ASSERT_EQ(output.lines.size(), 1u);
    EXPECT_EQ(output.lines[0].size(), 1023u);
    EXPECT_EQ(output.lines[0], std::string(1023, 's'));
}

} // namespace
