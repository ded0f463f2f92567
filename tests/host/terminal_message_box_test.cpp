// Answers typed at the terminal for each set of buttons.
#include "host/terminal_message_box.h"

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
          Case{"y", MESSAGEBOX_OKCANCEL, ANSWER_OK}, Case{"c", MESSAGEBOX_OKCANCEL, ANSWER_CANCEL}})
        EXPECT_EQ(answerForReply(c.reply, c.flags), c.answer) << c.reply << " " << c.flags;
}

TEST(TerminalMessageBox, WritesCaptionAndTextToTheTerminal) {
    testing::internal::CaptureStderr();
    int answer = terminalMessageBox("Line one\r\nLine two", "Safety Alert", platform::MESSAGEBOX_OK, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Safety Alert] Line one\nLine two\n");
    EXPECT_EQ(answer, platform::ANSWER_OK);
}

} // namespace
} // namespace host
