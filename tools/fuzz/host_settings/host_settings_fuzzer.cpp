// Feeds arbitrary text to the settings-file parser, and arbitrary names and values to the
// writer: whatever the parser accepts and whatever the store writes must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/store/settings_store.h"

namespace {

using host::SettingsStore;

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "host_settings_fuzzer: %s\n", what);
        std::abort();
    }
}

// Writes the values and reads them back: the store's own file must never count as damaged.
void checkRoundTrip(const SettingsStore::Values &settings,
                    const SettingsStore::Values &privateConfiguration) {
    std::string text = SettingsStore::format(settings, privateConfiguration);
    SettingsStore::Values readSettings, readPrivate;
    int badLine = -1;
    require(SettingsStore::parse(text, readSettings, readPrivate, badLine),
            "the store's own text is damaged");
    require(badLine == 0, "a good text names a bad line");
    require(readSettings == settings, "settings changed on the way through the file");
    require(readPrivate == privateConfiguration, "private configuration changed on the way through the file");
    require(SettingsStore::format(readSettings, readPrivate) == text, "the text is not stable");
}

// Names and values from raw bytes: 0x00 ends a text, and a name's first byte (before masking)
// picks the section. Empty names are refused before they reach the store.
void valuesFromBytes(const uint8_t *data, size_t size, SettingsStore::Values &settings,
                     SettingsStore::Values &privateConfiguration) {
    settings.clear();
    privateConfiguration.clear();
    std::string texts[2];
    int which = 0;
    bool privateSection = false;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != 0) {
            if (which == 0 && texts[0].empty())
                privateSection = (data[i] & 1) != 0;
            texts[which] += static_cast<char>(data[i]);
            continue;
        }
        if (which == 1) {
            if (!texts[0].empty())
                (privateSection ? privateConfiguration : settings)[texts[0]] = texts[1];
            texts[0].clear();
            texts[1].clear();
        }
        which = 1 - which;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    SettingsStore::Values settings, privateConfiguration;
    int badLine = -1;
    if (SettingsStore::parse(text, settings, privateConfiguration, badLine)) {
        require(badLine == 0, "an accepted text names a bad line");
        for (const auto *values : {&settings, &privateConfiguration})
            for (const auto &entry : *values)
                require(!entry.first.empty(), "an accepted text gave an empty name");
        checkRoundTrip(settings, privateConfiguration);
    } else {
        require(badLine >= 1, "a damaged text names no bad line");
    }

    valuesFromBytes(data, size, settings, privateConfiguration);
    checkRoundTrip(settings, privateConfiguration);
    return 0;
}
