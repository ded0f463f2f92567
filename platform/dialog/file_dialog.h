// The folder picker and the save-file dialog. In a process with a window system they are Qt file
// dialogs; without one (the command line) the same choices are asked on the terminal.
//
// Test and command-line hooks, checked in this order:
// - STUDIO_DIALOG_ANSWERS=<path>: each dialog takes the next line of that file as the user's choice
//   (a path; an empty line, or no line left, cancels). A save dialog's answer without a leading
//   "/" names a file in the folder the dialog opened in. A folder picker's line may end in
//   "\trecurse=1" or "\trecurse=0" to tick or clear its check box; otherwise the box keeps the state
//   it was shown with.
// - a destination folder set with setDialogDestination: the picker chooses it, the save dialog
//   chooses the default file name in it.
#pragma once

#include <string>

#include "platform/platform_api.h"

namespace platform {

class Window;

struct FolderRequest {
    Window *owner = nullptr;            // the dialog is modal to this window; may be null
    std::string title;                  // shown in the dialog
    std::string startFolder;            // selected when the dialog opens
    const char *checkBoxText = nullptr; // with a text, the dialog has a check box
    bool checked = false;               // the check box's state when the dialog opens
};

struct FolderChoice {
    bool chosen = false;  // false: cancelled
    std::string folder;   // the chosen folder
    bool checked = false; // the check box's state when the dialog closed (also when cancelled)
};

PLATFORM_API FolderChoice chooseFolder(const FolderRequest &request);

struct SaveRequest {
    Window *owner = nullptr;
    // File types as pairs of description and patterns ("*.pc;*.fil"), each text ending in a zero
    // byte and the list in a second one; null or empty: every file.
    const char *filter = nullptr;
    std::string defaultExtension; // added to a name typed without one
    std::string initialFolder;    // where the dialog opens; empty: the current directory
    std::string defaultFileName;  // the name offered
    bool askToReplace = true;     // false: an existing file is chosen without a question
};

// The chosen file, or empty when cancelled. With askToReplace, choosing a file that exists asks
// whether to replace it; "no" cancels.
PLATFORM_API std::string chooseSaveFile(const SaveRequest &request);

// Makes the following dialogs choose this folder without asking (null or "" asks again).
PLATFORM_API void setDialogDestination(const char *folder);

} // namespace platform
