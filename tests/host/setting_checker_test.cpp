// The setting checker's rules as preference pages give them, narrowed by the playback's limits.
#include "host/store/setting_checker.h"
#include "tests/host/host_fixture.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using testing::HasSubstr;

// expected: a part of the refusal, or empty when the value is to be kept.
void expectRefusal(const std::string &refusal, const std::string &expected, const std::string &label) {
    if (expected.empty())
        EXPECT_EQ(refusal, "") << label;
    else
        EXPECT_THAT(refusal, HasSubstr(expected)) << label;
}

TEST(SettingChecker, EachControlKindGivesItsRule) {
    hosttest::HostFolder folder(false);
    std::string pages = (folder.work / "pages-prefs.xml").string();
    std::ofstream(pages) << R"(<preferences><page id="p" title="P">
        <spin setting="Datarate" min="1000" max="90000"/>
        <slider setting="Level" min="-5" max="5"/>
        <checkbox setting="Flag"/>
        <combobox setting="Mode"><option value="fast"/><option value="slow"/></combobox>
        <combobox setting="Device" editable="1"><option value="a"/></combobox>
        <edit setting="Message" maxlength="4"/>
        </page></preferences>)";
    SettingChecker checker;
    ASSERT_TRUE(checker.addPreferencePages(pages));
    struct Case {
        const char *name, *value, *refusal; // refusal: empty when the value is kept
    };
    for (const Case &c : std::vector<Case>{
             {"Datarate", "16000", ""},
             // The page allows more than the tape signal carries: a bit needs three samples.
             {"Datarate", "16001", "from 1000 to 16000"},
             {"Level", "-5", ""},
             {"Level", "6", "from -5 to 5"},
             {"Level", "", "whole number"},
             {"Flag", "1", ""},
             {"Flag", "yes", "from 0 to 1"},
             {"Mode", "slow", ""},
             {"Mode", "quick", "one of \"fast\", \"slow\""},
             {"Device", "anything", ""},
             {"Message", "four", ""},
             {"Message", "fives", "at most 4 characters"},
             {"Unruled", "whatever", ""},
         }) {
        expectRefusal(checker.check(c.name, c.value, nullptr), c.refusal,
                      std::string(c.name) + "=" + c.value);
    }
    EXPECT_FALSE(checker.addPreferencePages((folder.work / "missing.xml").string()));
}

TEST(SettingChecker, TheTwoDelaysTogetherFitTheDelayRingsAtTheFastestRate) {
    hosttest::HostFolder folder(false);
    std::string pages = (folder.work / "sync-prefs.xml").string();
    std::ofstream(pages) << R"(<preferences><page id="p" title="P">
        <spin setting="Datarate" min="3001" max="6000"/>
        <spin setting="DisplaySyncOffset" min="0" max="5000"/>
        <spin setting="MIDISyncOffset" min="0" max="5000"/>
        </page></preferences>)";
    SettingChecker checker;
    ASSERT_TRUE(checker.addPreferencePages(pages));
    auto other = [](const char *name, const char *value) {
        return [name, value](const std::string &asked) {
            return asked == name ? std::optional<std::string>(value) : std::nullopt;
        };
    };
    // At 6000 bit/s the rings hold 99 frames of 21.3 ms, and the piano's delay is 333 ms shorter:
    // 2445 ms for both delays together.
    struct Case {
        const char *name, *value, *otherName, *otherValue, *refusal;
    };
    for (const Case &c : std::vector<Case>{
             {"MIDISyncOffset", "968", "DisplaySyncOffset", "1477", ""},
             {"MIDISyncOffset", "969", "DisplaySyncOffset", "1477", "takes at most 968"},
             {"DisplaySyncOffset", "2445", "MIDISyncOffset", "0", ""},
             {"DisplaySyncOffset", "2000", "MIDISyncOffset", "500", "takes at most 1945"},
             {"MIDISyncOffset", "5000", "nothing known", "", ""},
         }) {
        expectRefusal(checker.check(c.name, c.value, other(c.otherName, c.otherValue)), c.refusal,
                      std::string(c.name) + "=" + c.value);
    }
}

} // namespace
} // namespace host
