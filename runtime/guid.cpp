// GUID text forms.
#include "runtime/guid.h"

#include "runtime/host_codes.h"
#include "runtime/std.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

char *guidToString(const GUID &guid, char *buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return buffer;
    std::snprintf(buffer, static_cast<size_t>(size), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return buffer;
}

String guidToString(const GUID &guid) {
    // 38 characters of text plus the terminator; a smaller array would make snprintf cut the
    // closing brace.
    char text[39];
    return String(guidToString(guid, text, sizeof text));
}

GUID nameToGuid(const char *text) {
    if (text == nullptr)
        return INVALID_GUID;
    if (strcasecmp(text, "@all@") == 0)
        return ALL_GUID;
    // Skips five of the six matched characters, so the text now starts at the brace that the
    // pattern below expects.
    if (strncasecmp(text, "guid:{", 6) == 0)
        text += 5;

    struct NamedGuid {
        const char *name;
        GUID guid;
    };
    static const NamedGuid named[] = {
        {"guid:qob", QOB_GUID},
        {"guid:pl", PLAYLIST_GUID},
        {"guid:playlist", PLAYLIST_GUID},
        {"guid:ml", MUSICLIBRARY_GUID},
        {"guid:musiclibrary", MUSICLIBRARY_GUID},
        {"guid:library", MUSICLIBRARY_GUID},
        {"guid:default", ALL_GUID},
    };
    // The whole text must match, ignoring case: "GUID:PL" finds the playlist entry, "guid:pl2"
    // does not.
    for (const NamedGuid &entry : named)
        if (strcasecmp(text, entry.name) == 0)
            return entry.guid;

    if (std::strchr(text, '{') == nullptr || std::strchr(text, '}') == nullptr)
        return INVALID_GUID;
    // Fields the pattern cannot read stay 0.
    unsigned fields[11] = {0};
    // Reading stops at the first mismatch: "{0000000A}" sets Data1 to 10 and leaves the rest 0. A
    // blank in the pattern accepts any amount of white space, even none. The width of two splits
    // "FF7B" into 0xFF and 0x7B.
    std::sscanf(text, " { %08x - %04x - %04x - %02x%02x - %02x%02x%02x%02x%02x%02x } ", &fields[0],
                &fields[1], &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7],
                &fields[8], &fields[9], &fields[10]);
    GUID guid;
    guid.Data1 = fields[0];
    guid.Data2 = static_cast<uint16_t>(fields[1]);
    guid.Data3 = static_cast<uint16_t>(fields[2]);
    // The first three fields went to Data1 to Data3, so fields 3 to 10 fill the eight bytes in
    // text order.
    for (int i = 0; i < 8; i++)
        guid.Data4[i] = static_cast<uint8_t>(fields[3 + i]);
    return guid;
}
