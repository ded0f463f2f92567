/*
 * Writes and reads whole files for tests and swaps the profile variable for an object's lifetime.
 * Both write methods of the folder end in writeBytes, and readBytes goes through readText.
 */
#include "tests/support/temporary_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace support {

namespace fs = std::filesystem;

std::string TemporaryFolder::write(const std::string &name, const Bytes &bytes) const {
    fs::path file = root / name;
    // Lets a name hold subfolders, such as "a/b.mid"; the file stream would not create them.
    fs::create_directories(file.parent_path());
    writeBytes(file, bytes.data(), bytes.size());
    return file.string();
}

std::string TemporaryFolder::writeText(const std::string &name, const std::string &text) const {
    return write(name, Bytes(text.begin(), text.end()));
}

TemporaryProfile::TemporaryProfile() {
    // Copies the value before setenv may invalidate the pointer. An empty optional means the
    // variable was unset, which differs from set but empty.
    if (const char *value = std::getenv("STUDIO_PROFILE"))
        previous = value;
    ::setenv("STUDIO_PROFILE", profile.folder().c_str(), 1);
}

TemporaryProfile::~TemporaryProfile() {
    if (previous)
        ::setenv("STUDIO_PROFILE", previous->c_str(), 1);
    else
        ::unsetenv("STUDIO_PROFILE");
}

std::string readText(const fs::path &path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const fs::path &path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Bytes readBytes(const fs::path &path) {
    std::string text = readText(path);
    return Bytes(text.begin(), text.end());
}

void writeBytes(const fs::path &path, const uint8_t *data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Opening has already truncated the file, so size 0 leaves it empty and data is not used.
    if (size > 0)
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

} // namespace support
