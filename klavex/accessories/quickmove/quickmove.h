// QuickMove: files the playing song into one of the four QuickMove folders. The song is copied
// into the folder, playback moves on to the next playlist entry (or stops when the playlist holds
// only this song), the original is deleted and its entry leaves the playlist. It runs on the
// thread that asks for it and blocks that thread for up to about 8 seconds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "runtime/dispatchable.h"

inline constexpr const char *QUICKMOVE_ERROR_CAPTION = "QuickMove Error";
inline constexpr const char *QUICKMOVE_CAPTION = "QuickMove";

// Messages of the host's playlist service and of a playlist object.
namespace QuickMovePlaylistCode {
enum : int {
    getCurrentPlaylist = 1220, // service: -> number of the current playlist
    getPlaylist = 400,         // service: number -> playlist object
    getEntryCount = 400,       // playlist: -> number of entries
    removeEntry = 2300,        // playlist: index
    getCurrentEntry = 2700,    // playlist: -> index of the current entry
};
}

// Longest source or destination path, and longest message, in characters.
inline constexpr size_t QUICKMOVE_PATH_LIMIT = 259;
inline constexpr size_t QUICKMOVE_MESSAGE_LIMIT = 359;

// What QuickMove waits with and how it copies and deletes; tests put their own in place.
struct QuickMoveSystem {
    std::function<void(int milliseconds)> sleep;
    // Copies source to a new file destination, never over an existing one; false (and no
    // destination left behind) unless the whole file was copied and written out.
    std::function<bool(const std::string &source, const std::string &destination)> copyNew;
    // Deletes a file; false when it is still there.
    std::function<bool(const std::string &path)> remove;
};

// Real sleeps and the file system.
QuickMoveSystem systemQuickMoveSystem();

// The local path of a "file:" playstring (the prefix in any case); "" for anything else, an
// empty path, or a path longer than QUICKMOVE_PATH_LIMIT.
std::string quickMoveSourcePath(const char *playstring);
// The file name: the part after the last '/'; "" when there is none or nothing after it.
std::string quickMoveFileName(const std::string &path);
// The folder without its trailing spaces (the first character always stays), a '/' unless it
// ends with one, and the file name.
std::string quickMoveDestination(const std::string &folder, const std::string &fileName);

// Moves the playing song into QuickMoveDir<folderNumber> (1-4; other numbers do nothing),
// through the host's playlist service `playlists` (none: nothing happens). A folder setting that
// is empty, "/" or "C:\" is not set: the key does nothing, and with showErrors says so once per
// run and folder. With showErrors a failure shows a "QuickMove Error" box.
void quickMoveFile(Dispatchable *playlists, int folderNumber, bool showErrors,
                   const QuickMoveSystem &system = systemQuickMoveSystem());

// Copies a file as QuickMoveSystem::copyNew describes: through a part-file that gets the name
// only when whole and written out, the folder flushed too, so the source can go afterwards.
bool copyToNewFile(const std::string &source, const std::string &destination);
