// HostApi: files the host opens, reads, deletes and moves for components.
#include "host/api/host_api.h"

#include "platform/files/shell_files.h"

#include <cstring>

namespace host {

namespace {

// Opens, reads, closes, deletes and moves files for components, with C FILE pointers serving as
// the handles. Opening takes only the modes listed here and records each new handle in openFiles;
// reading and closing act only on handles found in that set, and the shared lock is held around
// each use of it. Deleting and moving work on paths and leave the set alone. A return of 1 means
// the message was answered, even if the operation failed, while 0 means the message is not one of
// these.
bool acceptedMode(const char *mode) {
    static const char *modes[] = {"r",   "rb", "w",   "wb",  "a",  "ab",  "r+", "rb+",
                                  "r+b", "w+", "wb+", "w+b", "a+", "ab+", "a+b"};
    if (mode == nullptr)
        return false;
    for (const char *accepted : modes)
        if (std::strcmp(mode, accepted) == 0)
            return true;
    return false;
}

} // namespace

int HostApiObject::files(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case HostApiCode::fileOpen: {
        const char *path = dispatchArgument<const char *>(arguments, argumentCount, 0);
        const char *mode = dispatchArgument<const char *>(arguments, argumentCount, 1);
        std::FILE *file = nullptr;
        if (path != nullptr && path[0] != 0 && acceptedMode(mode)) {
            file = std::fopen(path, mode);
            // A relative name the process cannot open is looked for in the data folder.
            if (file == nullptr && path[0] != '/' && !parts.dataFolder.empty())
                file = std::fopen((parts.dataFolder + "/" + path).c_str(), mode);
        }
        if (file != nullptr) {
            // The file is already open when the lock is taken, so a slow open does not hold up
            // reads of other files.
            std::lock_guard<std::mutex> guard(lock);
            openFiles.insert(file);
        }
        dispatchResult<void *>(result, file);
        return 1;
    }
    case HostApiCode::fileClose: {
        auto *file = static_cast<std::FILE *>(dispatchArgument<void *>(arguments, argumentCount, 0));
        std::lock_guard<std::mutex> guard(lock);
        // Erasing first shows whether the handle is still open: closing it twice in a row erases
        // nothing the second time, so fclose is not reached again.
        if (openFiles.erase(file) > 0)
            std::fclose(file);
        dispatchResult<int32_t>(result, 0);
        return 1;
    }
    case HostApiCode::fileRead: {
        void *buffer = dispatchArgument<void *>(arguments, argumentCount, 0);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 1);
        auto *file = static_cast<std::FILE *>(dispatchArgument<void *>(arguments, argumentCount, 2));
        int32_t read = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The lock stays held through fread, so a close on another thread cannot free the file
            // in mid-read. With 100 bytes left and a size of 4096 the answer is 100.
            if (buffer != nullptr && size > 0 && openFiles.count(file) > 0)
                read = static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(size), file));
        }
        dispatchResult<int32_t>(result, read);
        return 1;
    }
    case HostApiCode::fileRemove:
        dispatchResult<int32_t>(
            result,
            platform::deleteFile(dispatchArgument<const char *>(arguments, argumentCount, 0)) ? 1 : 0);
        return 1;
    case HostApiCode::fileMove:
        // Never replaces a file; across file systems the source goes only after a whole copy.
        dispatchResult<int32_t>(
            result, platform::moveFile(dispatchArgument<const char *>(arguments, argumentCount, 0),
                                       dispatchArgument<const char *>(arguments, argumentCount, 1))
                        ? 1
                        : 0);
        return 1;
    default:
        return 0;
    }
}

} // namespace host
