// The save dialog on the platform's save-file dialog.
#include "quastel/dialogs/save_file_dialog.h"

#include "platform/dialog/file_dialog.h"
#include "quastel/dialogs/native_text.h"
#include "quastel/dialogs/owner_window.h"
#include "runtime/hostapi.h"

#include <filesystem>

namespace {

constexpr int REMEMBERED_FOLDER_SIZE = 8192;

// Puts the process's current directory back however the dialog ends.
class CurrentDirectoryKeeper {
  public:
    CurrentDirectoryKeeper() : saved(std::filesystem::current_path(code)) {}
    ~CurrentDirectoryKeeper() {
        // If the folder could not be read at the start, there is nothing to go back to. The
        // error_code overload reports a failure without throwing, which a destructor must not do.
        if (!code)
            std::filesystem::current_path(saved, code);
    }

  private:
    // Declared before saved because members are initialised in declaration order and the
    // initialiser of saved writes into this code.
    std::error_code code;
    std::filesystem::path saved;
};

} // namespace

String recentDirectoryKey(const char *dialogName) {
    return StringPrintf("Recent directories/SaveFile/%s", dialogName != nullptr ? dialogName : "");
}

void SaveFileDialog::setInitialDirectory(const char *path, bool useIt) {
    initialDirectory = path;
    useInitialDirectory = useIt;
}

bool SaveFileDialog::run(Dispatchable *owner, const char *filter, const char *defaultExtension,
                         const char *defaultFileName) {
    if (filter == nullptr)
        return false;
    CurrentDirectoryKeeper keeper;
    // Cleared first, so that a cancelled dialog does not leave the previous run's file in
    // chosenFile().
    chosen = "";
    String key;
    // This folder stands unless a remembered one replaces it below; it is also the default handed
    // to the host for that lookup.
    String folder = initialDirectory;
    if (!name.isempty()) {
        key = recentDirectoryKey(name.getValue());
        if (!useInitialDirectory && api != nullptr) {
            char remembered[REMEMBERED_FOLDER_SIZE] = "";
            api->getPrivateString(key.getValue(), remembered, REMEMBERED_FOLDER_SIZE,
                                  initialDirectory.getValueSafe());
            // Guarantees a terminator even when the text fills the whole buffer.
            remembered[REMEMBERED_FOLDER_SIZE - 1] = 0;
            if (remembered[0] != 0)
                folder = remembered;
        }
    }
    platform::SaveRequest request;
    request.owner = ownerWindow(owner);
    request.filter = filter;
    request.defaultExtension = defaultExtension != nullptr ? defaultExtension : "";
    request.initialFolder = nativeText(folder.getValueSafe());
    request.defaultFileName = defaultFileName != nullptr ? defaultFileName : "";
    request.askToReplace = askToReplace;
    // The enter and leave calls must stay paired, so no return may come between them.
    if (api != nullptr)
        api->enterModalDialog(-1);
    std::string file = platform::chooseSaveFile(request);
    if (api != nullptr)
        api->leaveModalDialog(-1);
    if (file.empty())
        return false;
    // A relative answer is resolved here, while the current directory is still the one the dialog
    // left; keeper restores the old one only on return.
    std::error_code code;
    std::filesystem::path absolute = std::filesystem::absolute(file, code);
    if (!code)
        file = absolute.string();
    chosen = file.c_str();
    // The folder the user ended in is that of the chosen file (the dialog leaves the process's
    // current directory alone here).
    if (!name.isempty() && api != nullptr) {
        std::string ended = std::filesystem::path(file).parent_path().string();
        api->setPrivateString(key.getValue(), ended.c_str());
    }
    return true;
}
