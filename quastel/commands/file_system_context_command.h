// FileSystemContextCommand: "Copy to...", "Move to..." and "Delete file" for lists of file names,
// under the menu path "File system". Files are copied, moved or deleted on disk and every host
// playlist follows what happened; every outcome the user must know of is a message box.
#pragma once

#include "quastel/commands/context_cmd.h"
#include "quastel/commands/item_name.h"

#include <vector>

inline constexpr const char *FILE_SYSTEM_MENU_PATH = "File system";
// The save dialog's name, under which it remembers its folder.
inline constexpr const char *QUASTEL_SAVE_DIALOG_NAME = "quastelSaveFileWnd";

namespace FileSystemCommandId {
enum : int32_t { copy = 0, move = 1, remove = 2 };
}

class FileSystemContextCommand : public ContextCmd {
  public:
    FileSystemContextCommand();

  protected:
    void runCommand(Dispatchable *items, int32_t id) override;

  private:
    void copyOne(const ItemName &item);
    void moveOne(const ItemName &item);
    void deleteOne(const ItemName &item);
    void copyMany(const std::vector<ItemName> &items);
    void moveMany(const std::vector<ItemName> &items);
    void deleteMany(const std::vector<ItemName> &items);

    // The save dialog for one item; empty when cancelled. With askToReplace, choosing a file that
    // exists asks whether to replace it.
    std::string chooseTarget(const ItemName &item, bool askToReplace = true);
    // The destination folder of many items, ending in "/"; empty when cancelled.
    std::string chooseFolder();
    // Moves one local file and tells the host and the playlists; false when it did not move.
    bool moveLocal(const ItemName &item, const std::string &target, class PlaylistDirectory *playlists);
    int32_t showBox(const char *text, const char *caption, int32_t buttons);
};
