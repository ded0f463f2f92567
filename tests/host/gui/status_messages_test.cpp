// What the status line says of message boxes and problems: a box's text while it is open and not
// after it was answered, a damaged song's notice from the playback thread without waiting for
// anyone, and the latest problem.
#include "host/gui/status_messages.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "platform/messagebox/message_box.h"

namespace {

// The window's own box handler, as the windowed mode installs it before the status messages.
struct WindowBoxes {
    host::StatusMessages *messages = nullptr;
    std::vector<std::string> shown;
    std::string lineWhileOpen;

    static int show(const char *text, const char *, unsigned, void *context) {
        auto *self = static_cast<WindowBoxes *>(context);
        self->shown.push_back(text);
        self->lineWhileOpen = self->messages->line();
        return platform::ANSWER_NO;
    }
};

struct StatusMessagesTest : testing::Test {
    WindowBoxes window;
    std::unique_ptr<host::StatusMessages> messages;
    void SetUp() override {
        unsetenv("STUDIO_MESSAGEBOX_LOG");
        platform::setMessageBoxHandler(WindowBoxes::show, &window);
        messages = std::make_unique<host::StatusMessages>(&window);
        window.messages = messages.get();
    }
    void TearDown() override { messages.reset(); }
};

TEST_F(StatusMessagesTest, ABoxIsShownInTheStatusLineUntilItIsAnswered) {
    messages->report("cannot play a.mid: no such file");
    int answer =
        platform::showMessageBox("This will delete the file\nfor good", "Delete", platform::MESSAGEBOX_YESNO);
    EXPECT_EQ(answer, platform::ANSWER_NO);
    EXPECT_EQ(window.lineWhileOpen, "This will delete the file");
    // Answered: the box's text goes, and the problem shown before it is back.
    EXPECT_EQ(messages->line(), "cannot play a.mid: no such file");
    messages->clearLatest();
    EXPECT_EQ(messages->line(), "");
}

TEST_F(StatusMessagesTest, ADamagedSongsNoticeFromThePlaybackThreadIsNotWaitedFor) {
    int noticeAnswer = 0, questionAnswer = 0;
    std::thread playback([&] {
        noticeAnswer = platform::showMessageBox("This music file is damaged", "Playback problem",
                                                platform::MESSAGEBOX_ICONWARNING);
        // A question still goes to the window, whichever thread asks it.
        questionAnswer = platform::showMessageBox("Go on?", "Playback problem", platform::MESSAGEBOX_YESNO);
    });
    playback.join();
    EXPECT_EQ(noticeAnswer, platform::ANSWER_OK);
    EXPECT_EQ(questionAnswer, platform::ANSWER_NO);
    EXPECT_EQ(window.shown, std::vector<std::string>{"Go on?"});
    EXPECT_EQ(messages->line(), "This music file is damaged");
    std::vector<host::PlaybackCore::Problem> taken = messages->take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "This music file is damaged");
    EXPECT_TRUE(messages->take().empty());
}

} // namespace
