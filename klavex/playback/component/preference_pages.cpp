// The component's preference pages and file types.
#include "klavex/playback/component/preference_pages.h"

#include "klavex/playback/component/identity.h"
#include "runtime/hostapi.h"

// The main page carries the component's GUID as its own, and each sub-page names that GUID as its
// parent; INVALID_GUID fills the side that does not apply. Changing the GUID on one side only
// would detach the sub-pages.
const PreferencePage preferencePages[preferencePageCount] = {
    {"vantor.preferences.pianocorder", "Pianocorder", KLAVEX_COMPONENT_GUID, INVALID_GUID},
    {"vantor.preferences.pianocorder.midisettings", "MIDI Settings", INVALID_GUID, KLAVEX_COMPONENT_GUID},
    {"vantor.preferences.pianocorder.mididevices", "MIDI Devices", INVALID_GUID, KLAVEX_COMPONENT_GUID},
    {"vantor.preferences.pianocorder.syncsettings", "Sync Settings", INVALID_GUID, KLAVEX_COMPONENT_GUID},
    {"vantor.preferences.pianocorder.superscansettings", "Superscan Settings", INVALID_GUID,
     KLAVEX_COMPONENT_GUID},
    {"vantor.preferences.pianocorder.x10settings", "X-10 Settings", INVALID_GUID, KLAVEX_COMPONENT_GUID},
    {"vantor.preferences.pianocorder.quickmove", "QuickMove Folders", INVALID_GUID, KLAVEX_COMPONENT_GUID},
};

// One entry can hold several patterns, separated by semicolons, under a shared description.
const FileType fileTypes[fileTypeCount] = {
    {"*.kar", "Karaoke MIDI files"},
    {"*.fil; *.esq; *.evt", "Yamaha ESEQ files"},
    {"*.pc", "Pianocorder files"},
};

void registerPreferencePages() {
    // Without a host interface nothing is registered, and the caller is not told.
    if (api == nullptr)
        return;
    // Table order matters here: the parent page is sent before the pages that refer to it.
    for (const PreferencePage &page : preferencePages)
        api->registerPrefsPage(page.id, page.title, page.pageGuid, page.parentGuid);
}

void registerFileTypes() {
    if (api == nullptr)
        return;
    for (const FileType &type : fileTypes)
        api->registerExtension(type.pattern, type.description, 0);
}
