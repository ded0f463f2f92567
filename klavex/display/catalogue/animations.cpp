// The animations: custom glyph sets played by small motion scripts.
#include <functional>

#include "klavex/display/catalogue/catalogue_tables.h"
#include "klavex/display/catalogue/message_catalogue.h"
#include "klavex/display/composer/led_notes.h"
#include "klavex/display/composer/led_output.h"
#include "klavex/display/console/display_codes.h"

using namespace SuperscanCode;

namespace {

// Whole seconds serve as a coin toss between two variants of an animation; the test against 0 also
// holds for negative odd values, where % gives -1.
bool odd(std::int64_t seconds) {
    return seconds % 2 != 0;
}

// The named glyph set when it has at least count glyphs, else null (the animation then refuses).
// The tables never change once read: each animation looks its set up once and keeps the pointer,
// since a pick may try an animation a hundred times a frame.
const std::vector<GlyphBytes> *glyphSet(const char *name, std::size_t count) {
    // An unknown name yields the shared empty set, whose size 0 fails the count. As the callers
    // keep the result in a static, a null answer lasts as long as the process.
    const auto &glyphs = catalogueTables().glyphs(name);
    return glyphs.size() >= count ? &glyphs : nullptr;
}

// Defines glyphs 0..count-1 of the set; after(n) runs once n glyphs are defined.
void defineSet(LedOutput &out, const std::vector<GlyphBytes> &glyphs, std::size_t count,
               const std::function<void(int)> &after = {}) {
    // There is no check against glyphs.size() here: callers pass the count they asked glyphSet
    // for. Glyph n is later drawn with byte 0x80 + n. What after sends goes out between two
    // definitions, so text can be shown while the set is still loading.
    for (std::size_t i = 0; i < count; ++i) {
        out.defineGlyph(static_cast<int>(i), glyphs[i]);
        if (after)
            after(static_cast<int>(i + 1));
    }
}

void putAt(LedOutput &out, int position, uint8_t byte) {
    out.putCursor(position);
    out.put(byte);
}

// A pair of glyphs repeated from the right edge, a wait after every pair (Zigzag, Wave).
bool pairStream(MessageContext &c, bool forced, MessageId id, const std::vector<GlyphBytes> *glyphs) {
    // The set, the song's progress and its activity are tested before passInterval, and forced
    // lifts none of these limits; it is only handed on to passInterval.
    if (glyphs == nullptr || c.song.progress > 85)
        return false;
    if (c.song.activity < (id == MessageId::Zigzag ? 500 : 400))
        return false;
    if (!passInterval(c, id, id == MessageId::Zigzag ? 100 : 90, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 2);
    int gap = odd(c.now) ? 4 : 3;
    c.out.putCursor(PANEL_POSITIONS);
    for (int i = 0; i < 130; ++i) {
        c.out.put(0x80);
        c.out.put(0x81, 1, gap);
    }
    c.out.scrollOut();
    return true;
}

} // namespace

namespace animations {

bool arcade(MessageContext &c, bool forced) {
    const CatalogueTables &tables = catalogueTables();
    static const auto *const glyphs = glyphSet("arcade", 19);
    // The replay below starts at step 8 and counts on the script's fixed layout, so a script that
    // lost a malformed line makes the animation refuse instead of playing out of step.
    if (glyphs == nullptr || tables.arcadeScript.size() != 20)
        return false;
    if (c.song.progress > 75 || c.song.activity < 400)
        return false;
    if (!passInterval(c, MessageId::Arcade, 480, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 19, [&](int defined) {
        if (defined == 1)
            c.out.showAtOnce("Remember the '80s?");
        else if (defined == 9)
            c.out.showAtOnce("And this popular");
        else if (defined == 13)
            c.out.showAtOnce("video arcade game?");
    });
    c.out.put(ROLL_UP, 7);
    c.out.putCursor(0);
    c.out.put(0x91, 17);
    c.out.put(BLINK_TOGGLE);
    c.out.put(0x92);
    c.out.put(BLINK_TOGGLE);
    c.out.put(ROLL_DOWN, 7);
    // A step draws three neighbouring cells. When shifted, cells past position 17 get byte 0
    // instead: at position 16 the third byte goes, at 17 the second as well, and the step still
    // sends as many bytes.
    auto playStep = [&](const ArcadeStep &step, int shift) {
        int position = step.position + shift;
        c.out.putCursor(position);
        c.out.put(step.bytes[0]);
        c.out.put(shift > 0 && position > 16 ? 0 : step.bytes[1]);
        c.out.put(shift > 0 && position > 15 ? 0 : step.bytes[2]);
    };
    for (const ArcadeStep &step : tables.arcadeScript)
        playStep(step, 0);
    // Steps 8 to 19 are replayed eight times, each round two positions further right, with shifts
    // from 2 to 16.
    for (int shift = 2; shift <= 16; shift += 2)
        for (std::size_t s = 8; s < tables.arcadeScript.size(); ++s)
            playStep(tables.arcadeScript[s], shift);
    // Derived from the frame rate, so that the last picture stands for two seconds at any rate.
    c.out.wait(static_cast<int>(2 * c.out.framesPerSecond()));
    return true;
}

bool moonLanding(MessageContext &c, bool forced) {
    const CatalogueTables &tables = catalogueTables();
    static const auto *const glyphs = glyphSet("moonlanding", 19);
    const auto &lines = tables.moonLandingLines;
    if (glyphs == nullptr || lines.size() < 5)
        return false;
    if (c.song.activity < 200 || c.song.progress > 75)
        return false;
    if (!passInterval(c, MessageId::MoonLanding, 480, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 19, [&](int defined) {
        switch (defined) {
        case 1:
            c.out.showAtOnce(lines[0]);
            break;
        case 4:
        case 7:
        case 10:
            c.out.wait(25);
            c.out.showAtOnce(lines[(defined - 1) / 3]);
            break;
        case 13:
            c.out.wait(60);
            c.out.showAtOnce(lines[4]);
            break;
        case 16:
            c.out.wait(60);
            c.out.showAtOnce("July 20, 1969");
            break;
        default:
            break;
        }
    });
    c.out.wait(70);
    c.out.putCursor(0, true);
    // Cycles through the seven glyphs 0x82 to 0x88, starting at 0x84: position 4 gets 0x88 and
    // position 5 wraps round to 0x82.
    for (int j = 0; j < PANEL_POSITIONS; ++j)
        c.out.put(static_cast<uint8_t>(0x82 + (j + 2) % 7));
    // Hidden first, so that the pair drawn at positions 7 and 8 appears through the slow
    // ROLL_DOWN, seven steps with a wait of 35 after each, instead of all at once.
    c.out.put(ROLL_HIDE);
    c.out.putCursor(7);
    c.out.put(0x80);
    c.out.put(0x81);
    c.out.put(ROLL_DOWN, 7, 35);
    c.out.wait(100);
    putAt(c.out, 9, 0x8E);
    c.out.wait(60);
    for (int i = 0; i < 4; ++i) {
        c.out.wait(20);
        putAt(c.out, 9, 0x8F);
        c.out.wait(20);
        putAt(c.out, 9, 0x8E);
    }
    c.out.wait(90);
    for (uint8_t glyph = 0x90; glyph <= 0x92; ++glyph) {
        putAt(c.out, 9, glyph);
        c.out.wait(8);
    }
    putAt(c.out, 9, 0x8E);
    // Five glyphs, 0x89 to 0x8D, play backwards at position 10: n = 140 gives 0x89, 139 gives
    // 0x8D, 138 gives 0x8C. As 140 is a multiple of 5, that makes 28 full rounds.
    for (int n = 140; n >= 1; --n) {
        putAt(c.out, 10, static_cast<uint8_t>(0x89 + n % 5));
        c.out.wait(2);
    }
    c.out.clearFast();
    return true;
}

bool zigzag(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("zigzag", 2);
    return pairStream(c, forced, MessageId::Zigzag, glyphs);
}

bool wave(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("wave", 2);
    return pairStream(c, forced, MessageId::Wave, glyphs);
}

bool pendulums(MessageContext &c, bool forced) {
    const CatalogueTables &tables = catalogueTables();
    static const auto *const pictures = glyphSet("pendulum", 8);
    // The 14 steps are indexed directly below, and the parser admits only picture numbers 0 to 7,
    // which is why a set of 8 pictures is enough.
    if (pictures == nullptr || tables.pendulumScript.size() != 14)
        return false;
    if (c.song.progress > 85 || c.song.activity < 200)
        return false;
    if (!passInterval(c, MessageId::Pendulums, 90, forced))
        return false;
    c.out.clearFast();
    c.out.put(ROLL_HIDE);
    c.out.defineGlyph(0, (*pictures)[0]);
    c.out.putCursor(0);
    // The 18 cells are written just once; after that only the definition of glyph 0 changes, which
    // moves all the copies together without sending the cells again.
    c.out.put(0x80, 18);
    for (int pass = 0; pass < 8; ++pass) {
        for (int step = 0; step < 14; ++step) {
            c.out.defineGlyph(0, (*pictures)[tables.pendulumScript[step]]);
            // The hidden row rolls in one step at a time over the first seven pictures and out
            // again over the last seven, so the swing goes on during both moves.
            if (pass == 0 && step < 7)
                c.out.put(ROLL_UP);
            if (pass == 7 && step >= 7)
                c.out.put(ROLL_DOWN);
        }
    }
    return true;
}

bool heartbeat(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("heartbeat", 4);
    if (glyphs == nullptr || c.song.progress > 85 || !(c.song.march || c.song.activity > 400))
        return false;
    if (!passInterval(c, MessageId::Heartbeat, 120, forced))
        return false;
    c.out.showAtOnce("MY HEART IS");
    defineSet(c.out, *glyphs, 4, [&](int defined) {
        if (defined == 2)
            c.out.showAtOnce("P O U N D I N G !");
    });
    c.out.scrollIn("  ", 3);
    for (int i = 0; i < 60; ++i)
        for (uint8_t glyph = 0x80; glyph <= 0x82; ++glyph)
            c.out.put(glyph, 1, 3);
    if (c.now % 5 == 0)
        c.out.put(0x83, 40, 3);
    c.out.scrollOut();
    return true;
}

bool ball(MessageContext &c, bool forced) {
    const CatalogueTables &tables = catalogueTables();
    static const auto *const glyphs = glyphSet("ball", 1);
    if (glyphs == nullptr || tables.bounceScript.empty())
        return false;
    if (c.song.progress > 85 || c.song.activity < 400)
        return false;
    if (!passInterval(c, MessageId::Ball, 90, forced))
        return false;
    if (odd(c.now)) {
        c.out.showAtOnce("HAVING A BALL YET?");
        c.out.wait(60);
        c.out.showAtOnce("NOW YOU ARE!!!");
        c.out.wait(40);
    }
    c.out.clearFast();
    c.out.defineGlyph(0, (*glyphs)[0]);
    c.out.putCursor(18);
    // The script is sent byte by byte as it was parsed, with motion codes, characters and zero
    // bytes for waits mixed. Nothing is reset between the 12 rounds, so the end of the script has
    // to fit its start.
    for (int bounce = 0; bounce < 12; ++bounce)
        for (uint8_t byte : tables.bounceScript)
            c.out.put(byte);
    c.out.scrollOut();
    return true;
}

bool bubbles(MessageContext &c, bool forced) {
    const CatalogueTables &tables = catalogueTables();
    static const auto *const glyphs = glyphSet("bubbles", 8);
    if (glyphs == nullptr || tables.bandleaderLines.size() < 2 || c.song.activity < 500)
        return false;
    if (!passInterval(c, MessageId::Bubbles, 60, forced))
        return false;
    if (odd(c.now)) {
        c.out.showAtOnce("HEY, LOOK!");
        c.out.wait(static_cast<int>(0.6 * c.out.framesPerSecond()));
        c.out.put(WIPE_LEFTWARD, 24);
        defineSet(c.out, *glyphs, 8, [&](int defined) {
            if (defined == 1)
                c.out.putCentered(tables.bandleaderLines[0], true);
            else if (defined == 5)
                c.out.putCentered(tables.bandleaderLines[1], true);
        });
    } else {
        c.out.clearFast();
        defineSet(c.out, *glyphs, 8);
    }
    c.out.put(ROLL_HIDE);
    c.out.putCursor(18);
    for (int i = 0; i < 130; ++i) {
        c.out.put(static_cast<uint8_t>(0x80 + i % 8));
        // Seven roll steps at i = 20 to 26 bring the hidden row in, and seven at 123 to 129 take
        // it out. The roll byte plus a wait of 3 lasts as long as the plain wait of 4, so the
        // stream keeps its pace.
        if ((i >= 20 && i <= 26) || (i >= 123 && i <= 129)) {
            c.out.put(ROLL_UP);
            c.out.wait(3);
        } else {
            c.out.wait(4);
        }
    }
    return true;
}

bool hopper(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("hopper", 8);
    // Here forced also lifts the activity limit, but the progress limit of 70 still holds.
    if (glyphs == nullptr || (!forced && c.song.activity < 400) || c.song.progress > 70)
        return false;
    if (!passInterval(c, MessageId::Hopper, 90, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 8);
    c.out.put(ROLL_DOWN, 7);
    c.out.clearFast();
    // Each entry fills two neighbouring cells, and the blanks erase what the previous drawing
    // left: the creature begins in one cell, stands across both at 0x83 0x84 and ends in the
    // other.
    static constexpr uint8_t rightward[6][2] = {{0x80, ' '},  {0x81, ' '}, {0x82, ' '},
                                                {0x83, 0x84}, {' ', 0x85}, {' ', 0x86}};
    static constexpr uint8_t leftward[6][2] = {{' ', 0x87},  {' ', 0x86}, {' ', 0x85},
                                               {0x83, 0x84}, {0x82, ' '}, {0x81, ' '}};
    int position = c.out.randomInt(0, 16);
    int direction = 1;
    for (int hop = 0; hop < 24; ++hop) {
        // At either edge the creature turns back (a leftward hop may end just before position 0).
        int next;
        if (position <= 0)
            next = 1;
        else if (position >= 16)
            next = -1;
        else
            next = c.out.randomInt(0, 1) == 1 ? -1 : 1;
        // A hop ends in the cell where the next hop in the same direction begins, but a turn has
        // to shift position by one. After a rightward hop from 4, position is 5 and the creature
        // sits in cell 5; turning left makes position 4, whose leftward drawings begin in cell 5.
        // Without the shift it would jump a cell.
        if (next != direction)
            position += next;
        direction = next;
        const auto &drawings = direction > 0 ? rightward : leftward;
        for (const auto &drawing : drawings) {
            c.out.putCursor(position);
            c.out.put(drawing[0]);
            c.out.put(drawing[1]);
        }
        position += direction;
    }
    c.out.clearFast();
    return true;
}

bool ripples(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("ripples", 5);
    if (glyphs == nullptr || c.song.progress > 85 || c.song.activity < 400)
        return false;
    if (!passInterval(c, MessageId::Ripples, 60, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 5);
    // Odd seconds play the glyphs from 0x80 up to 0x84, even ones from 0x84 down. A blank then
    // clears the cell before the next drop, which may fall on the same place.
    bool growing = odd(c.now);
    for (int drop = 0; drop < 16; ++drop) {
        int position = c.out.randomInt(0, 17);
        for (int k = 0; k < 5; ++k)
            putAt(c.out, position, static_cast<uint8_t>(growing ? 0x80 + k : 0x84 - k));
        putAt(c.out, position, ' ');
    }
    return true;
}

bool tree(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("tree", 6);
    if (glyphs == nullptr || c.song.progress > 85 || !(c.song.winter || c.song.activity < 400))
        return false;
    if (!passInterval(c, MessageId::Tree, 60, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 6);
    // Twelve of the 18 positions are filled, so at most 11 are taken when a draw is made, and the
    // redraw loop still has a free one to find.
    bool used[18] = {};
    for (int t = 0; t < 12; ++t) {
        // Drawn again while taken, so that every free position stays as likely as a draw makes it.
        int position = c.out.randomInt(0, 17);
        while (used[position])
            position = c.out.randomInt(0, 17);
        used[position] = true;
        c.out.put(ROLL_HIDE);
        putAt(c.out, position, 0x80);
        c.out.put(ROLL_UP, 7, 3);
        for (uint8_t glyph = 0x81; glyph <= 0x85; ++glyph)
            putAt(c.out, position, glyph);
        c.out.putCursor(position, true);
        c.out.put(0x85);
        c.out.wait(c.out.randomInt(3, 10));
    }
    c.out.wait(120);
    c.out.put(ROLL_DOWN, 7, 3);
    return true;
}

bool arrows(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("arrows", 2);
    if (glyphs == nullptr || c.song.progress > 85 || c.song.activity > 400)
        return false;
    if (!passInterval(c, MessageId::Arrows, 60, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 2);
    for (int i = 0; i < 16; ++i) {
        int position = c.out.randomInt(0, 16);
        c.out.put(ROLL_HIDE);
        c.out.putCursor(position);
        c.out.put(0x80);
        c.out.put(0x81);
        // Fourteen steps are twice the seven rows of a glyph: the first seven bring the hidden
        // arrow in, the other seven carry it out at the bottom.
        c.out.put(ROLL_DOWN, 14, c.out.randomInt(2, 4));
        // Blanks overwrite the pair, or it would come back when the next arrow rolls in at another
        // position.
        c.out.putCursor(position);
        c.out.putText("  ");
    }
    return true;
}

bool spinner(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("spinner", 2);
    if (glyphs == nullptr || c.song.activity < 600)
        return false;
    if (!passInterval(c, MessageId::Spinner, 60, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 2);
    c.out.put(WIPE_HIDE);
    // Nine pairs fill 18 cells while WIPE_HIDE keeps them out of sight; the 240 wipe steps that
    // follow bring them into view.
    for (int i = 0; i < 9; ++i) {
        c.out.put(0x80);
        c.out.put(0x81);
    }
    c.out.put(odd(c.now) ? WIPE_RIGHTWARD : WIPE_LEFTWARD, 240);
    c.out.put(ROLL_DOWN, 7, 2);
    return true;
}

bool chevrons(MessageContext &c, bool forced) {
    if (c.song.activity < 600)
        return false;
    if (!passInterval(c, MessageId::Chevrons, 60, forced))
        return false;
    c.out.clearFast();
    c.out.put(WIPE_HIDE);
    c.out.putCursor(18);
    uint8_t chevron = odd(c.now) ? '>' : '<';
    for (int i = 0; i < 200; ++i) {
        c.out.put(chevron);
        if (i >= 21)
            c.out.put(WIPE_RIGHTWARD);
        c.out.wait(2);
    }
    return true;
}

bool wonderfulDay(MessageContext &c, bool forced) {
    const CatalogueTables &tables = catalogueTables();
    static const auto *const glyphs = glyphSet("wonderfulday", 13);
    if (glyphs == nullptr || tables.flockScript.size() != 10)
        return false;
    if (c.song.progress > 85 || c.song.activity > 500)
        return false;
    if (!passInterval(c, MessageId::WonderfulDay, 60, forced))
        return false;
    c.out.dropInText("HOPE YOU'RE HAVING", 0);
    defineSet(c.out, *glyphs, 13, [&](int defined) {
        if (defined == 5)
            c.out.showAtOnce("A WONDERFUL DAY!");
    });
    c.out.clearFast();
    for (int i = 0; i < 16; ++i) {
        for (const FlockStep &step : tables.flockScript) {
            c.out.putCursor(i + step.offset);
            c.out.put(step.bytes[0]);
            c.out.put(step.bytes[1]);
        }
    }
    c.out.clearFast();
    return true;
}

bool knightRider(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("knightrider", 3);
    if (glyphs == nullptr || c.song.activity < 400)
        return false;
    if (!passInterval(c, MessageId::KnightRider, 90, forced))
        return false;
    constexpr uint8_t rightHalf = 0x80, leftHalf = 0x81, full = 0x82;
    c.out.showAtOnce("Wanna see my");
    c.out.defineGlyph(0, (*glyphs)[0]);
    c.out.wait(25);
    c.out.showAtOnce("KNIGHT RIDER");
    c.out.defineGlyph(1, (*glyphs)[1]);
    c.out.wait(30);
    c.out.showAtOnce("impression?");
    c.out.defineGlyph(2, (*glyphs)[2]);
    c.out.wait(50);
    c.out.put(ROLL_UP, 7, 1);
    c.out.clearFast();
    // The bar starts as four full cells, 0 to 3, and a half cell at 4, which is the state the
    // first pass at i = 5 expects.
    c.out.put(full, 4);
    c.out.put(leftHalf);
    for (int sweep = 0; sweep < 2; ++sweep) {
        // Each pass moves the bar one cell right in half steps. At i = 5 cell 4 becomes full, cell
        // 0 shrinks to its right half, cell 5 lights its left half and cell 0 goes dark, which
        // leaves cells 1 to 4 full and 5 half lit.
        for (int i = 5; i <= 17; ++i) {
            putAt(c.out, i - 1, full);
            putAt(c.out, i - 5, rightHalf);
            putAt(c.out, i, leftHalf);
            putAt(c.out, i - 5, ' ');
        }
        // The way back grows the bar on the left and cuts it on the right. It ends with cells 1 to
        // 5 full, so the second sweep can begin at i = 5 again.
        for (int n = 17; n >= 6; --n) {
            putAt(c.out, n - 5, rightHalf);
            putAt(c.out, n, leftHalf);
            putAt(c.out, n - 5, full);
            putAt(c.out, n, ' ');
        }
    }
    c.out.clearFast();
    return true;
}

bool noteStream(MessageContext &c, bool forced) {
    if (c.song.progress > 85)
        return false;
    if (!passInterval(c, MessageId::NoteStream, 60, forced))
        return false;
    c.out.clearFast();
    defineNoteGlyphs(c.out, "");
    c.out.put(CLEAR_KEEP_FAST);
    c.out.put(FAST_ON);
    c.out.putCursor(18);
    std::size_t start = c.out.size();
    // The further the song has gone, the shorter the stream: 500 at progress 0, 250 at 50 and 75
    // at the limit of 85.
    int frames = 500 - 5 * c.song.progress;
    // Counted from start, so clearing and glyph definitions do not use up the length. The full()
    // test ends the loop when the output can take no more, as size() might then stop growing.
    while (static_cast<int>(c.out.size() - start) < frames && !c.out.full())
        putRandomNote(c.out);
    c.out.scrollOut();
    return true;
}

bool train(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("train", 8);
    if (glyphs == nullptr)
        return false;
    if (!passInterval(c, MessageId::Train, 240, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 8, [&](int defined) {
        if (defined == 2)
            c.out.showAtOnce("ALL ABOARD!");
        else if (defined == 6)
            c.out.showAtOnce("LET'S GO!");
    });
    c.out.put(CLEAR_KEEP_FAST);
    c.out.put(FAST_ON);
    c.out.wait(20);
    c.out.putCursor(18);
    auto car = [&](uint8_t glyph) { c.out.put(glyph, 1, 4); };
    car(0x80);
    car(0x81);
    car(0x82);
    // With three glyphs for the front, 12 coaches of three and two for the end, 41 glyphs pass;
    // the 30 blanks after them push the last ones off the panel.
    for (int coach = 0; coach < 12; ++coach) {
        car(0x83);
        car(0x84);
        car(0x85);
    }
    car(0x86);
    car(0x87);
    c.out.put(' ', 30, 4);
    return true;
}

bool swirl(MessageContext &c, bool forced) {
    static const auto *const glyphs = glyphSet("swirl", 8);
    if (glyphs == nullptr || c.song.progress > 75)
        return false;
    if (!passInterval(c, MessageId::Swirl, 240, forced))
        return false;
    c.out.clearFast();
    defineSet(c.out, *glyphs, 8);
    c.out.put(CLEAR_KEEP_FAST);
    c.out.put(FAST_ON);
    c.out.wait(20);
    c.out.putCursor(18);
    // The eight glyphs repeat in order up to i = 99, which is 0x83; the stream is then cleared at
    // once instead of being scrolled out.
    for (int i = 0; i < 100; ++i)
        c.out.put(static_cast<uint8_t>(0x80 + i % 8), 1, 4);
    c.out.put(CLEAR_KEEP_FAST);
    c.out.put(FAST_ON);
    c.out.wait(30);
    return true;
}

} // namespace animations
