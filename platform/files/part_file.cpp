// Part-files: unnamed files linked into place, else hidden named ones, and their clean-up.
#include "platform/files/part_file.h"

#include "platform/files/file_system_calls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char *PART_PREFIX = ".studio-copy-";

// Errors that say the file system cannot do this kind of call at all.
bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM || error == ENOTSUP;
}

// A part-file of ours whose writer has ended: ".studio-copy-<pid>-XXXXXX" of a process that no
// longer runs, or the older ".studio-copy-XXXXXX" left more than an hour ago. Only regular files
// of this user are touched.
bool stalePartFile(const std::string &folder, const char *name) {
    size_t prefix = std::strlen(PART_PREFIX);
    if (std::strncmp(name, PART_PREFIX, prefix) != 0)
        return false;
    struct stat info {};
    std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return false;
    const char *rest = name + prefix;
    char *end = nullptr;
    long pid = std::strtol(rest, &end, 10);
    if (end != rest && *end == '-' && std::strlen(end + 1) == 6 && pid > 0)
        return pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    return std::strlen(rest) == 6 && info.st_mtime + 3600 < time(nullptr);
}

void removeStalePartFiles(const std::string &folder) {
    DIR *listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent *entry = readdir(listing))
        if (stalePartFile(folder, entry->d_name))
            unlink((folder + "/" + entry->d_name).c_str());
    closedir(listing);
}

bool procFileLinksWork() {
    return access("/proc/self/fd", X_OK) == 0;
}

std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

std::string folderOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool flushFolder(const std::string &folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool flushed = fileSystemCalls().sync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOSYS;
    close(fd);
    return flushed;
}

bool renameWithoutReplacing(const std::string &from, const std::string &to) {
    FileSystemCalls &calls = fileSystemCalls();
    if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0)
        return true;
    if (!unsupported(errno))
        return false;
    // Without an exclusive rename, a second name and then the first one's removal.
    if (calls.link(from.c_str(), to.c_str()) == 0) {
        if (calls.removeSource(from.c_str()) == 0)
            return true;
        unlink(to.c_str());
        return false;
    }
    if (!unsupported(errno))
        return false;
    // FAT and exFAT have neither: the name must be free just before the rename. A rename never
    // leaves a part of the file under either name, whereas a reserved empty file would be a
    // damaged song under the real name if the run ended in between.
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0 || errno != ENOENT)
        return false;
    return rename(from.c_str(), to.c_str()) == 0;
}

PartFile::~PartFile() {
    if (fd >= 0)
        close(fd);
    if (!placed && !named.empty())
        unlink(named.c_str());
}

bool PartFile::open(const std::string &inFolder) {
    folder = inFolder;
    removeStalePartFiles(folder);
    if (procFileLinksWork()) {
        fd = fileSystemCalls().openUnnamed(folder.c_str());
        if (fd >= 0)
            return true;
    }
    std::string name = folder + "/" + PART_PREFIX + std::to_string(getpid()) + "-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    named = name;
    return true;
}

bool PartFile::place(const std::string &target, bool replace) {
    if (fd < 0 || placed || fileSystemCalls().sync(fd) != 0)
        return false;
    placed = named.empty() ? placeUnnamed(target, replace) : placeNamed(target, replace);
    if (!placed)
        return false;
    close(fd);
    fd = -1;
    return flushFolder(folder);
}

bool PartFile::placeNamed(const std::string &target, bool replace) {
    if (replace)
        return rename(named.c_str(), target.c_str()) == 0;
    return renameWithoutReplacing(named, target);
}

bool PartFile::placeUnnamed(const std::string &target, bool replace) {
    FileSystemCalls &calls = fileSystemCalls();
    std::string self = procPath(fd);
    if (calls.link(self.c_str(), target.c_str()) == 0)
        return true;
    if (errno != EEXIST || !replace)
        return false;
    // Replacing: a name of its own first, then a rename over the target, which is atomic.
    for (int attempt = 0; attempt < 100; attempt++) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06u", static_cast<unsigned>(std::rand()) % 1000000u);
        std::string name = folder + "/" + PART_PREFIX + std::to_string(getpid()) + "-" + suffix;
        if (calls.link(self.c_str(), name.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (rename(name.c_str(), target.c_str()) == 0)
            return true;
        unlink(name.c_str());
        return false;
    }
    return false;
}

} // namespace platform
