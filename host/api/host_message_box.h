// The buttons of a message box asked for through the host (message 2300): each button is one bit,
// and the answer is the bit of the button pressed, so an OK-and-Cancel confirmation (3) answers
// 1 when the user goes ahead.
#pragma once

#include <cstdint>

namespace host {

namespace HostBoxButton {
enum : int32_t { ok = 1, cancel = 2, yes = 4, no = 8 };
}

// The platform's button set for the host's button bits (no bits: OK alone).
unsigned platformBoxFlags(int32_t buttons);
// The host's button bit for the platform's answer.
int32_t hostBoxAnswer(int platformAnswer);

} // namespace host
