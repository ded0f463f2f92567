// The text-conversion service.
#include "host/api/text_service.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The 0 passed before the arguments of the refusal calls differs from the expected -1, so the
// refusal has to come from the service itself.
TEST(TextService, ConvertsUtf8AndRefusesWhatItCannot) {
    TextService service;
    // Nine bytes make six characters here: the umlaut takes two, the euro sign three, and the
    // other four one each.
    const char *text = "K\xC3\xB6ln \xE2\x82\xAC";
    int32_t length = 9;
    int32_t needed =
        dispatchCall<int32_t>(&service, Utf8ServiceCode::convertedSize, -1, Encoding::utf16, text, length);
    EXPECT_EQ(needed, 14); // 6 units and the terminator
    char buffer[16];
    // The size query counts the terminator, 14 bytes, but the conversion reports only the text,
    // 12.
    int32_t written = dispatchCall<int32_t>(&service, Utf8ServiceCode::convert, -1, Encoding::utf16, text,
                                            length, static_cast<char *>(buffer), int32_t{16});
    ASSERT_EQ(written, 12);
    EXPECT_EQ(std::string(buffer, 14), std::string("K\0\xF6\0l\0n\0 \0\xAC\x20\0\0", 14));
    EXPECT_EQ(dispatchCall<int32_t>(&service, Utf8ServiceCode::convert, 0, Encoding::utf16, text, length,
                                    static_cast<char *>(buffer), int32_t{13}),
              -1)
        << "a buffer one byte short is refused";
    // 0xC3 opens a two-byte sequence and "(" cannot continue it, so the text is malformed.
    const char *broken = "\xC3(";
    EXPECT_EQ(dispatchCall<int32_t>(&service, Utf8ServiceCode::convertedSize, 0, Encoding::utf16, broken,
                                    int32_t{2}),
              -1);
    EXPECT_EQ(dispatchCall<int32_t>(&service, Utf8ServiceCode::canConvert, -1, Encoding::native), 1);
    EXPECT_EQ(dispatchCall<int32_t>(&service, Utf8ServiceCode::canConvert, -1, fourcc("koi8")), 0);
}

} // namespace
} // namespace host
