// Lyric lines timed to the music, the fillers between them, and the praise after the last one.
#include <algorithm>
#include <string>

#include "klavex/display/composer/led_composer.h"
#include "klavex/display/composer/led_notes.h"
#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/led_text.h"
#include "platform/timer/clock.h"

using namespace SuperscanCode;

namespace {

// Fills spans of the music with display bytes, each of which takes one frame to send.
// composeLyricLine and fillGap turn milliseconds into a budget and a frame count, lay out their
// bytes, then compare the time queued with the budget and clear the queue on an overrun. Frames
// per character decide how a long line is shown; the length of the pause decides the filler.
// song.firstFillerDone carries over from gap to gap, so the note glyphs are loaded by the first
// long one only. praise works in proportions of its time and makes no such comparison.
constexpr const char *midSongFillers[] = {"TAKE A BREAK...", "ENJOY THE MUSIC!", "TAKE A BREATHER...",
                                          "THAT'S IT FOR NOW!", "DON'T GO AWAY..."};
constexpr const char *endOfLyricsFillers[] = {"ENJOY THE MUSIC!", "THAT'S ALL, FOLKS!", "(NO MORE WORDS!)",
                                              "SIT BACK & RELAX!!", "TIME TO DANCE!"};
constexpr const char *backToSingingFillers[] = {"IT'S TIME TO SING!", "HERE WE GO AGAIN!", "READY TO SING?",
                                                "NEXT VERSE!", "ONE MORE TIME!"};

// The share of a pause the display may use: 92% up to 5 s, else all but 720 ms; at least 1 ms.
int budgetOf(int ms) {
    // A pause of 10000 ms leaves 9280 ms, one of 1000 ms about 920.
    int budget = ms <= 5000 ? static_cast<int>(ms * 0.92) : ms - 720;
    // A pause of 0 or 1 ms truncates to 0 and is raised to 1.
    return budget == 0 ? 1 : budget;
}

// The character found here stays at the end of its page; the next page starts after it.
bool isPageBreak(char c) {
    return c == ' ' || c == '.' || c == ',' || c == '!' || c == '?' || c == ')' || c == '-';
}

} // namespace

double LedComposer::composeLyricLine(std::string_view lyric, int allowedMs) {
    std::string text = toLedText(lyric);
    // The queue may already hold bytes, so this line is measured from where it starts.
    const std::size_t start = out.size();
    auto queued = [&]() { return static_cast<int>(out.size() - start); };
    const int budget = budgetOf(allowedMs);
    const int frames = static_cast<int>(budget / out.msPerFrame());
    const int length = static_cast<int>(text.size());
    // Each character needs at least a frame, plus 5% in reserve: 20 characters are refused at 20
    // frames, since they ask for 21.
    if (length * 1.05 > frames)
        return 0;

    // An empty line also comes this way, which blanks the panel and keeps zero out of the
    // divisions by length below.
    if (length <= PANEL_POSITIONS) {
        out.showAtOnce(text);
    } else if (length == 19 && std::string_view("?!.,:\"'").find(text.back()) != std::string_view::npos) {
        // Only the closing punctuation mark is over the panel's 18 positions, so it is dropped and
        // the line needs no scrolling.
        out.showAtOnce(std::string_view(text).substr(0, PANEL_POSITIONS));
    } else {
        // More frames per character buy a slower reveal of the first 18 characters. A line of 30
        // in 200 frames has 6.67, so it is wiped in with a gap of 1.
        const double perCharacter = static_cast<double>(frames) / length;
        const std::string_view head = std::string_view(text).substr(0, PANEL_POSITIONS);
        const std::string_view rest = std::string_view(text).substr(PANEL_POSITIONS);
        bool scrollRest = true;
        out.clearFast();
        if (perCharacter >= 8) {
            out.put(ROLL_HIDE);
            out.putText(head);
            out.put(length % 2 == 1 ? ROLL_DOWN : ROLL_UP, 7, perCharacter > 10 ? 2 : 1);
        } else if (perCharacter >= 6) {
            out.put(WIPE_HIDE);
            out.putText(head);
            out.put(length % 2 == 1 ? WIPE_RIGHTWARD : WIPE_LEFTWARD, 6, perCharacter > 7 ? 2 : 1);
        } else if (perCharacter >= 5) {
            out.put(WIPE_HIDE);
            out.putText(head);
            out.put(length % 2 == 1 ? WIPE_RIGHTWARD : WIPE_LEFTWARD, 6, 0);
        } else if (perCharacter >= 4) {
            out.putText(head);
        } else if (perCharacter >= 3) {
            // The timing is fixed here: with a gap of 2 each remaining character costs three
            // frames, so 30 characters take 71 frames in all, within the 90 or more available.
            out.putText(head);
            out.wait(12);
            out.putText(rest, 2);
            out.wait(3);
            scrollRest = false;
        } else {
            // Pages of up to 18 characters, broken after a space or punctuation where possible.
            const int pageWait = static_cast<int>((frames - 1.08 * length) / (length / 12.0));
            std::size_t position = 0;
            while (position < text.size()) {
                std::string_view remaining = std::string_view(text).substr(position);
                out.clearFast();
                if (remaining.size() <= PANEL_POSITIONS) {
                    // The last page gets no wait of its own; the padding at the end of the method
                    // holds it.
                    out.putCentered(remaining);
                    break;
                }
                std::string_view page = remaining.substr(0, PANEL_POSITIONS);
                std::size_t next = position + PANEL_POSITIONS;
                if (remaining[PANEL_POSITIONS] != ' ') {
                    std::size_t cut = std::string_view::npos;
                    for (std::size_t k = page.size() - 1; k >= 1; --k) {
                        if (isPageBreak(page[k])) {
                            cut = k;
                            break;
                        }
                    }
                    // A word longer than the panel is split where the page is full.
                    if (cut != std::string_view::npos) {
                        page = page.substr(0, cut + 1);
                        next = position + cut + 1;
                        while (next < text.size() && text[next] == ' ')
                            ++next;
                    }
                }
                out.putCentered(page);
                out.wait(pageWait);
                position = next;
            }
            scrollRest = false;
        }
        if (scrollRest) {
            const int remainingCount = length - PANEL_POSITIONS;
            // First t is the wait until 14/length of the frames have passed, then the cost of the
            // scroll is taken off. With 30 characters, 200 frames and 33 queued, t is 60 and w
            // 11.67, so gap is 3 and t falls to 12; the wait below raises that to 18.
            int t = static_cast<int>(14.0 / length * frames - queued());
            const double w = static_cast<double>(frames - t) / remainingCount;
            const int gap = w >= 4.5 ? 3 : w >= 3.5 ? 2 : w >= 2.5 ? 1 : 0;
            t -= (gap + 1) * remainingCount;
            if (w > 3)
                out.wait(std::max(t, 18));
            else if (t > 0)
                out.wait(t);
            out.putText(rest, gap);
        }
    }

    // Pads the line to its full frame count so that the next one is not early; nothing is added if
    // the layout is already longer.
    out.wait(frames - queued());
    const double planned = queued() * out.msPerFrame();
    // The first test counts characters, not control bytes. Ten characters in 12 frames pass it,
    // but showAtOnce queues 16 bytes, so the line is given up here.
    if (planned > budget) {
        out.clear();
        return 0;
    }
    return planned;
}

void LedComposer::fillGap(int ms, bool midSong) {
    const std::size_t start = out.size();
    auto queued = [&]() { return static_cast<int>(out.size() - start); };
    const int budget = budgetOf(ms);
    const int frames = static_cast<int>(budget / out.msPerFrame());

    // The limits apply to the budget: with 720 ms held back, this branch starts at a pause of
    // 16720 ms and the next at 8720 ms.
    if (budget >= 16000) {
        const char *text =
            midSong ? midSongFillers[random.randomInt(0, 4)] : endOfLyricsFillers[random.randomInt(0, 4)];
        if (!song.firstFillerDone) {
            // The text is shown halfway through the glyph definitions, so the panel has something
            // to read while the rest load.
            defineNoteGlyphs(out, text);
            song.firstFillerDone = true;
        } else {
            out.wait(100);
            if (clock.wallSeconds() % 2 != 0) {
                out.showAtOnce(text);
                out.wait(100);
            }
        }
        out.put(CLEAR_KEEP_FAST);
        out.put(FAST_ON);
        out.putCursor(PANEL_POSITIONS);
        // 200 frames stay free for the ending; a full queue ends the notes early.
        while (frames - queued() - 200 > 0 && !out.full())
            putRandomNote(out);
        out.scrollOut();
        if (midSong)
            out.showAtOnce(backToSingingFillers[random.randomInt(0, 4)]);
        out.wait(40);
    } else if (budget >= 8000) {
        if (!song.firstFillerDone) {
            defineNoteGlyphs(out, "");
            song.firstFillerDone = true;
        } else if (song.progress >= 30) {
            out.wait(70);
        }
        // Codes 0x82 to 0x85 are left out because putRandomNote uses them as pairs, while these
        // notes stand alone.
        static constexpr uint8_t notes[6] = {0x80, 0x81, 0x86, 0x87, 0x88, 0x89};
        // Gives 6 notes at 8000 ms and 9 just below 16000. Each takes two positions with its
        // space, so starting at 9 - count centres them: 12 positions from 3, or 18 from 0.
        int count = budget / 2000 + 2;
        out.clearFast();
        out.putCursor(9 - count);
        for (int i = 0; i < count; ++i) {
            out.put(notes[random.randomInt(0, 5)]);
            out.put(' ');
        }
        out.wait(frames - 10 - queued());
    } else {
        // The panel is left as it is for 60% of the frames, then about 35% goes to the transition
        // that removes the text.
        out.wait(static_cast<int>(0.6 * frames));
        int d = static_cast<int>(0.35 * frames);
        if (d > 7) {
            // Seven roll steps cost 7 * (gap + 1) bytes, so each limit is the cost of its gap: 28
            // bytes for 3, 21 for 2.
            int gap = d > 28 ? 3 : d > 21 ? 2 : d > 14 ? 1 : 0;
            switch (random.randomInt(1, 4)) {
            case 1:
                out.put(WIPE_LEFTWARD, 6, gap);
                break;
            case 2:
                out.put(WIPE_RIGHTWARD, 6, gap);
                break;
            case 3:
                out.put(ROLL_UP, 7, gap);
                break;
            default:
                out.put(ROLL_DOWN, 7, gap);
                break;
            }
            out.clearFast();
        }
    }

    if (queued() * out.msPerFrame() > budget) {
        reportError("Filler too long - please report this problem!", "Formatting Error");
        out.clear();
    }
}

void LedComposer::praise(int ms) {
    const double fps = out.framesPerSecond();
    // A quarter of the time in frames; only the wipes and rolls use this delay.
    out.randomTransition(static_cast<int>(ms * 0.00025 * fps));
    if (ms > 2500) {
        out.wait(static_cast<int>(0.8 * fps));
        bool ownEnding = false;
        switch (random.randomInt(1, 10)) {
        case 1:
            out.showAtOnce("THANKS FOR SINGING");
            break;
        case 2:
            out.showAtOnce("THAT WAS FUN!");
            break;
        case 3:
            out.showAtOnce("THAT WAS TERRIFIC!");
            out.wait(static_cast<int>(0.6 * fps));
            out.put(WIPE_LEFTWARD, 24);
            break;
        case 4:
            out.showAtOnce("YOU SANG SO WELL!");
            break;
        case 5: {
            // The two toggle codes bring the length to 20, so centring starts at position 0, which
            // suits the 18 visible characters.
            std::string text = "YOU SOUNDED ";
            text += static_cast<char>(BLINK_TOGGLE);
            text += "GREAT!";
            text += static_cast<char>(BLINK_TOGGLE);
            out.showAtOnce(text);
            break;
        }
        case 6:
            out.clearFast();
            // The trailing space makes the text exactly 18 characters, the width of the panel.
            out.scrollIn("YOU WERE AWESOME! ", 4);
            out.wait(50);
            // The number of toggles must be even, or the panel would stay in negative.
            for (int i = 0; i < 10; ++i) {
                out.put(NEGATIVE_TOGGLE);
                out.wait(2);
            }
            out.wait(static_cast<int>(ms * 0.0005 * fps));
            out.scrollOut();
            ownEnding = true;
            break;
        case 7:
            out.showAtOnce("YOU'RE SO TALENTED");
            break;
        case 8:
            out.showAtOnce("THAT WAS SUPER!");
            break;
        case 9:
            out.showAtOnce("THAT WAS GREAT!!!");
            out.put(WIPE_RIGHTWARD, 24);
            break;
        default:
            out.showAtOnce("AWESOME SINGING!");
            break;
        }
        // Holds the message for two thirds of ms; the scrolled one has already had its wait and
        // left the panel.
        if (!ownEnding)
            out.wait(static_cast<int>(ms / 1500.0 * fps));
    }
    out.clearFast();
}
