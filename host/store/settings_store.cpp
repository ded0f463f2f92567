// The settings file: "[settings]" and "[private]" sections of NAME=VALUE lines. Names escape
// '\', '=', '[', '#' and line breaks with a backslash; values escape '\' and line breaks. Every
// change writes a new file beside the old one, flushes it to disk and renames it over the old one,
// so a reader never sees half a file.
#include "host/store/settings_store.h"

#include "host/store/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace host {

namespace {

// Begins with '#', so parse() skips it. format() puts it back on top at each write, while other
// comment lines in the file are lost, because a write keeps nothing but names and values.
constexpr const char *HEADER = "# studio settings, written by the program; one NAME=VALUE a line";

// The characters escaped are the ones parse() gives a meaning to. '=' ends a name wherever it
// stands, but '[' and '#' matter to it just as the first character of a line, hence the test on i.
// A value may hold '=' as it is: name a=b with value c=d becomes a\=b=c=d. Line breaks are escaped
// in both, since an entry must stay on one line.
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
        // Steps on to the character after the backslash. A backslash that ends the text has none,
        // which makes the text damaged.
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

// Values is a sorted map, so the entries come out in name order and equal values give equal text.
// Both section lines are written even when a section is empty.
std::string SettingsStore::format(const Values &settings, const Values &privateConfiguration) {
    std::string text = std::string(HEADER) + "\n[settings]\n";
    for (const auto &[name, value] : settings)
        text += escape(name, true) + "=" + escape(value, false) + "\n";
    text += "[private]\n";
    for (const auto &[name, value] : privateConfiguration)
        text += escape(name, true) + "=" + escape(value, false) + "\n";
    return text;
}

// On failure the two maps hold the entries read up to the bad line, so a caller must not use them
// then: load() parses into local maps, and mergeAndReplace() overwrites both with its own values.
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
        // Set before the line is looked at, so that each early return below leaves the number of
        // the line that caused it. The end of the function puts it back to 0.
        badLine = number;
        // This comes before the test for a section, because the header line stands above the first
        // one.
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
        // An entry above the first section line is damage, and so is a section name other than the
        // two known. A setting whose name begins with '[' does not end up here, as escape() puts a
        // backslash in front of it.
        if (section == nullptr || line[0] == '[')
            return false;
        // The first '=' that no backslash escapes ends the name.
        size_t split = std::string::npos;
        // A backslash takes the character after it along, whatever that is. In a\=b=c the '=' at
        // index 2 is passed over and the one at index 4 ends the name, which gives a=b and the
        // value c.
        for (size_t i = 0; i < line.size(); i++) {
            if (line[i] == '\\')
                i++;
            else if (line[i] == '=') {
                split = i;
                break;
            }
        }
        std::string name, value;
        // The test for a missing '=' must come first, because the substr() calls rely on split
        // being an index in the line. An empty value is allowed, an empty name is not. When a name
        // stands twice in a section, the later line wins.
        if (split == std::string::npos || !unescape(line.substr(0, split), name) ||
            !unescape(line.substr(split + 1), value) || name.empty())
            return false;
        (*section)[name] = value;
    }
    badLine = 0;
    return true;
}

// The text is parsed into local maps and moved into the store once all of it has proved readable,
// so a damaged file leaves none of its entries behind. A path that is empty or names no file
// counts as success with nothing loaded.
bool SettingsStore::load(std::string &notice) {
    notice.clear();
    if (path.empty())
        return true;
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errorText = "cannot read " + path + ": " + std::strerror(errno);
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
    // The stamp counts in seconds, so a second damaged file within the same second would get the
    // same name. The loop then tries the endings -2, -3 and so on until a name is free, because
    // rename() would replace an older kept file.
    for (int n = 2; std::filesystem::exists(aside); n++)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code code;
    std::filesystem::rename(path, aside, code);
    // If the move fails the damaged file is still at its place, so loading fails instead of going
    // on with defaults that a later write would put over it.
    if (code) {
        errorText = "the settings file " + path + " is damaged (line " + std::to_string(badLine) +
                    ") and cannot be moved aside: " + code.message();
        return false;
    }
    notice = "the settings file " + path + " is damaged (line " + std::to_string(badLine) +
             "); it was kept as " + aside + " and the defaults are used";
    return true;
}

// An override for this run hides the stored value without changing it. The stored text is copied
// while the shared lock is held, so the result stays valid when another thread changes the map
// afterwards.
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

// Gives the stored values in name order; the overrides for this run are not looked at, so an entry
// here can differ from what get() answers.
std::vector<std::pair<std::string, std::string>> SettingsStore::entries(SettingsSection section) const {
    std::shared_lock guard(valuesLock);
    const Values &values = section == SettingsSection::settings ? settingValues : privateValues;
    return {values.begin(), values.end()};
}

// The new value goes into two maps: the values that get() reads, and the pending ones that
// mergeAndReplace() puts into the file. An override takes the change before either is touched, and
// a value equal to the stored one adds nothing pending and causes no write.
bool SettingsStore::set(SettingsSection section, const std::string &name, const std::string &value) {
    if (overrides.update(section, name, value))
        return true;
    {
        std::unique_lock guard(valuesLock);
        bool isSetting = section == SettingsSection::settings;
        Values &values = isSetting ? settingValues : privateValues;
        auto found = values.find(name);
        if (found != values.end() && found->second == value)
            return true;
        values[name] = value;
        (isSetting ? pendingSettings : pendingPrivate)[name] = value;
        if (writesHeld)
            return true;
    }
    return writeFile();
}

// The pending value has to go as well, or the merge would write it back. The name is remembered in
// discardedSettings, because the file is read again before it is written and would otherwise bring
// the bad value back. This goes to the file even while writes are held.
bool SettingsStore::discard(const std::string &name) {
    {
        std::unique_lock guard(valuesLock);
        settingValues.erase(name);
        pendingSettings.erase(name);
        discardedSettings.insert(name);
    }
    if (path.empty())
        return true;
    std::lock_guard<std::mutex> writer(fileLock);
    return mergeAndReplace();
}

void SettingsStore::holdWrites(bool hold) {
    std::unique_lock guard(valuesLock);
    writesHeld = hold;
}

// Does not end the hold: later changes stay in memory until holdWrites(false) or the next flush().
bool SettingsStore::flush() {
    return writeFile();
}

// The flag is not reset after it is set, so a later failure with another text gives false here,
// though error() still returns that text.
bool SettingsStore::failureToReport() {
    std::unique_lock guard(valuesLock);
    if (errorText.empty() || failureReported)
        return false;
    failureReported = true;
    return true;
}

std::string SettingsStore::error() const {
    std::shared_lock guard(valuesLock);
    return errorText;
}

namespace {

// An exclusive advisory lock on the folder that holds the settings file, held while it lives. A
// folder that cannot be opened is not locked: writing into it fails with the real reason.
class FolderLock {
  public:
    explicit FolderLock(const std::string &folder) {
        // The lock is on the folder and not on the settings file, because each write renames a new
        // file into place: a lock on the old file would not keep out a program that opens the new
        // one. O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold
        // the lock on after this object is gone. A path without a folder part means the current
        // folder.
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        // Waits until the other holder lets go. A signal can interrupt the wait, in which case it
        // is simply begun again.
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                failure = std::string("cannot lock the folder ") + folder + ": " + std::strerror(errno);
                break;
            }
        }
    }
    ~FolderLock() {
        if (fd >= 0)
            ::close(fd); // closing gives the lock back
    }
    // A copy would close the same descriptor a second time and give the lock back too early.
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    const std::string &error() const { return failure; }

  private:
    int fd = -1;
    std::string failure;
};

bool readWhole(const std::string &path, std::string &text) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

} // namespace

bool SettingsStore::writeFile() {
    if (path.empty())
        return true;
    // One writer of this process at a time; other processes wait for the folder lock.
    std::lock_guard<std::mutex> writer(fileLock);
    return mergeAndReplace();
}

// The caller must hold fileLock, as writeFile() and discard() do. The locks are taken in the order
// fileLock, folder lock, valuesLock. The last is held just to copy the changes and later to settle
// them, so get() does not wait for the disk.
bool SettingsStore::mergeAndReplace() {
    std::string folder = std::filesystem::path(path).parent_path().string();
    FolderLock folderLock(folder);
    if (!folderLock.error().empty()) {
        std::unique_lock guard(valuesLock);
        errorText = folderLock.error();
        return false;
    }
    // The file as other programs left it, with this program's changes put in. A file that cannot
    // be read or is damaged gives way to this program's values.
    Values settings, privateConfiguration, pendingSettingsNow, pendingPrivateNow;
    std::set<std::string> discardedNow;
    std::string current;
    int badLine = 0;
    bool merged = readWhole(path, current) && parse(current, settings, privateConfiguration, badLine);
    {
        std::shared_lock guard(valuesLock);
        if (!merged) {
            settings = settingValues;
            privateConfiguration = privateValues;
        }
        pendingSettingsNow = pendingSettings;
        pendingPrivateNow = pendingPrivate;
        discardedNow = discardedSettings;
    }
    // With a readable file and no changes there is nothing to write. A file that is missing or
    // damaged is written even without changes.
    if (merged && pendingSettingsNow.empty() && pendingPrivateNow.empty() && discardedNow.empty())
        return true;
    // Discards go before the pending values, so a setting that was discarded and then set again
    // ends up in the file with its new value.
    for (const std::string &name : discardedNow)
        settings.erase(name);
    for (const auto &[name, value] : pendingSettingsNow)
        settings[name] = value;
    for (const auto &[name, value] : pendingPrivateNow)
        privateConfiguration[name] = value;
    std::string text = format(settings, privateConfiguration);

    // Only a writer holding the folder lock uses this name.
    if (std::string reason; !writeFileThrough(path + ".writing", path, text, reason)) {
        // The pending maps are left as they are, so the next write tries the same changes again.
        std::unique_lock guard(valuesLock);
        errorText = reason;
        return false;
    }

    // Written: the changes are no longer pending (unless changed again meanwhile), and this
    // program now sees what the others changed too.
    std::unique_lock guard(valuesLock);
    for (const std::string &name : discardedNow)
        discardedSettings.erase(name);
    // The value is compared as well as the name. If 5 was written while another thread set 6, the
    // entry now says 6 and must stay pending for the next write.
    for (const auto &[name, value] : pendingSettingsNow)
        if (auto found = pendingSettings.find(name); found != pendingSettings.end() && found->second == value)
            pendingSettings.erase(found);
    for (const auto &[name, value] : pendingPrivateNow)
        if (auto found = pendingPrivate.find(name); found != pendingPrivate.end() && found->second == value)
            pendingPrivate.erase(found);
    // A name still pending was changed during the write, so the text from the file is older than
    // the one in memory and must not replace it.
    for (const auto &[name, value] : settings)
        if (pendingSettings.count(name) == 0)
            settingValues[name] = value;
    for (const auto &[name, value] : privateConfiguration)
        if (pendingPrivate.count(name) == 0)
            privateValues[name] = value;
    return true;
}

} // namespace host
