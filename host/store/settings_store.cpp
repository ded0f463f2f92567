// The settings file: "[settings]" and "[private]" sections of NAME=VALUE lines. Names escape
// '\', '=', '[', '#' and line breaks with a backslash; values escape '\' and line breaks. Every
// change writes a new file beside the old one, flushes it to disk and renames it over the old one,
// so a reader never sees half a file.
#include "host/store/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace host {

namespace {

constexpr const char *HEADER = "# studio settings, written by the program; one NAME=VALUE a line";

std::string escape(const std::string &text, bool isName) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (isName && (c == '=' || ((c == '[' || c == '#') && i == 0)))
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

// Undoes escape(); false on a backslash that starts no known sequence.
bool unescape(const std::string &text, std::string &out) {
    out.clear();
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '=':
        case '[':
        case '#':
            out += text[i];
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

SettingsStore::SettingsStore(std::string path) : path(std::move(path)) {}

std::string SettingsStore::format(const Values &settings, const Values &privateConfiguration) {
    std::string text = std::string(HEADER) + "\n[settings]\n";
    for (const auto &[name, value] : settings)
        text += escape(name, true) + "=" + escape(value, false) + "\n";
    text += "[private]\n";
    for (const auto &[name, value] : privateConfiguration)
        text += escape(name, true) + "=" + escape(value, false) + "\n";
    return text;
}

bool SettingsStore::parse(const std::string &text, Values &settings, Values &privateConfiguration,
                          int &badLine) {
    settings.clear();
    privateConfiguration.clear();
    Values *section = nullptr;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        number++;
        badLine = number;
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "[settings]") {
            section = &settings;
            continue;
        }
        if (line == "[private]") {
            section = &privateConfiguration;
            continue;
        }
        if (section == nullptr || line[0] == '[')
            return false;
        // The first '=' that no backslash escapes ends the name.
        size_t split = std::string::npos;
        for (size_t i = 0; i < line.size(); i++) {
            if (line[i] == '\\')
                i++;
            else if (line[i] == '=') {
                split = i;
                break;
            }
        }
        std::string name, value;
        if (split == std::string::npos || !unescape(line.substr(0, split), name) ||
            !unescape(line.substr(split + 1), value) || name.empty())
            return false;
        (*section)[name] = value;
    }
    badLine = 0;
    return true;
}

bool SettingsStore::load(std::string &notice) {
    notice.clear();
    if (path.empty())
        return true;
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream content;
    content << file.rdbuf();
    Values settings, privateConfiguration;
    int badLine = 0;
    if (parse(content.str(), settings, privateConfiguration, badLine)) {
        std::unique_lock guard(valuesLock);
        settingValues = std::move(settings);
        privateValues = std::move(privateConfiguration);
        return true;
    }
    // Keep the damaged file for the user under a name of its own; start with defaults.
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(aside); n++)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code code;
    std::filesystem::rename(path, aside, code);
    if (code) {
        error = "the settings file " + path + " is damaged (line " + std::to_string(badLine) +
                ") and cannot be moved aside: " + code.message();
        return false;
    }
    notice = "the settings file " + path + " is damaged (line " + std::to_string(badLine) +
             "); it was kept as " + aside + " and the defaults are used";
    return true;
}

std::optional<std::string> SettingsStore::get(SettingsSection section, const std::string &name) const {
    if (auto forThisRun = overrides.get(section, name))
        return forThisRun;
    std::shared_lock guard(valuesLock);
    const Values &values = section == SettingsSection::settings ? settingValues : privateValues;
    auto found = values.find(name);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::pair<std::string, std::string>> SettingsStore::entries(SettingsSection section) const {
    std::shared_lock guard(valuesLock);
    const Values &values = section == SettingsSection::settings ? settingValues : privateValues;
    return {values.begin(), values.end()};
}

bool SettingsStore::set(SettingsSection section, const std::string &name, const std::string &value) {
    if (overrides.update(section, name, value))
        return true;
    {
        std::unique_lock guard(valuesLock);
        Values &values = section == SettingsSection::settings ? settingValues : privateValues;
        auto found = values.find(name);
        if (found != values.end() && found->second == value)
            return true;
        values[name] = value;
    }
    return writeFile();
}

std::string SettingsStore::lastError() const {
    std::shared_lock guard(valuesLock);
    return error;
}

bool SettingsStore::writeFile() {
    if (path.empty())
        return true;
    // One writer at a time; it writes the newest values, so the last writer leaves the newest file.
    std::lock_guard<std::mutex> writer(fileLock);
    std::string text;
    {
        std::shared_lock guard(valuesLock);
        text = format(settingValues, privateValues);
    }
    // A name of its own for each new file, so another process writing the same profile at the same
    // time can neither truncate it nor rename it away.
    std::string temporary = path + ".XXXXXX";
    auto fail = [&](const char *what) {
        std::string reason = std::string(what) + " " + temporary + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        std::unique_lock guard(valuesLock);
        error = reason;
        return false;
    };
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail("cannot create");
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return fail("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot flush");
    }
    if (::close(fd) != 0)
        return fail("cannot close");
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot rename");
    return true;
}

} // namespace host
