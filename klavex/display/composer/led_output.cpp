// Display queue and output building blocks of the LED composer.
#include "klavex/display/composer/led_output.h"

#include "klavex/display/console/display_codes.h"

using namespace SuperscanCode;

namespace {

// Turns text, cursor moves and effects into bytes on one queue, from which take() hands out one at
// a time. The methods here add bytes through put(), which holds the limits on the queue, and the
// larger effects are built from the smaller ones. Because a byte lasts one frame, the length of a
// sequence is also its duration, and waiting means queueing zeros.
constexpr char hexDigits[] = "0123456789ABCDEF";
// SET_CURSOR arguments for positions 0-18 on layer A and on layer B.
constexpr char layerACursor[] = "0123456789ABCDEFGHI";
constexpr char layerBCursor[] = "JKLMNOPQRSTUVWXYZ[]";

int centredStart(std::size_t length) {
    // An odd space left over goes to the left: 13 characters start at 3 and leave 2 free on the
    // right. Longer text starts at 0.
    return length < PANEL_POSITIONS ? static_cast<int>((PANEL_POSITIONS + 1 - length) / 2) : 0;
}

} // namespace

LedOutput::LedOutput(LedRandom &random) : random(random) {
    setDataRate(DEFAULT_DATA_RATE);
}

void LedOutput::setDataRate(int bitsPerSecond) {
    // Keeps the previous rate, and keeps zero out of the division below.
    if (bitsPerSecond <= 0)
        return;
    // A frame is 128 bits, so 3840 bits per second give 30 frames per second.
    fps = bitsPerSecond / 128.0;
    frameMs = 1000.0 / fps;
}

uint8_t LedOutput::take() {
    // An empty queue yields the same byte that wait() queues.
    if (queue.empty())
        return 0;
    uint8_t byte = queue.front();
    queue.pop_front();
    return byte;
}

void LedOutput::put(uint8_t byte, int count, int gap) {
    // Fullness is asked once per call. A run that has begun is cut only at QUEUE_HARD_LIMIT,
    // possibly between a byte and its gap.
    if (full())
        return;
    for (int i = 0; i < count && queue.size() < QUEUE_HARD_LIMIT; ++i) {
        queue.push_back(byte);
        for (int k = 0; k < gap && queue.size() < QUEUE_HARD_LIMIT; ++k)
            queue.push_back(0);
    }
}

void LedOutput::wait(int frames) {
    // Callers may pass a difference that has gone negative; it adds nothing.
    if (frames > 0)
        put(0, frames);
}

void LedOutput::clearFast() {
    put(CLEAR);
    put(FAST_ON);
}

void LedOutput::putText(std::string_view text, int gap) {
    for (char c : text)
        put(static_cast<uint8_t>(c), 1, gap);
}

void LedOutput::putCursor(int position, bool layerB) {
    // Position 18, just past the last one, is allowed because scrollIn starts there. Others out of
    // range leave the cursor where it was.
    if (position < 0 || position > PANEL_POSITIONS)
        return;
    put(SET_CURSOR);
    put(static_cast<uint8_t>(layerB ? layerBCursor[position] : layerACursor[position]));
}

void LedOutput::putCentered(std::string_view text, bool layerB) {
    putCursor(centredStart(text.size()), layerB);
    putText(text);
}

void LedOutput::showAtOnce(std::string_view text, bool layerB) {
    clearFast();
    // Hiding lasts until EFFECTS_OFF, so the text appears whole. The sequence costs six bytes
    // besides the text.
    put(ROLL_HIDE);
    putCentered(text, layerB);
    put(EFFECTS_OFF);
}

void LedOutput::scrollIn(std::string_view text, int gap) {
    putCursor(PANEL_POSITIONS);
    putText(text, gap);
}

void LedOutput::scrollOut() {
    putText("                             ", 3);
}

void LedOutput::defineGlyph(int index, const GlyphBytes &columns) {
    put(DEFINE_GLYPH);
    put(static_cast<uint8_t>(index));
    for (uint8_t column : columns) {
        // Each column goes out as two hex characters, 0x35 as '3' and '5', so six columns make a
        // definition of 14 bytes.
        put(static_cast<uint8_t>(hexDigits[column >> 4]));
        put(static_cast<uint8_t>(hexDigits[column & 0x0F]));
    }
}

void LedOutput::bounceOut() {
    for (int pass = 0; pass < 12; ++pass) {
        put(' ');
        wait(4);
        put(' ');
        wait(3);
        put(pass % 2 == 1 ? ROLL_DOWN : ROLL_UP);
    }
}

void LedOutput::randomTransition(int delay) {
    int r = randomInt(0, 5);
    if (r == 0) {
        bounceOut();
    } else if (r == 5) {
        scrollOut();
    } else {
        // Only wipes and rolls use the delay; bounceOut and scrollOut begin at once.
        int gap = randomInt(2, 4);
        wait(delay);
        switch (r) {
        case 1:
            put(WIPE_LEFTWARD, 6, gap);
            break;
        case 2:
            put(WIPE_RIGHTWARD, 6, gap);
            break;
        case 3:
            put(ROLL_UP, 7, gap);
            break;
        default:
            put(ROLL_DOWN, 7, gap);
            break;
        }
    }
}

void LedOutput::dropInText(std::string_view text, int holdSeconds) {
    int start = centredStart(text.size());
    clearFast();
    for (std::size_t i = 0; i < text.size(); ++i) {
        int position = start + static_cast<int>(i);
        put(ROLL_HIDE);
        putCursor(position);
        put(static_cast<uint8_t>(text[i]));
        put(i % 2 == 1 ? ROLL_UP : ROLL_DOWN, 7);
        // The character is repeated on layer B before the next one starts with ROLL_HIDE.
        putCursor(position, true);
        put(static_cast<uint8_t>(text[i]));
    }
    // Without a hold the text is cleared right after its last character.
    if (holdSeconds > 0) {
        wait(static_cast<int>(holdSeconds * fps));
        for (std::size_t i = 0; i < text.size(); ++i) {
            int position = start + static_cast<int>(i);
            put(EFFECTS_OFF);
            putCursor(position);
            put(static_cast<uint8_t>(text[i]));
            put(i % 2 == 1 ? ROLL_UP : ROLL_DOWN, 7);
            putCursor(position, true);
            put(' ');
        }
    }
    clearFast();
}

void LedOutput::slotMachine(std::string_view text, int spins) {
    int start = centredStart(text.size());
    clearFast();
    for (std::size_t i = 0; i < text.size(); ++i) {
        int position = start + static_cast<int>(i);
        for (int k = 0; k < spins; ++k) {
            // Writing moves the cursor on, so it is set back before each random character and
            // before the final one.
            putCursor(position);
            put(static_cast<uint8_t>(randomInt(48, 122)));
        }
        putCursor(position);
        put(static_cast<uint8_t>(text[i]));
    }
}
