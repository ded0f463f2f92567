/*
 * Checks x10CommandWord first against a table of exact words and refusals, then over every pair of
 * house A to P and unit 1 to 16 to show that no two pairs clash.
 */
#include "klavex/accessories/x10/x10_command.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct WordCase {
    char house;
    int unit;
    bool on;
    int word; // -1: refused
};

// Lower case 'c' must give the same word as 'C'. The characters on either side of A to P, a zero
// character and units 0 and 17 must be refused.
TEST(X10CommandWord, CombinesHouseUnitAndCommandBits) {
    const WordCase cases[] = {
        {'C', 5, true, 0x4040},   {'A', 12, false, 0x6438}, {'A', 1, true, 0x6000},  {'M', 1, true, 0x0000},
        {'P', 16, false, 0x3478}, {'J', 9, true, 0xF400},   {'E', 2, false, 0x8030}, {'c', 5, true, 0x4040},
        {'@', 1, true, -1},       {'Q', 1, true, -1},       {'A', 0, true, -1},      {'A', 17, true, -1},
        {0, 1, true, -1},
    };
    for (const WordCase &c : cases) {
        std::optional<uint16_t> word = x10CommandWord(c.house, c.unit, c.on);
        if (c.word < 0)
            EXPECT_FALSE(word.has_value()) << c.house << c.unit;
        else
            EXPECT_EQ(word.value_or(0xFFFF), c.word) << c.house << c.unit;
    }
}

TEST(X10CommandWord, EveryHouseAndUnitHasItsOwnWord) {
    // The tables must be permutations: no two house/unit pairs may share a word.
    std::set<uint16_t> words;
    // A set drops duplicates, so one clash among the 16 x 16 insertions would leave 255.
    for (char house = 'A'; house <= 'P'; house++)
        for (int unit = 1; unit <= 16; unit++)
            words.insert(*x10CommandWord(house, unit, true));
    EXPECT_EQ(words.size(), 256u);
}

} // namespace
