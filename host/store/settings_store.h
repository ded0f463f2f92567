// Settings and private configuration: one text per name, kept in a text file in the profile folder.
#pragma once

#include "host/store/run_overrides.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace host {

enum class SettingsSection { settings, privateConfiguration };

class SettingsStore {
  public:
    // An empty path keeps everything in memory.
    explicit SettingsStore(std::string path = {});

    // Reads the file. A missing file is an empty store. A damaged file is moved aside (its new name
    // is in `notice`) and the store starts empty; an unreadable file gives false.
    bool load(std::string &notice);

    std::optional<std::string> get(SettingsSection section, const std::string &name) const;
    // Stores the text and, unless writes are held, writes it to the file at once; false (see
    // error()) when the file could not be written. The value is kept in memory either way.
    // Writing merges: under a lock on the profile folder the file is read again, only the names
    // this program changed since its last write are put in, and the file is replaced at once, so
    // programs sharing a profile keep each other's changes.
    bool set(SettingsSection section, const std::string &name, const std::string &value);

    // Forgets a setting whose stored value is unusable and takes it out of the file at once, so
    // its default is used from now on and the bad value is reported only once.
    bool discard(const std::string &name);

    // While held, changes stay in memory until flush(), so several make one write (or, never
    // flushed, none).
    void holdWrites(bool hold);
    // Writes the changes not yet written; false (see error()) when that failed.
    bool flush();
    std::vector<std::pair<std::string, std::string>> entries(SettingsSection section) const;

    std::string error() const;
    // True the first time it is asked after a write failed, so a profile that cannot be written
    // is reported once a run rather than once for every setting a component keeps.
    bool failureToReport();
    const std::string &filePath() const { return path; }

    // Values for this run only: get() answers them first, and set() of such a name changes them
    // without touching the file.
    RunOverrides &runOverrides() { return overrides; }

    // The file's text for these values, and the values read back from such a text (false and the
    // number of the first bad line when the text is damaged).
    using Values = std::map<std::string, std::string>;
    static std::string format(const Values &settings, const Values &privateConfiguration);
    static bool parse(const std::string &text, Values &settings, Values &privateConfiguration, int &badLine);

  private:
    bool writeFile();
    bool mergeAndReplace();

    std::string path;
    mutable std::shared_mutex valuesLock;
    std::mutex fileLock;
    Values settingValues;
    Values privateValues;
    // Names changed since the last write that reached the file, with their values.
    Values pendingSettings;
    Values pendingPrivate;
    std::set<std::string> discardedSettings;
    bool writesHeld = false;
    bool failureReported = false;
    std::string errorText;
    RunOverrides overrides;
};

} // namespace host
