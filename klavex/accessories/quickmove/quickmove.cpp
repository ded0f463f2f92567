#include "klavex/accessories/quickmove/quickmove.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"
#include "runtime/corehandle.h"
#include "runtime/dispatchcall.h"

namespace {

constexpr const char *FILE_PREFIX = "file:";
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
    char message[QUICKMOVE_MESSAGE_LIMIT + 1];
    std::snprintf(message, sizeof message, format, path.c_str());
    platform::showMessageBox(message, QUICKMOVE_ERROR_CAPTION, platform::MESSAGEBOX_OK);
}

bool writeAll(int descriptor, const char *bytes, size_t count) {
    while (count > 0) {
        ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Copies every byte of one open file to another; false on any read or write error.
bool copyContents(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(to, buffer, static_cast<size_t>(got)))
            return false;
    }
}

} // namespace

bool copyToNewFile(const std::string &source, const std::string &destination) {
    int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat sourceState {};
    if (::fstat(from, &sourceState) != 0 || !S_ISREG(sourceState.st_mode)) {
        ::close(from);
        return false;
    }
    // O_EXCL: an existing file (or a link in its place) is never written over.
    int to =
        ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, sourceState.st_mode & 07777);
    if (to < 0) {
        ::close(from);
        return false;
    }
    bool copied = copyContents(from, to);
    struct stat copyState {};
    copied = copied && ::fstat(to, &copyState) == 0 && copyState.st_size == sourceState.st_size;
    // The copy must be on the disk before the original can go.
    copied = copied && ::fsync(to) == 0;
    copied = ::close(to) == 0 && copied;
    ::close(from);
    if (!copied)
        ::unlink(destination.c_str());
    return copied;
}

QuickMoveSystem systemQuickMoveSystem() {
    QuickMoveSystem system;
    system.sleep = [](int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    };
    system.copyNew = copyToNewFile;
    system.remove = [](const std::string &path) {
        std::error_code error;
        std::filesystem::remove(path, error);
        return !std::filesystem::exists(std::filesystem::symlink_status(path, error));
    };
    return system;
}

std::string quickMoveSourcePath(const char *playstring) {
    size_t prefixLength = std::char_traits<char>::length(FILE_PREFIX);
    if (playstring == nullptr || strncasecmp(playstring, FILE_PREFIX, prefixLength) != 0)
        return "";
    std::string path = playstring + prefixLength;
    // A longer path is refused rather than cut: a cut path names another file.
    if (path.size() > QUICKMOVE_PATH_LIMIT)
        return "";
    return path;
}

std::string quickMoveFileName(const std::string &path) {
    size_t separator = path.rfind('/');
    if (separator == std::string::npos)
        separator = path.rfind('\\');
    if (separator == std::string::npos)
        separator = path.rfind(':');
    if (separator == std::string::npos)
        return "";
    return path.substr(separator + 1);
}

std::string quickMoveDestination(const std::string &folder, const std::string &fileName) {
    std::string destination = folder;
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
    if (folder.empty())
        return;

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
    int32_t entry = dispatchCall<int32_t>(playlist, QuickMovePlaylistCode::getCurrentEntry, -1);

    if (destination.size() > QUICKMOVE_PATH_LIMIT || !system.copyNew(source, destination)) {
        if (showErrors)
            showError("Unable to create file %s", destination);
        return;
    }

    if (dispatchCall<int32_t>(playlist, QuickMovePlaylistCode::getEntryCount, -1) == 1) {
        core.userButton(CoreButton::stop);
        system.sleep(SETTLE_MILLISECONDS);
    } else {
        core.userButton(CoreButton::next);
        system.sleep(SETTLE_MILLISECONDS);
        for (int sleeps = 0; sleeps < POLL_SLEEPS; sleeps++) {
            if (dispatchCall<int32_t>(playlist, QuickMovePlaylistCode::getCurrentEntry, -1) != entry)
                break;
            system.sleep(POLL_MILLISECONDS);
        }
    }

    for (int attempt = 0; attempt < DELETE_ATTEMPTS; attempt++) {
        if (system.remove(source)) {
            dispatchSend(playlist, QuickMovePlaylistCode::removeEntry, entry);
            return;
        }
        system.sleep(DELETE_RETRY_MILLISECONDS);
    }
    if (showErrors)
        showError("Unable to delete %s", source);
}
