// Dialog answers for tests and unattended runs: the lines of the STUDIO_DIALOG_ANSWERS file, one
// per dialog, in the order the dialogs are shown in this process. Naming another file starts again
// at its first line.
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/dialog/dialog_backends.h"

namespace platform {

namespace {

std::mutex answersLock;
size_t answersTaken = 0;
std::string answersPath;

} // namespace

std::optional<std::string> nextScriptedAnswer() {
    const char *path = std::getenv("STUDIO_DIALOG_ANSWERS");
    if (path == nullptr || path[0] == 0)
        return std::nullopt;
    std::lock_guard<std::mutex> guard(answersLock);
    if (answersPath != path) {
        answersPath = path;
        answersTaken = 0;
    }
    // The file is read again each time, so a test may add lines between dialogs.
    std::ifstream file(path);
    std::string line;
    for (size_t index = 0; index <= answersTaken; index++)
        if (!std::getline(file, line)) {
            line.clear();
            break;
        }
    answersTaken++;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace platform
