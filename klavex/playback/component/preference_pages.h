// The component's preference pages and the file types it registers with the host.
#pragma once

#include "runtime/dispatchable.h"

struct PreferencePage {
    const char *id;
    const char *title;
    GUID pageGuid;
    GUID parentGuid;
};

struct FileType {
    const char *pattern;
    const char *description;
};

inline constexpr int preferencePageCount = 7;
inline constexpr int fileTypeCount = 3;

// In registration order: the main page first, then its six sub-pages.
extern const PreferencePage preferencePages[preferencePageCount];
extern const FileType fileTypes[fileTypeCount];

// Send the pages (host operation registerPrefsPage) and the file types (registerExtension).
void registerPreferencePages();
void registerFileTypes();
