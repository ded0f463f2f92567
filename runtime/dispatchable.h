// The boundary object between the host and a component, and the value forms that cross it.
#pragma once

#include <cstdint>
#include <cstring>

// A 16-byte GUID in the Windows field layout, little-endian.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

inline bool operator==(const GUID &a, const GUID &b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID &a, const GUID &b) {
    return !(a == b);
}

// The all-zero GUID: "none".
inline constexpr GUID INVALID_GUID = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Four-character code with the first letter in the most significant byte used.
constexpr int32_t fourcc(const char *text) {
    uint32_t value = 0;
    for (int i = 0; text[i] != 0 && i < 4; i++)
        value = (value << 8) | static_cast<uint8_t>(text[i]);
    return static_cast<int32_t>(value);
}

// Every object that crosses the boundary. dispatch is the first virtual operation (slot 0):
// arguments[i] points to the value of argument i; result points to storage for the result.
// The return value is 1 when the message is known, 0 when it is not.
class Dispatchable {
  public:
    virtual int dispatch(int message, void *result, void **arguments, int argumentCount) = 0;

  protected:
    ~Dispatchable() = default;
};
