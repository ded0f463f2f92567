// Routing of the file dialogs: the answer script, a preset destination, the window system, else
// the terminal.
#include "platform/dialog/file_dialog.h"

#include <mutex>
#include <sys/stat.h>

#include "platform/dialog/dialog_backends.h"
#include "platform/messagebox/message_box.h"

namespace platform {

namespace {

// Decides who answers a dialog. Both choosers ask the sources in the same order and stop at the
// first that has an answer, so a script overrides a preset folder and a preset keeps any dialog
// from opening. Script and preset answers to a save request pass the replace check at the end of
// chooseSaveFile, while the window system and the terminal do their own. The preset folder is
// shared by all threads under its lock.
std::mutex destinationLock;
std::string destination;

std::string presetDestination() {
    std::lock_guard<std::mutex> guard(destinationLock);
    // Returns a copy made under the lock, so a later setDialogDestination cannot change the text a
    // caller is using.
    return destination;
}

bool exists(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A scripted line: the path, then optional tab-separated options.
FolderChoice scriptedFolder(const std::string &line, const FolderRequest &request) {
    FolderChoice choice;
    choice.checked = request.checked;
    std::string path = line;
    size_t tab = line.find('\t');
    if (tab != std::string::npos) {
        // For "/songs\trecurse=1" the path is "/songs" and the option "recurse=1". The option
        // counts only when the request has a check box, and any other text leaves the box as it
        // was.
        path = line.substr(0, tab);
        std::string option = line.substr(tab + 1);
        if (request.checkBoxText != nullptr && (option == "recurse=1" || option == "recurse=0"))
            choice.checked = option == "recurse=1";
    }
    choice.chosen = !path.empty();
    choice.folder = path;
    return choice;
}

} // namespace

std::string inInitialFolder(const std::string &answer, const SaveRequest &request) {
    if (answer.empty() || answer[0] == '/' || request.initialFolder.empty())
        return answer;
    return request.initialFolder.back() == '/' ? request.initialFolder + answer
                                               : request.initialFolder + "/" + answer;
}

std::string fileInFolder(const std::string &folder, const SaveRequest &request) {
    std::string name = request.defaultFileName;
    // With the extension "pc", "take" becomes "take.pc", but "take.2" stays because it already has
    // a dot. An empty name with an extension becomes ".pc".
    if (!request.defaultExtension.empty() && name.find('.') == std::string::npos)
        name += "." + request.defaultExtension;
    if (name.empty())
        return {};
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool confirmReplace(const std::string &path) {
    std::string text = path + " already exists.\r\nDo you want to replace it?";
    return showMessageBox(text.c_str(), "Confirm Save As",
                          MESSAGEBOX_YESNO | MESSAGEBOX_DEFBUTTON2 | MESSAGEBOX_ICONWARNING) == ANSWER_YES;
}

FolderChoice chooseFolder(const FolderRequest &request) {
    // Tests whether there is a scripted answer, not whether it has text: an empty line is still an
    // answer and cancels.
    if (std::optional<std::string> line = nextScriptedAnswer())
        return scriptedFolder(*line, request);
    std::string preset = presetDestination();
    if (!preset.empty())
        return FolderChoice{true, preset, request.checked};
    if (windowSystemDialogsAvailable())
        return windowSystemChooseFolder(request);
    return terminalChooseFolder(request);
}

std::string chooseSaveFile(const SaveRequest &request) {
    std::string chosen;
    if (std::optional<std::string> line = nextScriptedAnswer()) {
        chosen = inInitialFolder(*line, request);
    } else if (std::string preset = presetDestination(); !preset.empty()) {
        chosen = fileInFolder(preset, request);
    } else if (windowSystemDialogsAvailable()) {
        // The window system's dialog asks about replacing a file itself.
        return windowSystemChooseSaveFile(request);
    } else {
        return terminalChooseSaveFile(request);
    }
    if (!chosen.empty() && request.askToReplace && exists(chosen) && !confirmReplace(chosen))
        return {};
    return chosen;
}

void setDialogDestination(const char *folder) {
    std::lock_guard<std::mutex> guard(destinationLock);
    destination = folder != nullptr ? folder : "";
}

} // namespace platform
