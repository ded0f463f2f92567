// Checks a setting's value before it is stored: its type and the range the preference pages give
// its control, narrowed to what the playback can carry. One checker for every place a value is
// set (--set, the settings file as it is read, the preferences window).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

class SettingChecker {
  public:
    // The host's own rules only (Output and the playback's limits).
    SettingChecker();

    // Adds the rules of a preference-page file: spins and sliders give a whole-number range,
    // check boxes 0 or 1, closed lists their values, edit fields their length. False when the
    // file cannot be read (the rules it would give are then missing).
    bool addPreferencePages(const std::string &xmlPath);

    // Another setting's value as it stands (stored or default); nullopt when unknown.
    using Lookup = std::function<std::optional<std::string>(const std::string &name)>;
    // Empty when the value may be stored; else why not, as a sentence for the user.
    std::string check(const std::string &name, const std::string &value, const Lookup &current) const;

    // The largest data rate a song is sent at (the top of the Datarate range).
    long long fastestDataRate() const;

  private:
    struct Rule {
        bool whole = false; // a whole number from minimum to maximum
        long long minimum = 0, maximum = 0;
        std::vector<std::string> choices; // for a closed list of texts
        long long maxLength = -1;
    };
    std::map<std::string, Rule> rules;
};

} // namespace host
