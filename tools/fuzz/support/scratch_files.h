// Scratch files for the fuzz targets whose code under test opens files by name. They go to a
// folder in memory (/dev/shm) where the system has one: rewriting a file on disk for every input
// costs far more than parsing it, and the folder is removed again when the fuzzer exits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz {

inline constexpr const char *MEMORY_FOLDER = "/dev/shm";

// The process's scratch folder, made on first use.
inline const std::filesystem::path &scratchFolder() {
    static const struct Folder {
        std::filesystem::path path;
        Folder() {
            std::error_code error;
            const bool inMemory = std::filesystem::is_directory(MEMORY_FOLDER, error) &&
                                  ::access(MEMORY_FOLDER, W_OK | X_OK) == 0;
            std::string pattern =
                ((inMemory ? std::filesystem::path(MEMORY_FOLDER) : std::filesystem::temp_directory_path()) /
                 "studio-fuzz-XXXXXX")
                    .string();
            if (::mkdtemp(pattern.data()) == nullptr) {
                std::perror("cannot make the fuzz scratch folder");
                std::abort();
            }
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

inline std::string scratchPath(const std::string &name) {
    return (scratchFolder() / name).string();
}

// Replaces the file's content with the bytes; false when it cannot be written.
inline bool writeScratchFile(const std::string &path, const uint8_t *data, size_t size) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(file, data + written, size - written);
        if (count <= 0)
            break;
        written += static_cast<size_t>(count);
    }
    return ::close(file) == 0 && written == size;
}

} // namespace fuzz
