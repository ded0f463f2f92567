// The file dialogs on the terminal: the question on stderr, the answer typed on stdin.
#include <iostream>
#include <mutex>
#include <unistd.h>

#include "platform/dialog/dialog_backends.h"

namespace platform {

namespace {

// Asks for a path in one prompt, with an optional yes/no question for a folder's check box, and
// treats a missing or blank path as a cancel. The lock keeps one thread's prompt and reply
// together; the folder dialog holds it across both of its questions.
std::mutex terminalLock;

// The reply to a prompt; nothing when stdin is no terminal or ends.
std::optional<std::string> ask(const std::string &prompt) {
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::cerr << prompt << std::flush;
    std::string reply;
    if (!std::getline(std::cin, reply))
        return std::nullopt;
    // Trims the ends only: "  a b \r" has its first kept character at 2 and its last at 4, giving
    // "a b". A blank line yields an empty string, which differs from no reply at all.
    size_t first = reply.find_first_not_of(" \t");
    size_t last = reply.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : reply.substr(first, last - first + 1);
}

} // namespace

FolderChoice terminalChooseFolder(const FolderRequest &request) {
    std::lock_guard<std::mutex> guard(terminalLock);
    FolderChoice choice;
    choice.checked = request.checked;
    std::string offered = request.startFolder;
    std::optional<std::string> folder =
        ask(request.title + (offered.empty() ? "" : " [" + offered + "]") + " (empty line cancels" +
            (offered.empty() ? "" : ", . takes the folder shown") + "): ");
    if (!folder || folder->empty())
        return choice;
    choice.folder = *folder == "." && !offered.empty() ? offered : *folder;
    if (request.checkBoxText != nullptr) {
        std::optional<std::string> tick =
            ask(std::string(request.checkBoxText) + (request.checked ? " [Y/n]: " : " [y/N]: "));
        // If input ends here the whole dialog is cancelled: chosen is still false, although folder
        // is already filled in.
        if (!tick)
            return choice;
        // Just pressing Enter keeps the state shown in capitals.
        if (!tick->empty())
            choice.checked = (*tick)[0] == 'y' || (*tick)[0] == 'Y';
    }
    choice.chosen = true;
    return choice;
}

std::string terminalChooseSaveFile(const SaveRequest &request) {
    std::string offered = fileInFolder(request.initialFolder, request);
    std::optional<std::string> file;
    {
        std::lock_guard<std::mutex> guard(terminalLock);
        file = ask(std::string("Save as") + (offered.empty() ? "" : " [" + offered + "]") +
                   " (empty line cancels" + (offered.empty() ? "" : ", . takes the name shown") + "): ");
    }
    if (!file || file->empty())
        return {};
    std::string chosen = *file == "." && !offered.empty() ? offered : inInitialFolder(*file, request);
    // Only dots after the last slash count: "/a.b/song" is searched from 5 and gains the
    // extension. Without a slash, npos + 1 wraps to 0 and the whole name is searched.
    if (!request.defaultExtension.empty() &&
        chosen.find('.', chosen.find_last_of('/') + 1) == std::string::npos)
        chosen += "." + request.defaultExtension;
    // Checked after the extension is added, so the question concerns the file really chosen.
    if (request.askToReplace && access(chosen.c_str(), F_OK) == 0 && !confirmReplace(chosen))
        return {};
    return chosen;
}

} // namespace platform
