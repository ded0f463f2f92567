#include "klavex/playback/conversion/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool writeFileBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(path.c_str());
    }
    return written;
}
