// The folder picker on the platform's folder dialog.
#include "quastel/dialogs/folder_picker.h"

#include "platform/dialog/file_dialog.h"
#include "quastel/dialogs/native_text.h"
#include "quastel/dialogs/owner_window.h"
#include "runtime/hostapi.h"

#include <atomic>
#include <filesystem>

namespace {

// The check box's last state: the caller reads it after run, and the next picker shows it.
std::atomic<bool> recurseFlag{false};

} // namespace

bool FolderPicker::recurseSubdirectories() {
    return recurseFlag.load();
}

bool FolderPicker::run(const char *title) {
    std::string checkBoxText;
    if (withCheckBox) {
        const char *translated = api != nullptr ? api->translateText("Recurse subdirectories") : "";
        checkBoxText = translated != nullptr ? translated : "";
    }
    platform::FolderRequest request;
    request.owner = ownerWindow(owner);
    request.title = nativeText(title);
    std::error_code code;
    request.startFolder = std::filesystem::current_path(code).string();
    request.checkBoxText = withCheckBox ? checkBoxText.c_str() : nullptr;
    request.checked = recurseFlag.load();
    platform::FolderChoice choice = platform::chooseFolder(request);
    if (withCheckBox)
        recurseFlag = choice.checked;
    if (!choice.chosen)
        return false;
    folder = choice.folder.c_str();
    return true;
}
