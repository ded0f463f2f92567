/*
 * Moves the song now playing into a configured folder by copying first and deleting last.
 * quickMoveFile checks the setting, the player and the playlist before it changes anything, then
 * copies the file, steers playback away from it, deletes the original and finally removes its
 * playlist entry. The path helpers build the source and destination names and answer an empty
 * string for a source that cannot be used. Sleeping, copying and deleting go through
 * QuickMoveSystem, so the sequence itself does not depend on real time or files.
 */
#include "klavex/accessories/quickmove/quickmove.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <thread>

#include "klavex/settings/settings.h"
#include "platform/files/shell_files.h"
#include "platform/messagebox/message_box.h"
#include "runtime/corehandle.h"
#include "runtime/dispatchcall.h"

namespace {

constexpr const char *FILE_PREFIX = "file:";
// Together these bound the time spent sleeping: 250 ms to settle, 50 x 100 ms of polling and 10 x
// 250 ms of delete retries make 7750 ms at worst.
constexpr int SETTLE_MILLISECONDS = 250;
constexpr int POLL_MILLISECONDS = 100;
constexpr int POLL_SLEEPS = 50;
constexpr int DELETE_ATTEMPTS = 10;
constexpr int DELETE_RETRY_MILLISECONDS = 250;

StringAttribute *folderSetting(int folderNumber) {
    switch (folderNumber) {
    case 1:
        return &QuickMoveDir1;
    case 2:
        return &QuickMoveDir2;
    case 3:
        return &QuickMoveDir3;
    case 4:
        return &QuickMoveDir4;
    default:
        return nullptr;
    }
}

void showError(const char *format, const std::string &path) {
    // snprintf cuts the text to fit. That matters because a destination refused for being too long
    // is reported through here as well.
    char message[QUICKMOVE_MESSAGE_LIMIT + 1];
    std::snprintf(message, sizeof message, format, path.c_str());
    platform::showMessageBox(message, QUICKMOVE_ERROR_CAPTION, platform::MESSAGEBOX_OK);
}

// A folder setting that names no folder chosen by the user: empty, or the drive or file-system
// root that older settings held as the default.
bool folderNotSet(std::string folder) {
    // The parameter is a copy, so trimming leaves the setting untouched. A folder made only of
    // spaces ends up empty and counts as not set.
    while (!folder.empty() && folder.back() == ' ')
        folder.pop_back();
    return folder.empty() || folder == "/" || folder == "C:\\";
}

// Tells the user once per run and folder that the key has no folder yet.
void tellFolderNotSet(int folderNumber) {
    // Indexed directly by folder numbers 1 to 4, so element 0 is unused. The exchange lets only
    // one of two simultaneous callers show the message.
    static std::atomic<bool> told[5];
    if (told[folderNumber].exchange(true))
        return;
    char message[QUICKMOVE_MESSAGE_LIMIT + 1];
    std::snprintf(message, sizeof message,
                  "QuickMove folder %d is not set, so F%d moves nothing.\r\nChoose the folder under File > "
                  "Preferences... > QuickMove Folders, or with studio --set QuickMoveDir%d=FOLDER.",
                  folderNumber, folderNumber, folderNumber);
    platform::showMessageBox(message, QUICKMOVE_CAPTION,
                             platform::MESSAGEBOX_OK | platform::MESSAGEBOX_ICONINFORMATION);
}

} // namespace

bool copyToNewFile(const std::string &source, const std::string &destination) {
    return platform::copyToNewFile(source.c_str(), destination.c_str());
}

QuickMoveSystem systemQuickMoveSystem() {
    QuickMoveSystem system;
    system.sleep = [](int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    };
    system.copyNew = copyToNewFile;
    system.remove = [](const std::string &path) {
        std::error_code error;
        // Success is judged by looking again rather than by what remove answers, so a file that
        // had already gone counts as deleted. symlink_status examines a link itself, so a link to
        // nowhere still counts as present.
        std::filesystem::remove(path, error);
        return !std::filesystem::exists(std::filesystem::symlink_status(path, error));
    };
    return system;
}

std::string quickMoveSourcePath(const char *playstring) {
    size_t prefixLength = std::char_traits<char>::length(FILE_PREFIX);
    // The prefix is compared without regard to case: "FILE:/music/a.mid" gives "/music/a.mid".
    if (playstring == nullptr || strncasecmp(playstring, FILE_PREFIX, prefixLength) != 0)
        return "";
    std::string path = playstring + prefixLength;
    // A longer path is refused rather than cut: a cut path names another file.
    if (path.size() > QUICKMOVE_PATH_LIMIT)
        return "";
    return path;
}

std::string quickMoveFileName(const std::string &path) {
    // Only '/' separates folders here; '\\' and ':' are characters of a file's name.
    size_t separator = path.rfind('/');
    if (separator == std::string::npos)
        return "";
    // "/music/a.mid" gives "a.mid", while "/music/" gives an empty name, which quickMoveFile
    // refuses.
    return path.substr(separator + 1);
}

std::string quickMoveDestination(const std::string &folder, const std::string &fileName) {
    std::string destination = folder;
    // "/songs  " and "a.mid" give "/songs/a.mid". The folder must not be empty, because back()
    // needs a character; quickMoveFile ensures this through folderNotSet.
    while (destination.size() > 1 && destination.back() == ' ')
        destination.pop_back();
    if (destination.size() == 1 || destination.back() != '/')
        destination += '/';
    return destination + fileName;
}

void quickMoveFile(Dispatchable *playlists, int folderNumber, bool showErrors,
                   const QuickMoveSystem &system) {
    StringAttribute *setting = folderSetting(folderNumber);
    if (playlists == nullptr || setting == nullptr)
        return;
    std::string folder = setting->getValue();
    if (folderNotSet(folder)) {
        if (showErrors)
            tellFolderNotSet(folderNumber);
        return;
    }

    CoreHandle core;
    if (core.getStatus() == 0)
        return;
    std::string source = quickMoveSourcePath(core.getCurrentPlaystring());
    if (source.empty())
        return;
    std::string fileName = quickMoveFileName(source);
    if (fileName.empty())
        return;
    std::string destination = quickMoveDestination(folder, fileName);

    int32_t number = dispatchCall<int32_t>(playlists, QuickMovePlaylistCode::getCurrentPlaylist, 0);
    Dispatchable *playlist =
        dispatchCall<Dispatchable *>(playlists, QuickMovePlaylistCode::getPlaylist, nullptr, number);
    if (playlist == nullptr)
        return;
    // Read before playback moves on, because this index serves twice later: to notice that the
    // current entry has changed, and to remove the right entry.
    int32_t entry = dispatchCall<int32_t>(playlist, QuickMovePlaylistCode::getCurrentEntry, -1);

    // The length is tested first, so an overlong destination is never passed to copyNew. A failure
    // here leaves playback, the original and the playlist as they were.
    if (destination.size() > QUICKMOVE_PATH_LIMIT || !system.copyNew(source, destination)) {
        if (showErrors)
            showError("Unable to create file %s", destination);
        return;
    }

    // With a single entry there is no other song to move to, so playback is stopped instead.
    if (dispatchCall<int32_t>(playlist, QuickMovePlaylistCode::getEntryCount, -1) == 1) {
        core.userButton(CoreButton::stop);
        system.sleep(SETTLE_MILLISECONDS);
    } else {
        core.userButton(CoreButton::next);
        system.sleep(SETTLE_MILLISECONDS);
        // Waits for the playlist to leave the old entry, but for no more than 50 sleeps; after
        // that the deletion is tried anyway.
        for (int sleeps = 0; sleeps < POLL_SLEEPS; sleeps++) {
            if (dispatchCall<int32_t>(playlist, QuickMovePlaylistCode::getCurrentEntry, -1) != entry)
                break;
            system.sleep(POLL_MILLISECONDS);
        }
    }

    for (int attempt = 0; attempt < DELETE_ATTEMPTS; attempt++) {
        if (system.remove(source)) {
            // The entry goes only once its file is gone, so a failed deletion leaves the original
            // still listed. The copy stays in the folder in that case.
            dispatchSend(playlist, QuickMovePlaylistCode::removeEntry, entry);
            return;
        }
        system.sleep(DELETE_RETRY_MILLISECONDS);
    }
    if (showErrors)
        showError("Unable to delete %s", source);
}
