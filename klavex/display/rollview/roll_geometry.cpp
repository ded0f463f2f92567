/*
 * Computes the rectangles of the roll's columns, rows, band and key ticks, and maps a column to
 * its frame bit.
 */
#include "klavex/display/rollview/roll_geometry.h"

#include "klavex/display/renderer/pixel_format.h"

RollGeometry rollGeometry(int width, int height) {
    const double w = width, h = height;
    const double pitch = w / 83, barWidth = 0.75 * pitch, rowHeight = h / RollGeometry::ROWS;
    RollGeometry geometry;
    const int bandTop = nearestPixel(h / 2 - 3.5 * rowHeight);
    geometry.band = {0, bandTop, width - 1, nearestPixel(bandTop + 7 * rowHeight)};
    const int tickTop = nearestPixel(h / 2 - rowHeight / 2);
    const int tickBottom = nearestPixel(tickTop + rowHeight);
    // Half a pitch stays free at the left: at width 830 the pitch is 10, column 0 spans 5 to 13
    // and column 81 spans 815 to 823.
    double x = pitch / 2;
    for (int k = 0; k < RollGeometry::COLUMNS; k++, x += pitch) {
        const int left = nearestPixel(x), right = nearestPixel(x + barWidth);
        geometry.keyTick[k] = {left, tickTop, right, tickBottom};
        // A row's bottom and the next row's top round the same sum, so rows abut without gap or
        // overlap.
        double y = 0;
        for (int j = 0; j < RollGeometry::ROWS; j++, y += rowHeight)
            geometry.cell[j][k] = {left, nearestPixel(y), right, nearestPixel(y + rowHeight)};
    }
    return geometry;
}

int rollColumnBit(int column) {
    if (column < 2)
        return column;
    if (column < 42)
        return PianocorderFrame::LOWER_KEYS_FIRST_BIT + column - 2;
    // Column 41 is bit 55 and column 42 bit 72; bits 56 to 71 have no column.
    return PianocorderFrame::UPPER_KEYS_FIRST_BIT + column - 42;
}
