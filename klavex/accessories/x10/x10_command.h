// X-10 command words: house code bits 12..15, unit bits and the on/off bit in one 16-bit word.
#pragma once

#include <cstdint>
#include <optional>

// The word that switches a unit of a house on or off; nothing when the house letter (upper or
// lower case) is not A..P or the unit not 1..16.
std::optional<uint16_t> x10CommandWord(char houseLetter, int unit, bool on);
