// Feeds an arbitrary byte stream to the console, ticking between bytes as the input says, and
// reads the panel: every code, argument and effect must stay inside the cells and glyph tables.
#include <cstddef>
#include <cstdint>

#include "klavex/display/console/superscan_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SuperscanConsole console;
    if (size == 0)
        return 0;
    // The first byte sets the custom message's length taken from the input's end.
    size_t messageLength = data[0] % 32;
    if (messageLength > size - 1)
        messageLength = size - 1;
    console.setCustomMessage(
        std::string_view(reinterpret_cast<const char *>(data + size - messageLength), messageLength));
    size_t end = size - messageLength;
    LedPanel panel;
    for (size_t i = 1; i < end; i++) {
        console.feedByte(data[i]);
        // Zero to three ticks after each byte, derived from the input, so that codes meet both
        // a full queue and running effects.
        int ticks = (data[i] * 7 + static_cast<int>(i)) % 4;
        for (int t = 0; t < ticks; t++)
            console.tick();
    }
    for (int t = 0; t < 200 && console.isBusy(); t++)
        console.tick();
    console.readPanel(panel); // the lit test reads every visible cell under every effect
    return 0;
}
