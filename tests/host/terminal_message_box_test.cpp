// Answers typed at the terminal for each set of buttons.
#include "host/api/host_message_box.h"
#include "host/cli/terminal_message_box.h"

#include "platform/messagebox/message_box.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(TerminalMessageBox, RepliesPickOfferedButtonsElseTheDefault) {
    using namespace platform;
    struct Case {
        const char *reply;
        unsigned flags;
        int answer;
    };
    for (const Case &c :
         {Case{"y", MESSAGEBOX_YESNO, ANSWER_YES}, Case{" No", MESSAGEBOX_YESNO, ANSWER_NO},
          Case{"c", MESSAGEBOX_YESNO, ANSWER_YES},
          Case{"", MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2, ANSWER_NO},
          Case{"cancel", MESSAGEBOX_YESNOCANCEL, ANSWER_CANCEL}, Case{"o", MESSAGEBOX_OKCANCEL, ANSWER_OK},
          Case{"y", MESSAGEBOX_OKCANCEL, ANSWER_OK}, Case{"c", MESSAGEBOX_OKCANCEL, ANSWER_CANCEL},
          // A bare Enter, or a reply that is no button, never deletes: the default keeps the file.
          Case{"", MESSAGEBOX_OKCANCEL | MESSAGEBOX_DEFBUTTON2, ANSWER_CANCEL},
          Case{"sure", MESSAGEBOX_OKCANCEL | MESSAGEBOX_DEFBUTTON2, ANSWER_CANCEL}})
        EXPECT_EQ(answerForReply(c.reply, c.flags), c.answer) << c.reply << " " << c.flags;
}

// Boxes asked for through the host name their buttons as bits and get the pressed button's bit:
// an error box (1) shows OK alone, a confirmation (3) answers 1 when the user goes ahead. A
// question's default button is the one that changes nothing, and it shows the warning icon.
TEST(HostMessageBox, ButtonBitsBecomeButtonSetsAndAnswersComeBackAsBits) {
    using namespace platform;
    struct Case {
        int32_t buttons;
        unsigned flags;
        int defaultAnswer;
    };
    constexpr unsigned warn = MESSAGEBOX_ICONWARNING;
    for (const Case &c : {Case{0, MESSAGEBOX_OK, ANSWER_OK}, Case{1, MESSAGEBOX_OK, ANSWER_OK},
                          Case{3, MESSAGEBOX_OKCANCEL | MESSAGEBOX_DEFBUTTON2 | warn, ANSWER_CANCEL},
                          Case{2, MESSAGEBOX_OKCANCEL | MESSAGEBOX_DEFBUTTON2 | warn, ANSWER_CANCEL},
                          Case{12, MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2 | warn, ANSWER_NO},
                          Case{4, MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2 | warn, ANSWER_NO},
                          Case{14, MESSAGEBOX_YESNOCANCEL | MESSAGEBOX_DEFBUTTON3 | warn, ANSWER_CANCEL}}) {
        EXPECT_EQ(platformBoxFlags(c.buttons), c.flags) << c.buttons;
        EXPECT_EQ(defaultMessageBoxAnswer(platformBoxFlags(c.buttons)), c.defaultAnswer) << c.buttons;
    }
    struct Answer {
        int platformAnswer;
        int32_t bit;
    };
    for (const Answer &a :
         {Answer{ANSWER_OK, 1}, Answer{ANSWER_CANCEL, 2}, Answer{ANSWER_YES, 4}, Answer{ANSWER_NO, 8}})
        EXPECT_EQ(hostBoxAnswer(a.platformAnswer), a.bit) << a.platformAnswer;
}

TEST(TerminalMessageBox, WritesCaptionAndTextToTheTerminal) {
    testing::internal::CaptureStderr();
    int answer = terminalMessageBox("Line one\r\nLine two", "Safety Alert", platform::MESSAGEBOX_OK, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Safety Alert] Line one\nLine two\n");
    EXPECT_EQ(answer, platform::ANSWER_OK);
}

} // namespace
} // namespace host
