// Message boxes on the terminal: "[caption] text" on stderr; a box that offers a choice is
// answered at the terminal when stdin is one, else by its default button.
#pragma once

#include "host/cli/console.h"
#include "platform/messagebox/message_box.h"

#include <string>

namespace host {

int terminalMessageBox(const char *text, const char *caption, unsigned flags, void *context);

// The answer for a reply typed at the prompt; the default button for an empty or unknown reply.
int answerForReply(const std::string &reply, unsigned flags);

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
