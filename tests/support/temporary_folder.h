// Fresh temporary folders and profiles for tests, and whole files read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace support {

using Bytes = std::vector<uint8_t>;

// A new, empty folder below the system's temporary folder, removed with everything in it at the end.
// Defined here, so that tests may use it without linking the support library.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const std::string &prefix = "studio-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("cannot make a temporary folder");
            std::abort();
        }
        root = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const std::filesystem::path &folder() const { return root; }
    std::string path(const std::string &name) const { return (root / name).string(); }
    // Writes a file (making its folders) and answers its path.
    std::string write(const std::string &name, const Bytes &bytes) const;
    std::string writeText(const std::string &name, const std::string &text) const;

  private:
    std::filesystem::path root;
};

// A fresh profile folder that STUDIO_PROFILE names for the life of this object (the variable's
// previous value comes back at the end).
class TemporaryProfile {
  public:
    TemporaryProfile();
    ~TemporaryProfile();
    TemporaryProfile(const TemporaryProfile &) = delete;
    TemporaryProfile &operator=(const TemporaryProfile &) = delete;

    const std::filesystem::path &folder() const { return profile.folder(); }

  private:
    TemporaryFolder profile{"studio-profile"};
    std::optional<std::string> previous;
};

std::string readText(const std::filesystem::path &path);
std::vector<std::string> readLines(const std::filesystem::path &path);
Bytes readBytes(const std::filesystem::path &path);
void writeBytes(const std::filesystem::path &path, const uint8_t *data, size_t size);

} // namespace support
