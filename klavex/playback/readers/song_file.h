// A song file opened for reading, closed when the holder goes out of scope.
#pragma once

#include "platform/files/raw_file.h"

#include <cstdint>

class SongFile {
  public:
    // A null path leaves the holder closed without asking the platform to open anything.
    explicit SongFile(const char *path)
        : handle(path ? platform::openForRead(path) : platform::INVALID_FILE_HANDLE) {}
    ~SongFile() { close(); }

    bool isOpen() const { return handle != platform::INVALID_FILE_HANDLE; }
    uint32_t size() const { return platform::fileSize(handle); }
    bool read(void *buffer, uint32_t count) {
        // Zero bytes succeed without touching the handle, even on a closed file.
        return count == 0 || platform::readExact(handle, buffer, count);
    }
    void close() {
        if (isOpen())
            platform::closeFile(handle);
        // Lets close run twice, as when the destructor follows an explicit close.
        handle = platform::INVALID_FILE_HANDLE;
    }

    // A copy would close the same handle a second time.
    SongFile(const SongFile &) = delete;
    SongFile &operator=(const SongFile &) = delete;

  private:
    platform::FileHandle handle;
};
