// Text forms of the LED panel, for previews and test messages.
#include "klavex/display/console/led_panel.h"

// Both functions turn the LED matrix into characters through isLit(), column by column from the
// left; rowText() cuts a range that runs past column 107.
std::string LedPanel::rowText(int row, int firstColumn, int count, char litChar, char darkChar) const {
    std::string text;
    for (int column = firstColumn; column < firstColumn + count && column < COLUMNS; column++)
        text += isLit(row, column) ? litChar : darkChar;
    return text;
}

std::string LedPanel::toText(char litChar, char darkChar, char separator) const {
    std::string text;
    for (int row = 0; row < ROWS; row++) {
        for (int column = 0; column < COLUMNS; column++) {
            // The separator goes before columns 6, 12 and so on to 102; column 0 gets none.
            if (separator != 0 && column > 0 && column % 6 == 0)
                text += separator;
            text += isLit(row, column) ? litChar : darkChar;
        }
        text += '\n';
    }
    return text;
}
