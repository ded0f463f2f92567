/*
 * Checks how a message box is answered when no person is there to click. With
 * STUDIO_MESSAGEBOX_LOG set, the box is written to that file and answered from
 * STUDIO_MESSAGEBOX_ANSWER or by its default button. Otherwise an installed handler decides, and
 * without one the text goes to stderr. The variables and the handler are process-wide, so the
 * fixture resets them before each test and removes the handler afterwards.
 */
#include "platform/messagebox/message_box.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.unset("STUDIO_MESSAGEBOX_LOG");
        environment.unset("STUDIO_MESSAGEBOX_ANSWER");
        setMessageBoxHandler(nullptr, nullptr);
    }
    void TearDown() override { setMessageBoxHandler(nullptr, nullptr); }

    EnvironmentOverride environment;
    TemporaryFolder folder;
};

struct DefaultCase {
    unsigned flags;
    int answer;
};

TEST_F(MessageBoxTest, DefaultButtonFollowsButtonSetAndDefaultFlag) {
    // The flags combine a button set, a default position and icon or modality bits that do not
    // affect the answer. 0x200 picks the third button: that is cancel for yes/no/cancel, but
    // yes/no has only two, so the answer falls back to yes.
    const DefaultCase cases[] = {
        {MESSAGEBOX_OK, ANSWER_OK},
        {MESSAGEBOX_OK | MESSAGEBOX_ICONERROR, ANSWER_OK},
        {MESSAGEBOX_OKCANCEL, ANSWER_OK},
        {MESSAGEBOX_OKCANCEL | MESSAGEBOX_DEFBUTTON2, ANSWER_CANCEL},
        {MESSAGEBOX_YESNO | MESSAGEBOX_ICONQUESTION, ANSWER_YES},
        {MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2, ANSWER_NO},
        {MESSAGEBOX_YESNOCANCEL | MESSAGEBOX_DEFBUTTON2, ANSWER_NO},
        {MESSAGEBOX_YESNOCANCEL | 0x200, ANSWER_CANCEL},
        // A default button past the last one falls back to the first.
        {MESSAGEBOX_OK | MESSAGEBOX_DEFBUTTON2, ANSWER_OK},
        {MESSAGEBOX_YESNO | 0x200 | MESSAGEBOX_TASKMODAL, ANSWER_YES},
    };
    for (const DefaultCase &c : cases)
        EXPECT_EQ(defaultMessageBoxAnswer(c.flags), c.answer) << std::hex << c.flags;
}

TEST_F(MessageBoxTest, LogRecordsEachBoxOnOneEscapedLine) {
    std::string log = folder.file("boxes.log");
    environment.set("STUDIO_MESSAGEBOX_LOG", log);
    // A logged box returns at once with its default button. The record is caption, tab, text;
    // carriage return and newline become the two-character forms \r and \n, so one box stays one
    // line.
    EXPECT_EQ(showMessageBox("Can't open\r\nthe device", "Pianocorder interface error", MESSAGEBOX_OK),
              ANSWER_OK);
    EXPECT_EQ(showMessageBox("Second", "Error", MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2), ANSWER_NO);
    EXPECT_EQ(readWholeFile(log), "Pianocorder interface error\tCan't open\\r\\nthe device\n"
                                  "Error\tSecond\n");
}

struct ScriptedCase {
    const char *answer;
    unsigned flags;
    int expected;
};

TEST_F(MessageBoxTest, ScriptedAnswerPicksAButtonTheBoxOffers) {
    // The log stays set for the whole loop, so the boxes take the logged path, where the scripted
    // answer applies.
    environment.set("STUDIO_MESSAGEBOX_LOG", folder.file("boxes.log"));
    const ScriptedCase cases[] = {
        {"no", MESSAGEBOX_YESNO, ANSWER_NO},
        {"yes", MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2, ANSWER_YES},
        {"cancel", MESSAGEBOX_YESNOCANCEL, ANSWER_CANCEL},
        {"cancel", MESSAGEBOX_OKCANCEL, ANSWER_CANCEL},
        {"ok", MESSAGEBOX_OKCANCEL | MESSAGEBOX_DEFBUTTON2, ANSWER_OK},
        // Answers the box does not offer, or unknown words, give the default button.
        {"no", MESSAGEBOX_OK, ANSWER_OK},
        {"cancel", MESSAGEBOX_YESNO, ANSWER_YES},
        {"maybe", MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2, ANSWER_NO},
    };
    for (const ScriptedCase &c : cases) {
        // The variable changes between calls in one process, so the answer has to be read afresh
        // for each box.
        environment.set("STUDIO_MESSAGEBOX_ANSWER", c.answer);
        EXPECT_EQ(showMessageBox("text", "caption", c.flags), c.expected) << c.answer << " " << c.flags;
    }
}

struct HandlerRecord {
    std::vector<std::string> calls;
    // No differs from the default of a yes/no box, which is yes, so getting it back shows that the
    // handler answered.
    int answer = ANSWER_NO;
};

// The context must point to a live HandlerRecord. Building strings from text and caption needs
// non-null pointers, so this relies on showMessageBox replacing null first.
int recordingHandler(const char *text, const char *caption, unsigned flags, void *context) {
    auto *record = static_cast<HandlerRecord *>(context);
    record->calls.push_back(std::string(caption) + "|" + text + "|" + std::to_string(flags));
    return record->answer;
}

TEST_F(MessageBoxTest, InstalledHandlerShowsTheBoxAndAnswers) {
    HandlerRecord record;
    // Installing returns the handler that was there before: null here, since SetUp removed it, and
    // recordingHandler when it is removed below.
    EXPECT_EQ(setMessageBoxHandler(recordingHandler, &record), nullptr);
    EXPECT_EQ(showMessageBox("Really?", "Safety Alert", MESSAGEBOX_YESNO), ANSWER_NO);
    // Null text and caption arrive as empty strings, recorded as "||0". The handler's answer is
    // passed on unchanged, even though this box has only an OK button.
    EXPECT_EQ(showMessageBox(nullptr, nullptr, MESSAGEBOX_OK), ANSWER_NO);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"Safety Alert|Really?|4", "||0"}));
    EXPECT_EQ(setMessageBoxHandler(nullptr, nullptr), recordingHandler);
}

TEST_F(MessageBoxTest, LogTakesPrecedenceOverTheHandler) {
    HandlerRecord record;
    setMessageBoxHandler(recordingHandler, &record);
    environment.set("STUDIO_MESSAGEBOX_LOG", folder.file("boxes.log"));
    // The result is OK, the default button, and not the No held in the record, so the handler was
    // not asked.
    EXPECT_EQ(showMessageBox("text", "Error", MESSAGEBOX_OK), ANSWER_OK);
    EXPECT_TRUE(record.calls.empty());
    EXPECT_EQ(readWholeFile(folder.file("boxes.log")), "Error\ttext\n");
}

TEST_F(MessageBoxTest, WithoutHandlerTheConsoleFormGoesToStderr) {
    ::testing::internal::CaptureStderr();
    // Unlike the log, stderr keeps line breaks as they are; the caption goes in brackets and a
    // newline ends the text. The second button, cancel, is the default and so the answer.
    int answer =
        showMessageBox("Line one\nline two", "QuickMove Error", MESSAGEBOX_OKCANCEL | MESSAGEBOX_DEFBUTTON2);
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, ANSWER_CANCEL);
    EXPECT_EQ(written, "[QuickMove Error] Line one\nline two\n");
}

} // namespace
