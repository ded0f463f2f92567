// The message-box backends behind showMessageBox (internal to the platform layer).
#pragma once

#include <vector>

namespace platform {

// The answers of a box's buttons, in the order they are shown.
std::vector<int> messageBoxButtons(unsigned flags);

// Appends the box to the log file and answers from STUDIO_MESSAGEBOX_ANSWER.
int logMessageBox(const char *logPath, const char *text, const char *caption, unsigned flags);

// Writes "[<caption>] <text>" to stderr and answers with the default button.
int consoleMessageBox(const char *text, const char *caption, unsigned flags);

} // namespace platform
