// Where the piano roll view draws: 82 columns (the two pedals and the 80 keys) of 140 rows, a band
// across the middle and a row of key ticks on the centre line.
#pragma once

#include <array>

#include "klavex/playback/readers/pianocorder_frame.h"
#include "platform/window/geometry.h"

struct RollGeometry {
    static constexpr int ROWS = 140;
    static constexpr int COLUMNS = 82;

    // Right and bottom edges lie outside each rectangle.
    std::array<std::array<platform::Rect, COLUMNS>, ROWS> cell{}; // [row][column]
    std::array<platform::Rect, COLUMNS> keyTick{};
    platform::Rect band;
};

// The rectangles for a back surface of width x height: column pitch width / 83, bars three
// quarters of a pitch wide, rows height / 140 high.
RollGeometry rollGeometry(int width, int height);

// The frame bit a column shows: the soft and sustain pedals, the 40 bass keys (bits 16-55) and the
// 40 treble keys (bits 72-111), lowest first.
int rollColumnBit(int column);
