// The backends behind chooseFolder and chooseSaveFile (internal to the platform layer).
#pragma once

#include <optional>

#include "platform/dialog/file_dialog.h"

namespace platform {

// The next line of the STUDIO_DIALOG_ANSWERS file, or nothing when the variable is not set. Each
// call takes one line; past the last line the answer is "" (cancel).
std::optional<std::string> nextScriptedAnswer();

// The window system's file dialogs (Qt's); only while its event loop runs, on its thread. Asking
// whether they are available loads nothing.
bool windowSystemDialogsAvailable();
FolderChoice windowSystemChooseFolder(const FolderRequest &request);
std::string windowSystemChooseSaveFile(const SaveRequest &request);

// The same questions on the terminal (stderr and stdin); cancelled when stdin is no terminal.
FolderChoice terminalChooseFolder(const FolderRequest &request);
std::string terminalChooseSaveFile(const SaveRequest &request);

// The default file name in a folder, with the default extension added when the name has none.
std::string fileInFolder(const std::string &folder, const SaveRequest &request);
// A typed answer: a name without a leading "/" is in the dialog's initial folder, as a name
// typed into a save dialog is saved into the folder it shows.
std::string inInitialFolder(const std::string &answer, const SaveRequest &request);
// True when the user agrees to replace the existing file (asked in a message box).
bool confirmReplace(const std::string &path);

} // namespace platform
