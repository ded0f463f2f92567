// The X-10 house, unit and command bit patterns.
#include "klavex/accessories/x10/x10_command.h"

#include <cctype>

namespace {

// Houses A..P.
const uint16_t HOUSE_BITS[16] = {0x6000, 0x7000, 0x4000, 0x5000, 0x8000, 0x9000, 0xA000, 0xB000,
                                 0xE000, 0xF000, 0xC000, 0xD000, 0x0000, 0x1000, 0x2000, 0x3000};

// Units 1..16.
const uint16_t UNIT_BITS[16] = {0x0000, 0x0010, 0x0008, 0x0018, 0x0040, 0x0050, 0x0048, 0x0058,
                                0x0400, 0x0410, 0x0408, 0x0418, 0x0440, 0x0450, 0x0448, 0x0458};

const uint16_t COMMAND_ON = 0x0000;
const uint16_t COMMAND_OFF = 0x0020;

} // namespace

std::optional<uint16_t> x10CommandWord(char houseLetter, int unit, bool on) {
    // The cast matters because toupper is undefined for negative char values. Characters below 'A'
    // give a negative index, which the range check rejects.
    int house = std::toupper(static_cast<unsigned char>(houseLetter)) - 'A';
    if (house < 0 || house > 15 || unit < 1 || unit > 16)
        return std::nullopt;
    // The parts occupy separate bits, so OR combines them without overlap. House 'b', unit 3, off
    // gives 0x7000 | 0x0008 | 0x0020 = 0x7028.
    return static_cast<uint16_t>(HOUSE_BITS[house] | UNIT_BITS[unit - 1] | (on ? COMMAND_ON : COMMAND_OFF));
}
