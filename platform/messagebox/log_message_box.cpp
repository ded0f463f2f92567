// Scripted message boxes for tests and unattended runs: each box is one line of a log file, and the
// answer comes from the environment.
#include "platform/messagebox/message_box.h"
#include "platform/messagebox/message_box_backends.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

void appendEscaped(std::string &line, const char *text) {
    for (const char *c = text; *c != 0; c++) {
        if (*c == '\r')
            line += "\\r";
        else if (*c == '\n')
            line += "\\n";
        else
            line += *c;
    }
}

} // namespace

int presetMessageBoxAnswer(unsigned flags) {
    const char *answer = std::getenv("STUDIO_MESSAGEBOX_ANSWER");
    int wanted = 0;
    if (answer != nullptr) {
        if (std::strcmp(answer, "ok") == 0)
            wanted = ANSWER_OK;
        else if (std::strcmp(answer, "cancel") == 0)
            wanted = ANSWER_CANCEL;
        else if (std::strcmp(answer, "yes") == 0)
            wanted = ANSWER_YES;
        else if (std::strcmp(answer, "no") == 0)
            wanted = ANSWER_NO;
    }
    // Only a button the box shows can answer it.
    std::vector<int> buttons = messageBoxButtons(flags);
    return std::find(buttons.begin(), buttons.end(), wanted) != buttons.end() ? wanted : 0;
}

int logMessageBox(const char *logPath, const char *text, const char *caption, unsigned flags) {
    std::string line = caption;
    line += '\t';
    appendEscaped(line, text);
    line += '\n';
    // One write of the whole line with O_APPEND keeps lines from several threads or processes whole.
    int fd = open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t written = write(fd, line.data(), line.size());
        (void)written;
        close(fd);
    }
    int preset = presetMessageBoxAnswer(flags);
    return preset != 0 ? preset : defaultMessageBoxAnswer(flags);
}

} // namespace platform
