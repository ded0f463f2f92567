// Values that hold for one run only (options such as --tempo): they are read in place of the
// stored settings, and a change of such a setting during the run stays with the run value, so
// neither the user's option nor a component storing it back at shutdown reaches the profile.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace host {

enum class SettingsSection;

class RunOverrides {
  public:
    void put(SettingsSection section, const std::string &name, const std::string &value);
    std::optional<std::string> get(SettingsSection section, const std::string &name) const;
    // Takes the new value when the setting holds for this run only; false when it does not.
    bool update(SettingsSection section, const std::string &name, const std::string &value);
    // Takes the run value away (so the stored setting shows through) and gives it back.
    std::optional<std::string> take(SettingsSection section, const std::string &name);

  private:
    mutable std::mutex lock;
    std::map<std::pair<int, std::string>, std::string> values;
};

} // namespace host
