/*
 * Hands the buffer to the platform's whole-file writer and returns its result unchanged.
 */
#include "klavex/playback/conversion/file_output.h"

#include "platform/wholefile/replacing_file.h"

bool writeFileBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error) {
    return platform::writeWholeFile(path, bytes.data(), bytes.size(), error);
}
