// HostApi operations: argument forms as the host receives them, and the defaults when it does not answer.
#include "runtime/dispatchcall.h"
#include "runtime/guid.h"
#include "runtime/hostapi.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Decodes the arguments of the last message while they live, by the forms given for that message
// ('t' text, 'i' 32-bit integer, 'p' pointer, 'g' GUID). The host it watches answers nothing.
class CapturingHost : public support::FakeHost {
  public:
    // The host leaves every message unanswered, so callers fall back on their defaults, while the
    // observer still sees each message. The observer holds this object's address, so it is bound
    // to this instance.
    CapturingHost() {
        answerNothing = true;
        observer = [this](int message, void *result, void **arguments, int argumentCount) {
            decode(message, result, arguments, argumentCount);
        };
    }
    int lastMessage = 0;
    // Null when the caller expects no result. Tests compare it with null only and don't read
    // through it after the call.
    void *lastResult = nullptr;
    std::vector<std::string> decoded;
    // One letter per argument, in order. It must be filled in before the call, because decoding
    // happens during the message.
    std::map<int, std::string> formsByMessage;

  private:
    // Each slot of the array points to the argument's storage, not to its value, so a text is read
    // through a pointer to a char pointer. A wrong form letter would read the storage as the wrong
    // type.
    void decode(int message, void *result, void **arguments, int argumentCount) {
        lastMessage = message;
        lastResult = result;
        decoded.clear();
        // A message without an entry gets an empty form string here, which makes all its arguments
        // "?".
        const std::string &forms = formsByMessage[message];
        for (int i = 0; i < argumentCount; i++) {
            // Arguments beyond the given forms become "?" and are not read, so an unexpected extra
            // one still shows up in the comparison.
            char form = i < static_cast<int>(forms.size()) ? forms[i] : '?';
            if (form == 't')
                decoded.push_back(*static_cast<const char **>(arguments[i]));
            else if (form == 'i')
                decoded.push_back(std::to_string(*static_cast<int32_t *>(arguments[i])));
            else if (form == 'p')
                decoded.push_back(
                    std::to_string(reinterpret_cast<uintptr_t>(*static_cast<void **>(arguments[i]))));
            else if (form == 'g')
                decoded.push_back(guidToString(*static_cast<GUID *>(arguments[i])).getValue());
            else
                decoded.push_back("?");
        }
    }
};

// The eleven fields of PAGE and the eleven of PARENT are all different, so swapped fields or
// swapped GUIDs can't pass unnoticed.
const GUID PAGE = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
const GUID PARENT = {12, 13, 14, {15, 16, 17, 18, 19, 20, 21, 22}};

TEST(RuntimeHostApi, UnansweredOperationsGiveTheirDefaults) {
    CapturingHost host;
    char buffer[8] = "keep";
    int dummy = 0;
    Dispatchable *object = &host;
    EXPECT_EQ(host.enumService(fourcc("conv"), 0), nullptr);
    EXPECT_EQ(host.getServiceByGuid(PAGE), nullptr);
    EXPECT_EQ(host.getCfgItemByGuid(PAGE), nullptr);
    EXPECT_EQ(host.releaseService(object), 0);
    // The default is -1 because 0 would look like an empty text.
    EXPECT_EQ(host.settingTextLength("TempoPercent"), -1);
    // The "100" is merely passed on to the host. When nothing answers, it is not copied into the
    // buffer, which is why "keep" survives to the last check.
    EXPECT_EQ(host.readSettingText("TempoPercent", buffer, 8, "100"), 0);
    EXPECT_EQ(host.getPrivateString("key", buffer, 8, ""), 0);
    EXPECT_EQ(host.loadXmlFile("x.xml"), 0);
    EXPECT_EQ(host.registerWindowEntryByGuid(PAGE, "d", nullptr, 0), 0);
    EXPECT_EQ(host.registerWindowEntryByGroup("g", "d", "c", 0), 0);
    EXPECT_EQ(host.getMetaData("item", "TempoPercent", &dummy, 4, 2), 0);
    EXPECT_EQ(host.getMainWindow(), nullptr);
    EXPECT_EQ(host.messageBox("t", "c", 1, 0, nullptr), 0);
    // An empty string instead of null, so the result can be used as text without a check.
    EXPECT_STREQ(host.translateText("Recurse subdirectories"), "");
    EXPECT_EQ(host.toggleWindowByGuid(PAGE), 0);
    EXPECT_EQ(host.windowAtPoint(nullptr), nullptr);
    EXPECT_EQ(host.fileOpen("/x", "rb"), nullptr);
    EXPECT_EQ(host.fileRead(buffer, 1, &dummy), 0);
    EXPECT_EQ(host.fileRemove("/x"), 0);
    EXPECT_EQ(host.fileMove("/x", "/y"), 0);
    EXPECT_EQ(host.sysMalloc(16), nullptr);
    EXPECT_STREQ(buffer, "keep");
}

TEST(RuntimeHostApi, ArgumentsArriveInOrderAndInTheirForms) {
    CapturingHost host;
    host.formsByMessage = {
        {HostApiCode::registerPrefsPage, "ttgg"},   {HostApiCode::readSettingText, "tpit"},
        {HostApiCode::toggleWindowByGuid, "giiii"}, {HostApiCode::registerExtension, "tti"},
        {HostApiCode::enumService, "ii"},           {HostApiCode::storeSettingText, "tti"}};
    host.registerPrefsPage("vantor.preferences.pianocorder", "Pianocorder", PAGE, PARENT);
    EXPECT_EQ(host.lastMessage, HostApiCode::registerPrefsPage);
    // Fields are printed as zero-padded hex: 10 becomes 0A, and 12 becomes 0000000C.
    EXPECT_EQ(host.decoded, (std::vector<std::string>{"vantor.preferences.pianocorder", "Pianocorder",
                                                      "{00000001-0002-0003-0405-060708090A0B}",
                                                      "{0000000C-000D-000E-0F10-111213141516}"}));
    EXPECT_EQ(host.lastResult, nullptr); // no result expected

    char buffer[4];
    host.readSettingText("Volume", buffer, 4, "230");
    // The buffer travels as a pointer, so its address is compared and not its content.
    EXPECT_EQ(host.decoded, (std::vector<std::string>{
                                "Volume", std::to_string(reinterpret_cast<uintptr_t>(buffer)), "4", "230"}));
    EXPECT_NE(host.lastResult, nullptr);

    // The caller gives only the GUID; the four integers after it are filled in as zeros but must
    // still arrive.
    host.toggleWindowByGuid(PARENT);
    EXPECT_EQ(host.decoded,
              (std::vector<std::string>{"{0000000C-000D-000E-0F10-111213141516}", "0", "0", "0", "0"}));
    host.registerExtension("*.pc", "Pianocorder files");
    EXPECT_EQ(host.decoded, (std::vector<std::string>{"*.pc", "Pianocorder files", "0"}));
    host.storeSettingText("TempoPercent", "120");
    EXPECT_EQ(host.decoded, (std::vector<std::string>{"TempoPercent", "120", "0"}));
    host.enumService(fourcc("cadm"), 2);
    // The four letters are packed with the first in the highest byte: 'c' 63, 'a' 61, 'd' 64, 'm'
    // 6D.
    EXPECT_EQ(host.decoded, (std::vector<std::string>{std::to_string(0x6361646D), "2"}));
}

TEST(RuntimeHostApi, AnsweredOperationsGiveTheHostsResult) {
    support::FakeHost host;
    // Seven characters, which is the length expected below. The 7 from loadXmlFile matches
    // nextHandle instead.
    host.settings["x"] = "seven c";
    host.nextHandle = 7;
    host.mainWindow = &host;
    EXPECT_EQ(host.settingTextLength("x"), 7);
    EXPECT_EQ(host.loadXmlFile("x"), 7);
    EXPECT_EQ(host.getMainWindow(), static_cast<Dispatchable *>(&host));
}

TEST(RuntimeHostApi, MissingArgumentsReadAsZero) {
    int32_t value = 9;
    // Slot 1 is present but null, which must read the same as a slot beyond the count.
    void *arguments[] = {&value, nullptr};
    EXPECT_EQ(dispatchArgument<int32_t>(arguments, 2, 0), 9);
    EXPECT_EQ(dispatchArgument<int32_t>(arguments, 2, 1), 0);
    EXPECT_EQ(dispatchArgument<int32_t>(arguments, 1, 1), 0);
    EXPECT_EQ(dispatchArgument<const char *>(nullptr, 0, 0), nullptr);
    // Index 3 lies outside this two-element array, so the count has to be checked before the slot
    // is read.
    EXPECT_EQ(dispatchArgument<GUID>(arguments, 1, 3), INVALID_GUID);
}

} // namespace
