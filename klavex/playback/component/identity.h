// Who the player component is to the host.
#pragma once

#include "runtime/dispatchable.h"

inline constexpr const char *KLAVEX_COMPONENT_NAME = "VANTOR Pianocorder Support";

// {C958D069-D5A1-41D0-9DD8-5143D26C4A65}: the component, its configuration item and its main
// preference page.
inline constexpr GUID KLAVEX_COMPONENT_GUID = {
    0xC958D069, 0xD5A1, 0x41D0, {0x9D, 0xD8, 0x51, 0x43, 0xD2, 0x6C, 0x4A, 0x65}};

// Layouts of the preference pages, relative to the host's data folder.
inline constexpr const char *PIANOCORDER_PREFS_XML = "zocs/xml/pianocorder/pianocorder-prefs.xml";
