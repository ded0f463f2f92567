// Finding and creating the profile folder.
#include "host/store/profile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host {

// The first usable source wins, and a variable set to nothing counts as unset. The STUDIO_PROFILE
// value is used as it stands, without "/studio" added.
std::string profileFolder(const std::string &override) {
    if (!override.empty())
        return override;
    const char *profile = std::getenv("STUDIO_PROFILE");
    if (profile != nullptr && profile[0] != 0)
        return profile;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts; a relative one is ignored.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/studio";
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0)
        return std::string(home) + "/.config/studio";
    return {};
}

bool ensureFolder(const std::string &path, std::string &error) {
    std::error_code code;
    // The returned bool is ignored because it is also false when the folder already exists.
    std::filesystem::create_directories(path, code);
    // The second test also runs when no error was reported, and it confirms that the path really
    // is a folder.
    if (code || !std::filesystem::is_directory(path, code)) {
        error = "cannot create the folder " + path + ": " + (code ? code.message() : "not a folder");
        return false;
    }
    return true;
}

} // namespace host
