// The Superscan display byte codes: the wire format of frame byte 1, read by the Superscan panel
// attached to the Pianocorder interface and by the on-screen console.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SuperscanCode {

// Character positions the panel shows; SET_CURSOR takes 0 to this (just beyond the right edge).
inline constexpr int PANEL_POSITIONS = 18;

// 0, 8, 17 and 26-31 do nothing; a zero byte is one frame of waiting.
inline constexpr uint8_t NOTHING = 0;
inline constexpr uint8_t FAST_ON = 1;              // fast flag on (shorter ticks while a backlog waits)
inline constexpr uint8_t CLEAR = 2;                // fast off, then as CLEAR_KEEP_FAST; ends the tick
inline constexpr uint8_t SHOW_CUSTOM_MESSAGE = 3;  // queues the stored custom message
inline constexpr uint8_t ROLL_DOWN = 4;            // layer A moves down: out of view, or in from above
inline constexpr uint8_t FAST_OFF = 5;             // fast flag off
inline constexpr uint8_t INVERSE_OFF = 6;          // normal display; ends the tick
inline constexpr uint8_t PUT_CUSTOM_GLYPH = 7;     // + glyph index: custom glyph at the cursor; ends the tick
inline constexpr uint8_t NEGATIVE_TOGGLE = 9;      // glyphs written later are inverted (or no longer)
inline constexpr uint8_t WIPE_RIGHTWARD = 10;      // columns wipe in (or out) from left to right
inline constexpr uint8_t DEFINE_GLYPH = 11;        // + glyph index + 12 hex digits: six column bytes
inline constexpr uint8_t PAUSE = 12;               // stops reading bytes for 80 ticks
inline constexpr uint8_t WIPE_LEFTWARD = 13;       // columns wipe in (or out) from right to left
inline constexpr uint8_t STEP_OFF = 14;            // rolls and wipes run all their steps from one code
inline constexpr uint8_t INVERSE_ON = 15;          // inverse display; ends the tick
inline constexpr uint8_t STEP_ON = 16;             // rolls and wipes move one step per code
inline constexpr uint8_t CLEAR_KEEP_FAST = 18;     // blanks the panel and resets effects; ends the tick
inline constexpr uint8_t WIPE_HIDE = 19;           // layer A hidden by the wipe mask; ends the tick
inline constexpr uint8_t ROLL_HIDE = 20;           // layer A rolled out of view; ends the tick
inline constexpr uint8_t ROLL_UP = 21;             // layer A moves up: out of view, or in from below
inline constexpr uint8_t EFFECTS_OFF = 22;         // wipe and roll back to plain view; ends the tick
inline constexpr uint8_t BLINK_TOGGLE = 23;        // glyphs written later blink (or no longer)
inline constexpr uint8_t SET_CURSOR = 24;          // + position character (see cursorPositionOf)
inline constexpr uint8_t SET_SPEED = 25;           // + speed character '1'-'9', 'A'-'Z'; no effect on screen
inline constexpr uint8_t FIRST_TEXT = 32;          // 32-127: builtin font character at the cursor
inline constexpr uint8_t FIRST_CUSTOM_GLYPH = 128; // 128-255: custom glyph (byte - 128) at the cursor

// Argument character of SET_CURSOR for a character position 0-18 on layer A or B.
// Layer A: "0"-"9", "A"-"I"; layer B: "J"-"Z", "[", "\".
constexpr char cursorCharacter(int position, bool layerB) {
    if (!layerB)
        return static_cast<char>(position < 10 ? '0' + position : 'A' + position - 10);
    if (position <= 16)
        return static_cast<char>('J' + position);
    return position == 17 ? '[' : '\\';
}

// Bytes a code occupies in the queue, its arguments included.
constexpr std::size_t codeLength(uint8_t code) {
    switch (code) {
    case PUT_CUSTOM_GLYPH:
    case SET_CURSOR:
    case SET_SPEED:
        return 2;
    case DEFINE_GLYPH:
        return 14;
    default:
        return 1;
    }
}

} // namespace SuperscanCode
