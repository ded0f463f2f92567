// FolderPicker: asks for a folder, optionally with a "Recurse subdirectories" check box whose last
// state is kept for the whole process and shown again by the next picker.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/runtime_string.h"

class FolderPicker {
  public:
    // owner: a host window object (its message 100 gives the window), may be NULL.
    FolderPicker(Dispatchable *owner, bool withCheckBox) : owner(owner), withCheckBox(withCheckBox) {}

    // True when a folder was chosen.
    bool run(const char *title);
    const char *selectedFolder() const { return folder.getValueSafe(); }

    // The check box's state when the last picker with one closed (false before the first).
    static bool recurseSubdirectories();

  private:
    Dispatchable *owner;
    bool withCheckBox;
    String folder;
};
