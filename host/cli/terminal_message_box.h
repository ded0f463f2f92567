// Message boxes on the terminal: "[caption] text" on stderr. A box that offers a choice is
// answered by STUDIO_MESSAGEBOX_ANSWER when that names one of its buttons, by OK or Yes after
// answerQuestionsYes(true) (--yes), else at the terminal when stdin is one (an empty or unknown
// reply takes the default button, which for a destructive question keeps the file). When stdin
// is no terminal nobody can be asked: a yes read from it goes ahead, anything else (or nothing)
// is answered with the default button, and the terminal is told so.
#pragma once

#include "host/cli/console.h"
#include "platform/messagebox/message_box.h"

#include <string>

namespace host {

int terminalMessageBox(const char *text, const char *caption, unsigned flags, void *context);

// The answer for a reply typed at the prompt; the default button for an empty or unknown reply.
int answerForReply(const std::string &reply, unsigned flags);

// With true, every question is answered OK or Yes without asking (--yes).
void answerQuestionsYes(bool yes);

// Installs terminalMessageBox for its lifetime and restores the previous handler afterwards.
// With a console, boxes go through it, on a line of their own above a progress line.
class TerminalMessageBoxes {
  public:
    explicit TerminalMessageBoxes(Console *console = nullptr);
    ~TerminalMessageBoxes();
    TerminalMessageBoxes(const TerminalMessageBoxes &) = delete;
    TerminalMessageBoxes &operator=(const TerminalMessageBoxes &) = delete;

  private:
    platform::MessageBoxHandler previous;
};

} // namespace host
