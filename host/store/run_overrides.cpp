// One-run values, kept in memory only.
#include "host/store/run_overrides.h"

#include "host/store/settings_store.h"

namespace host {

// The key pairs section and name, so equal names in two sections stay apart. A second put replaces
// the first.
void RunOverrides::put(SettingsSection section, const std::string &name, const std::string &value) {
    std::lock_guard<std::mutex> guard(lock);
    values[{static_cast<int>(section), name}] = value;
}

std::optional<std::string> RunOverrides::get(SettingsSection section, const std::string &name) const {
    std::lock_guard<std::mutex> guard(lock);
    auto found = values.find({static_cast<int>(section), name});
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

// Never adds an entry: without a run value it stores nothing and returns false. Search and change
// share one lock, so a take cannot come between them.
bool RunOverrides::update(SettingsSection section, const std::string &name, const std::string &value) {
    std::lock_guard<std::mutex> guard(lock);
    auto found = values.find({static_cast<int>(section), name});
    if (found == values.end())
        return false;
    found->second = value;
    return true;
}

std::optional<std::string> RunOverrides::take(SettingsSection section, const std::string &name) {
    std::lock_guard<std::mutex> guard(lock);
    auto found = values.find({static_cast<int>(section), name});
    if (found == values.end())
        return std::nullopt;
    // The value is copied out first, since erasing the entry destroys it.
    std::string value = found->second;
    values.erase(found);
    return value;
}

} // namespace host
