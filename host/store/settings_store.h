// Settings and private configuration: one text per name, kept in a text file in the profile folder.
#pragma once

#include "host/store/run_overrides.h"

#include <map>
#include <mutex>
#include <optional>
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
    // Stores the text and replaces the file at once; false (see lastError) when the file could
    // not be written. The value is kept in memory either way.
    bool set(SettingsSection section, const std::string &name, const std::string &value);
    std::vector<std::pair<std::string, std::string>> entries(SettingsSection section) const;

    std::string lastError() const;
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

    std::string path;
    mutable std::shared_mutex valuesLock;
    std::mutex fileLock;
    Values settingValues;
    Values privateValues;
    std::string error;
    RunOverrides overrides;
};

} // namespace host
