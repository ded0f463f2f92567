// Who the context-command component is to the host.
#pragma once

#include "runtime/dispatchable.h"

inline constexpr const char *QUASTEL_COMPONENT_NAME = "File System Playlist Context Menu Component";

// {48063DEE-B643-46CB-9BFE-D20FF18A1364}
inline constexpr GUID QUASTEL_COMPONENT_GUID = {
    0x48063DEE, 0xB643, 0x46CB, {0x9B, 0xFE, 0xD2, 0x0F, 0xF1, 0x8A, 0x13, 0x64}};

// The name of the one service factory.
inline constexpr const char *QUASTEL_SERVICE_NAME = "Context menu entry";
