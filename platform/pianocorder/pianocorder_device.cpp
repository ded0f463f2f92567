// Finding and opening the Pianocorder interface device; the backend follows from what the path is.
#include "platform/pianocorder/pianocorder_device.h"

#include "platform/pianocorder/pianocorder_backends.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Chooses a device path, opens and locks it, and wraps the descriptor in the backend that fits the
// file's type. pianocorderDevicePath takes the environment's path first and searches the folder
// only without one; an empty result ends the open with PIANOCORDER_NO_DEVICE. Until a backend
// takes over the descriptor, each step that fails after the open closes it, and system errors
// become the device's error codes through errorOf.
const char DEVICE_FOLDER[] = "/dev";
const char DEVICE_PREFIX[] = "pianocorder";

int errorOf(int systemError) {
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
        return PIANOCORDER_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return PIANOCORDER_ACCESS_DENIED;
    case ENOMEM:
    case ENFILE:
    case EMFILE:
        return PIANOCORDER_OUT_OF_MEMORY;
    case EIO:
    case EAGAIN:
        return PIANOCORDER_NOT_READY;
    case EBUSY:
        return PIANOCORDER_BUSY;
    case ENXIO:
    case ENODEV:
        return PIANOCORDER_NOT_CONNECTED;
    default:
        return PIANOCORDER_GENERAL_FAILURE;
    }
}

} // namespace

std::string pianocorderDevicePath() {
    const char *chosen = std::getenv("STUDIO_PIANOCORDER_DEVICE");
    if (chosen != nullptr && chosen[0] != 0)
        return chosen;
    // The interface with the lowest number, like interface 0 of the device class.
    DIR *folder = opendir(DEVICE_FOLDER);
    if (folder == nullptr)
        return {};
    long lowest = LONG_MAX;
    size_t prefixLength = std::strlen(DEVICE_PREFIX);
    while (dirent *entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, DEVICE_PREFIX, prefixLength) != 0)
            continue;
        const char *digits = entry->d_name + prefixLength;
        char *end = nullptr;
        long number = std::strtol(digits, &end, 10);
        // The number must start with a digit, which turns down the signs and spaces strtol would
        // accept, and must run to the end of the name. With pianocorder10 and pianocorder2
        // present, 2 wins; pianocorder2a is passed over. A number too large for long comes back as
        // LONG_MAX and so is not below lowest.
        if (digits[0] >= '0' && digits[0] <= '9' && *end == 0 && number < lowest)
            lowest = number;
    }
    closedir(folder);
    if (lowest == LONG_MAX)
        return {};
    return std::string(DEVICE_FOLDER) + "/" + DEVICE_PREFIX + std::to_string(lowest);
}

std::unique_ptr<PianocorderDevice> openPianocorderDevice(int &error) {
    std::string path = pianocorderDevicePath();
    if (path.empty()) {
        error = PIANOCORDER_NO_DEVICE;
        return nullptr;
    }
    int fd;
    do
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errorOf(errno);
        return nullptr;
    }
    // The device serves one program at a time.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK is tested first because on Linux it equals EAGAIN, which errorOf would
        // report as not ready. The code is worked out before close, which may change errno.
        error = errno == EWOULDBLOCK ? PIANOCORDER_BUSY : errorOf(errno);
        close(fd);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        error = PIANOCORDER_GENERAL_FAILURE;
        close(fd);
        return nullptr;
    }
    error = PIANOCORDER_DEVICE_OK;
    if (S_ISCHR(info.st_mode))
        return openLinuxPianocorderDevice(fd);
    return openFilePianocorderDevice(fd);
}

} // namespace platform
