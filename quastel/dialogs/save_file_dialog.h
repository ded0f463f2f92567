// SaveFileDialog: asks for a file to save to, remembering per dialog name the folder the user
// last saved into (private configuration "Recent directories/SaveFile/<name>").
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/runtime_string.h"

class SaveFileDialog {
  public:
    explicit SaveFileDialog(const char *name) : name(name) {}

    // With useIt the dialog opens in path instead of the remembered folder.
    void setInitialDirectory(const char *path, bool useIt);
    // With false, choosing an existing file asks nothing (for a caller that never replaces one).
    void setAskToReplace(bool ask) { askToReplace = ask; }
    // filter: the double-zero-terminated list of file types; NULL answers false at once.
    bool run(Dispatchable *owner, const char *filter, const char *defaultExtension,
             const char *defaultFileName);
    const char *chosenFile() const { return chosen.getValueSafe(); }

  private:
    String name;
    String chosen;
    String initialDirectory;
    bool useInitialDirectory = false;
    bool askToReplace = true;
};

// The private-configuration key of a dialog's remembered folder.
String recentDirectoryKey(const char *dialogName);
