// The rules of each setting and the check of one value.
#include "host/store/setting_checker.h"

#include "host/playback/audio_sink.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

namespace host {

namespace {

// The tape signal is sent at 48000 samples a second, and a bit needs three samples: rendered and
// read back, rates up to 16700 bit/s decode cleanly, above that half waves lose their length and
// from 23000 bit/s frames are lost (at 48000 bit/s the signal is silent).
constexpr long long TAPE_SAMPLE_RATE = 48000;
constexpr long long TAPE_RATE_LIMIT = TAPE_SAMPLE_RATE / 3;
// The piano and MIDI delays are kept in rings of 100 frames (128 bits each); a delay of 100
// frames or more overwrites frames not yet sent.
constexpr long long DELAY_RING_FRAMES = 100;
// The piano's delay is shortened by 2/9 ms for every bit/s above this rate.
constexpr long long DELAY_BASE_RATE = 4500;

std::optional<long long> wholeNumber(const std::string &text) {
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    long long value = 0;
    const char *begin = text.data() + first, *end = text.data() + last + 1;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::string quoted(const std::string &text) {
    return "\"" + text + "\"";
}

} // namespace

SettingChecker::SettingChecker() {
    rules["Datarate"] = {true, 1, TAPE_RATE_LIMIT, {}, -1};
}

bool SettingChecker::addPreferencePages(const std::string &xmlPath) {
    pugi::xml_document document;
    if (!document.load_file(xmlPath.c_str()))
        return false;
    for (pugi::xpath_node found : document.select_nodes("//*[@setting]")) {
        pugi::xml_node control = found.node();
        std::string kind = control.name(), name = control.attribute("setting").value();
        Rule rule;
        if (kind == "spin" || kind == "slider") {
            rule.whole = true;
            rule.minimum = control.attribute("min").as_llong(0);
            rule.maximum = control.attribute("max").as_llong(0);
        } else if (kind == "checkbox") {
            rule = {true, 0, 1, {}, -1};
        } else if ((kind == "combobox" || kind == "radiogroup") && !control.attribute("editable").as_bool() &&
                   control.child("option")) {
            // A list of numbers takes any whole number in its span; a list of texts its texts.
            std::vector<long long> numbers;
            for (pugi::xml_node option : control.children("option")) {
                std::string value = option.attribute("value").value();
                rule.choices.push_back(value);
                if (auto number = wholeNumber(value))
                    numbers.push_back(*number);
            }
            if (numbers.size() == rule.choices.size()) {
                rule.whole = true;
                rule.minimum = *std::min_element(numbers.begin(), numbers.end());
                rule.maximum = *std::max_element(numbers.begin(), numbers.end());
                rule.choices.clear();
            }
        } else if (kind == "edit" && control.attribute("maxlength")) {
            rule.maxLength = control.attribute("maxlength").as_llong(-1);
        } else {
            continue;
        }
        auto existing = rules.find(name);
        if (existing != rules.end() && existing->second.whole && rule.whole) {
            // Both the page and the playback limit a range: the narrower span holds.
            rule.minimum = std::max(rule.minimum, existing->second.minimum);
            rule.maximum = std::min(rule.maximum, existing->second.maximum);
        }
        rules[name] = rule;
    }
    return true;
}

long long SettingChecker::fastestDataRate() const {
    auto found = rules.find("Datarate");
    return found != rules.end() ? found->second.maximum : TAPE_RATE_LIMIT;
}

std::string SettingChecker::check(const std::string &name, const std::string &value,
                                  const Lookup &current) const {
    if (name == "Output") {
        std::string why;
        return namesAnOutput(value, why) ? std::string() : why;
    }
    auto found = rules.find(name);
    if (found == rules.end())
        return {};
    const Rule &rule = found->second;
    std::string setting = "the setting " + quoted(name);
    if (rule.maxLength >= 0 && static_cast<long long>(value.size()) > rule.maxLength)
        return setting + " takes at most " + std::to_string(rule.maxLength) + " characters";
    if (!rule.choices.empty() &&
        std::find(rule.choices.begin(), rule.choices.end(), value) == rule.choices.end()) {
        std::string list;
        for (const std::string &choice : rule.choices)
            list += (list.empty() ? "" : ", ") + quoted(choice);
        return setting + " takes one of " + list + ", not " + quoted(value);
    }
    if (!rule.whole)
        return {};
    std::string range = std::to_string(rule.minimum) + " to " + std::to_string(rule.maximum);
    std::optional<long long> number = wholeNumber(value);
    if (!number || *number < rule.minimum || *number > rule.maximum)
        return setting + " takes a whole number from " + range + ", not " + quoted(value);
    if (name == "DisplaySyncOffset" || name == "MIDISyncOffset") {
        // The MIDI output waits for both delays, counted in frames at the fastest data rate,
        // where the piano's delay is shortest.
        long long rate = fastestDataRate();
        long long limit = (DELAY_RING_FRAMES - 1) * 128000 / rate + (rate - DELAY_BASE_RATE) * 2 / 9;
        std::string other = name == "DisplaySyncOffset" ? "MIDISyncOffset" : "DisplaySyncOffset";
        std::optional<long long> otherValue;
        if (std::optional<std::string> text = current ? current(other) : std::nullopt)
            otherValue = wholeNumber(*text);
        if (otherValue && *number + *otherValue > limit)
            return setting + " and " + other + " (" + std::to_string(*otherValue) +
                   ") together may delay by at most " + std::to_string(limit) + " ms, so " + quoted(name) +
                   " takes at most " + std::to_string(std::max(0LL, limit - *otherValue)) + ", not " +
                   quoted(value);
    }
    return {};
}

} // namespace host
