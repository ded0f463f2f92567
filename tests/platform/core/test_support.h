// Helpers shared by the platform core tests: a fresh temporary folder and environment overrides
// that are undone when the test ends.
#pragma once

#include "tests/support/temporary_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

// The path() declared here hides the base class's path(name), so paths inside the folder come from
// file(), which names the base explicitly.
class TemporaryFolder : public support::TemporaryFolder {
  public:
    TemporaryFolder() : support::TemporaryFolder("platform-core") {}
    std::string file(const std::string &name) const { return support::TemporaryFolder::path(name); }
    const std::filesystem::path &path() const { return folder(); }
};

// Changes environment variables and puts the earlier values back on destruction, so it must
// outlive the code that reads them.
class EnvironmentOverride {
  public:
    ~EnvironmentOverride() {
        for (auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void set(const std::string &name, const std::string &value) {
        remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string &name) {
        remember(name);
        unsetenv(name.c_str());
    }

  private:
    void remember(const std::string &name) {
        // Only the first change saves a value. After unset and then set on one name, saving again
        // would record the test's own state as the original.
        if (saved_.count(name) != 0)
            return;
        const char *value = std::getenv(name.c_str());
        // nullopt marks a variable that was not set, so the destructor removes it instead of
        // leaving it empty.
        saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A file that cannot be opened also gives "".
inline std::string readWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
