// The component's three windows as the host knows them: name, GUID and toolbar pictures.
#pragma once

#include "klavex/playback/component/identity.h"

struct ComponentWindow {
    const char *name;
    GUID guid;
    int iconImage;  // the toolbar picture (also shown while active)
    int hoverImage; // the same with a glow, while the pointer is over the icon
};

inline constexpr ComponentWindow CONTROL_WINDOW = {"Pianocorder Control", KLAVEX_COMPONENT_GUID, 156, 157};
inline constexpr ComponentWindow PIANO_ROLL_WINDOW = {
    "Piano Roll View",
    {0x184C9AA2, 0xCBF3, 0x4613, {0xB2, 0xAF, 0xC5, 0x9B, 0x28, 0xD0, 0x35, 0x0C}},
    158,
    159};
inline constexpr ComponentWindow SUPERSCAN_WINDOW = {
    "Superscan Display Console",
    {0x6529A0D1, 0x45F3, 0x4B12, {0xB9, 0xC6, 0x6E, 0x2A, 0x42, 0xE3, 0x22, 0x41}},
    160,
    161};
