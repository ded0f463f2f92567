// What the Superscan panel shows: a 7 x 108 matrix of LEDs, lit or dark. The console fills it
// from its cells; the renderer, the tests and the text preview all read the same matrix.
#pragma once

#include <bitset>
#include <string>

class LedPanel {
  public:
    static constexpr int ROWS = 7;
    static constexpr int COLUMNS = 108;

    bool isLit(int row, int column) const { return lit[row * COLUMNS + column]; }
    void setLit(int row, int column, bool on) { lit[row * COLUMNS + column] = on; }
    void clear() { lit.reset(); }
    int litCount() const { return static_cast<int>(lit.count()); }

    // Seven lines of 108 characters (lit, dark), each ended by a line feed; with a separator,
    // one more character after every sixth column but the last (character positions apart).
    std::string toText(char litChar = '#', char darkChar = '.', char separator = 0) const;
    // One row of the visible columns first..first+count-1, without line feed.
    std::string rowText(int row, int firstColumn = 0, int count = COLUMNS, char litChar = '#',
                        char darkChar = '.') const;

    bool operator==(const LedPanel &other) const { return lit == other.lit; }

  private:
    std::bitset<ROWS * COLUMNS> lit;
};
