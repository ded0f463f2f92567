// Messages of the context-command service (`ccmd`) and of the item lists the host hands it. Both
// the host and the components include this header.
#pragma once

// Messages the host sends a context command.
namespace ContextCmdCode {
enum : int {
    testItem = 0,       // item list, menu path (may be NULL) -> 1 when the command serves the list
    hasSubmenu = 1,     // item list, menu path -> 1 when there is a submenu below the path
    getSubmenuText = 2, // menu path -> the submenu's text, NULL when none
    getCommand = 3,     // item list, index -> the entry's text, CONTEXT_SEPARATOR_TEXT, NULL past the end
    getEnabled = 4,     // item list, index
    getChecked = 5,     // item list, index
    getSortValue = 6,   // item list, index
    onCommand = 7,      // item list, index: runs the entry's command
};
} // namespace ContextCmdCode

// The text getCommand answers for a separator.
inline constexpr const char *CONTEXT_SEPARATOR_TEXT = "~~~SEP~~~";

// Messages of an item list and of one item in it.
namespace ItemListCode {
enum : int {
    getTypeName = 100, // -> the list's type name
    getCount = 200,    // -> number of items
    getItem = 300,     // index -> item
};
} // namespace ItemListCode

namespace ListItemCode {
enum : int {
    getFileName = 100, // -> "file:" and a local path, or a stream's name
};
} // namespace ListItemCode

// Message a command entry's submenu provider receives after its command ran.
namespace SubmenuProviderCode {
enum : int {
    takeItems = 100, // item list
};
} // namespace SubmenuProviderCode

// The type name of lists of file names.
inline constexpr const char *FILENAME_LIST_TYPE = "DD_Filename v1";

// Messages of the host's playlist directory service and its playlist objects.
namespace PlaylistDirectoryCode {
enum : int {
    getPlaylistCount = 201, // 0 -> number of playlists
    enumPlaylist = 301,     // index, 0 -> handle
    getPlaylist = 400,      // handle -> playlist object
};
} // namespace PlaylistDirectoryCode

namespace PlaylistObjectCode {
enum : int {
    getEntryCount = 400, // -> number of entries (-1 when unanswered)
    getEntryName = 600,  // index -> file name
    insertEntry = 2100,  // name, position
    removeEntry = 2300,  // index
};
} // namespace PlaylistObjectCode
