// The idle text messages: greetings, the date and time, the song's progress, jokes, quotations,
// applause, and the user's own text.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "klavex/display/catalogue/catalogue_tables.h"
#include "klavex/display/catalogue/message_catalogue.h"
#include "klavex/display/composer/led_output.h"
#include "klavex/display/console/display_codes.h"

using namespace SuperscanCode;

namespace {

// Builds short text shows by queuing codes and characters to c.out in playing order, such as a
// hide code, the text, an effect that reveals it and a wait. The generators share one pattern:
// test the date, song or table they depend on, call passInterval, queue, return true. Forced skips
// the interval alone, so a failed gate still refuses. passInterval stamps the message's time as it
// passes, so a gate tested before it leaves the interval untouched on refusal, while one tested
// after it has already restarted the interval.
const char *const spaces29 = "                             ";

// The local time formatted into 20 characters at most (empty when it does not fit).
std::string formatTime(const char *format, const std::tm &time) {
    // The size includes the terminating null, so 19 characters fit; the longest English date,
    // "September 30, 2025", needs 18. When the text does not fit, strftime returns 0 and leaves
    // the buffer undefined, so the string is built from the length, not up to a null.
    char buffer[20];
    std::size_t length = std::strftime(buffer, sizeof buffer, format, &time);
    return std::string(buffer, length);
}

// "It is 3:07 PM".
std::string clockText(const std::tm &time) {
    // The dash in "%-I" is a glibc extension that drops the leading zero; plain "%I" would give
    // "03:07".
    return formatTime("It is %-I:%M %p", time);
}

// Chooses between two variants of a message by the parity of the current second, without a random
// draw. Comparing with 0 also holds for negative values, where the remainder is -1.
bool odd(std::int64_t seconds) {
    return seconds % 2 != 0;
}

} // namespace

namespace idleMessages {

bool holidays(MessageContext &c, bool forced) {
    // The interval is tested before the date, so on an ordinary day the refusal below still
    // restarts the 60 seconds.
    if (!passInterval(c, MessageId::Holidays, 60, forced))
        return false;
    int month = c.local.tm_mon + 1;
    int day = c.local.tm_mday;
    const char *text;
    // 31 December is left out of this range so that it falls to the New Year text, together with 1
    // January.
    if (month == 12 && day >= 10 && day <= 30)
        text = odd(c.now) ? "Happy Holidays!" : "Season's Greetings";
    else if ((month == 12 && day == 31) || (month == 1 && day == 1))
        text = "Happy New Year!";
    else
        return false;
    c.out.showAtOnce(text);
    c.out.wait(100);
    return true;
}

bool morningOrLate(MessageContext &c, bool forced) {
    if (!passInterval(c, MessageId::MorningOrLate, 60, forced))
        return false;
    int hour = c.local.tm_hour;
    // Both bounds are inclusive hours: 5 to 8 runs from 5:00 to 8:59, and 0 to 3 below from
    // midnight to 3:59. Other hours refuse, with the interval already stamped.
    if (hour >= 5 && hour <= 8) {
        c.out.clearFast();
        c.out.scrollIn("There's nothing like starting your day with fine piano music!", 4);
        c.out.randomTransition(100);
        return true;
    }
    if (hour >= 0 && hour <= 3) {
        c.out.clearFast();
        c.out.scrollIn("It's getting pretty late...", 4);
        // Scrolling blanks in behind the text pushes it along the panel.
        c.out.scrollIn(spaces29, 4);
        c.out.wait(50);
        return true;
    }
    return false;
}

bool greeting(MessageContext &c, bool forced) {
    if (!passInterval(c, MessageId::Greeting, 60, forced))
        return false;
    int hour = c.local.tm_hour;
    // The tests run in order, so midnight to 11:59 is morning, 12:00 to 17:59 afternoon and the
    // rest evening.
    c.out.showAtOnce(hour < 12 ? "GOOD MORNING!" : hour < 18 ? "GOOD AFTERNOON!" : "GOOD EVENING!");
    c.out.wait(100);
    c.out.put(ROLL_DOWN, 7, odd(c.now) ? 2 : 1);
    return true;
}

bool dateAndTime(MessageContext &c, bool forced) {
    if (!passInterval(c, MessageId::DateAndTime, 45, forced))
        return false;
    c.out.clearFast();
    // The hide code must precede the text and the roll must follow it, or the text would not be
    // brought in by the roll.
    c.out.put(ROLL_HIDE);
    c.out.putCentered(formatTime("Today is %A", c.local));
    c.out.put(ROLL_UP, 7);
    c.out.wait(80);
    c.out.showAtOnce(formatTime("%B %-d, %Y", c.local));
    c.out.wait(80);
    c.out.showAtOnce(clockText(c.local));
    c.out.wait(100);
    c.out.put(ROLL_DOWN, 7, 2);
    return true;
}

bool timeOnly(MessageContext &c, bool forced) {
    if (!passInterval(c, MessageId::TimeOnly, 15, forced))
        return false;
    c.out.clearFast();
    c.out.put(WIPE_HIDE);
    c.out.putCentered(clockText(c.local));
    c.out.put(WIPE_LEFTWARD, 6, 2);
    c.out.wait(100);
    c.out.put(WIPE_RIGHTWARD, 6, 4);
    c.out.wait(100);
    return true;
}

bool zodiac(MessageContext &c, bool forced) {
    const CatalogueTables &tables = catalogueTables();
    int year = c.local.tm_year + 1900;
    // A year outside the range, or one the table lacks, gives null and refuses before the interval
    // is stamped.
    const NewYearDate *newYear = year >= 2006 && year <= 2050 ? tables.newYear(year) : nullptr;
    if (newYear == nullptr || tables.zodiacAnimals.size() != 12)
        return false;
    if (!passInterval(c, MessageId::Zodiac, 240, forced))
        return false;
    int month = c.local.tm_mon + 1;
    int day = c.local.tm_mday;
    // 1 from the New Year date onwards, that day included, and 0 before it, when the previous
    // year's animal still applies. With a New Year on 10 February 2024, 9 February gives (0 + 2024
    // - 1997) % 12 = 3 and 10 February gives 4. The lower year limit of 2006 keeps the sum
    // positive, and the size test above keeps the index inside the table.
    int afterNewYear = month > newYear->month || (month == newYear->month && day >= newYear->day) ? 1 : 0;
    const std::string &animal = tables.zodiacAnimals[(afterNewYear + year - 1997) % 12];
    c.out.clearFast();
    if (month == newYear->month && day == newYear->day) {
        c.out.scrollIn("Happy CHINESE NEW YEAR!!", 4);
        c.out.wait(80);
        c.out.clearFast();
        c.out.wait(15);
        c.out.scrollIn("This is the year of the " + animal, 4);
    } else {
        c.out.scrollIn("In Chinese culture, it is the year of the " + animal, 4);
    }
    c.out.scrollOut();
    c.out.wait(20);
    return true;
}

bool songProgress(MessageContext &c, bool forced) {
    if (!passInterval(c, MessageId::SongProgress, 20, forced))
        return false;
    int progress = c.song.progress;
    c.out.clearFast();
    c.out.put(ROLL_HIDE);
    c.out.putCentered("SONG PROGRESS:");
    c.out.put(ROLL_DOWN, 7);
    c.out.wait(50);
    c.out.put(WIPE_LEFTWARD, 6);
    c.out.clearFast();
    std::string bar(PANEL_POSITIONS, ' ');
    std::string percent = std::to_string(progress) + "%";
    // "100%" starts one position further left than the shorter texts. The replacement is clipped
    // to the space left, so the bar keeps its length.
    std::size_t start = progress >= 100 ? 7 : 8;
    bar.replace(start, std::min(percent.size(), bar.size() - start), percent.substr(0, bar.size() - start));
    bool filledEnded = false;
    for (int i = 0; i < PANEL_POSITIONS; ++i) {
        if (progress > 0 && i == 0)
            c.out.put(NEGATIVE_TOGGLE);
        // Ends the filled part at the first position above progress * 17 / 100, in whole numbers.
        // At 50 that is 8, so positions 0 to 8 are filled and the toggle comes before position 9;
        // at 1 only position 0 is filled. At 0 neither toggle is sent. The flag matters because
        // the condition stays true for the later positions, and a second toggle would undo the
        // first.
        if (progress > 0 && !filledEnded && progress * 17 / 100 < i) {
            c.out.put(NEGATIVE_TOGGLE);
            filledEnded = true;
        }
        c.out.put(static_cast<uint8_t>(bar[i]));
    }
    c.out.wait(100);
    return true;
}

bool dontKissMe(MessageContext &c, bool forced) {
    // Songs without the love flag refuse here and leave the interval alone.
    if (!c.song.love)
        return false;
    if (!passInterval(c, MessageId::DontKissMe, 120, forced))
        return false;
    c.out.showAtOnce("DON'T KISS ME!");
    c.out.wait(20);
    for (int i = 0; i < 3; ++i) {
        c.out.put(INVERSE_ON);
        c.out.put(INVERSE_OFF);
    }
    c.out.wait(100);
    c.out.scrollIn("I'm just the Pianocorder!", 4);
    c.out.randomTransition(100);
    return true;
}

bool pianocorderYears(MessageContext &c, bool forced) {
    if (!passInterval(c, MessageId::PianocorderYears, 600, forced))
        return false;
    int year = c.local.tm_year + 1900;
    int month = c.local.tm_mon + 1;
    // Counts full years since 28 July 1977: 27 July 2024 gives 2024 - 1978 = 46, the next day 2024
    // - 1977 = 47.
    bool anniversaryReached = month > 7 || (month == 7 && c.local.tm_mday >= 28);
    int years = year - (anniversaryReached ? 1977 : 1978);
    c.out.clearFast();
    c.out.scrollIn("Did you know the Pianocorder has been around for " + std::to_string(years) + " years?",
                   4);
    c.out.scrollOut();
    return true;
}

bool elapsedTime(MessageContext &c, bool forced) {
    if (!passInterval(c, MessageId::ElapsedTime, 20, forced))
        return false;
    c.out.clearFast();
    c.out.put(WIPE_HIDE);
    c.out.putCentered("ELAPSED TIME");
    c.out.put(WIPE_RIGHTWARD, 6, 1);
    c.out.wait(40);
    c.out.put(WIPE_LEFTWARD, 6);
    c.out.clearFast();
    c.out.put(WIPE_HIDE);
    for (unsigned i = 0; i < 5; ++i) {
        // The five readings start four seconds ahead of the song's elapsed time, since they are
        // queued now and shown after the title. With 56 seconds elapsed they run from 00:01:00 to
        // 00:01:04.
        unsigned s = c.song.elapsedSeconds + 4 + i;
        char text[32];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
        c.out.putCentered(text);
        if (i == 0) {
            c.out.put(WIPE_RIGHTWARD, 6, 1);
            c.out.wait(18);
        } else {
            c.out.wait(25);
        }
    }
    c.out.put(ROLL_DOWN, 7);
    return true;
}

bool dotClock(MessageContext &c, bool forced) {
    const auto &glyphs = catalogueTables().glyphs("dotclock");
    // Both glyphs are needed, one for a 0 bit and one for a 1 bit; a shorter set would be indexed
    // past its end below.
    if (c.song.progress > 85 || glyphs.size() < 2)
        return false;
    if (!passInterval(c, MessageId::DotClock, 60, forced))
        return false;
    c.out.clearFast();
    c.out.put(ROLL_HIDE);
    c.out.defineGlyph(0, glyphs[0]);
    c.out.defineGlyph(1, glyphs[1]);
    // Adding 0.5 before the cast rounds to the nearest whole frame.
    int secondFrames = static_cast<int>(c.out.framesPerSecond() + 0.5);
    // Writes the highest bit first, as code 0x81 for a 1 and 0x80 for a 0, the two glyphs defined
    // above. A value of 7 in 6 bits becomes 000111.
    auto putBits = [&](int value, int bits) {
        for (int bit = bits - 1; bit >= 0; --bit)
            c.out.put((value >> bit) & 1 ? 0x81 : 0x80);
    };
    for (int i = 0; i < 15; ++i) {
        std::size_t before = c.out.size();
        // Each pass converts its own second, so a change of minute or hour within the 15 readings
        // comes out right.
        std::time_t ahead = static_cast<std::time_t>(c.now + 2 + i);
        std::tm time{};
        localtime_r(&ahead, &time);
        // Hours run from 0 to 12, midnight staying 0 and noon 12, so four bits are enough.
        int hour = time.tm_hour > 12 ? time.tm_hour - 12 : time.tm_hour;
        c.out.putCursor(0);
        putBits(hour, 4);
        c.out.put(' ');
        putBits(time.tm_min, 6);
        c.out.put(' ');
        putBits(time.tm_sec, 6);
        if (i == 0)
            c.out.put(EFFECTS_OFF);
        // Codes already queued in this pass are taken off the wait, counted as one frame each, so
        // that a reading fills one second.
        c.out.wait(secondFrames - static_cast<int>(c.out.size() - before));
    }
    c.out.put(CLEAR_KEEP_FAST);
    c.out.put(FAST_ON);
    return true;
}

bool policeOfficer(MessageContext &c, bool forced) {
    const auto &jokes = catalogueTables().policeJokes;
    if (jokes.empty())
        return false;
    if (!passInterval(c, MessageId::PoliceOfficer, 300, forced))
        return false;
    c.out.showAtOnce("THINGS YOU SHOULD ");
    c.out.wait(30);
    c.out.showAtOnce("NEVER SAY TO A");
    c.out.wait(30);
    c.out.showAtOnce("POLICE OFFICER:");
    c.out.wait(65);
    // The number drawn is both shown and used to pick the joke, so a number keeps its joke. With
    // fewer than seven jokes the index wraps: with five, number 7 shows index 6 % 5 = 1.
    int n = c.out.randomInt(1, 7);
    c.out.put(CLEAR_KEEP_FAST);
    c.out.put(FAST_ON);
    c.out.put(ROLL_HIDE);
    c.out.putCentered("---- #" + std::to_string(n) + " ----");
    c.out.put(ROLL_UP, 7, 2);
    c.out.wait(50);
    c.out.put(ROLL_DOWN, 7, 3);
    c.out.clearFast();
    c.out.wait(15);
    c.out.scrollIn(jokes[(n - 1) % jokes.size()], 3);
    c.out.scrollOut();
    c.out.wait(30);
    return true;
}

bool lottery(MessageContext &c, bool forced) {
    // Odd minutes refuse, even when forced, and do not touch the interval.
    if (c.local.tm_min % 2 != 0)
        return false;
    if (!passInterval(c, MessageId::Lottery, 300, forced))
        return false;
    c.out.showAtOnce("TODAY'S WINNING");
    c.out.wait(45);
    c.out.showAtOnce("LOTTERY NUMBERS:");
    c.out.wait(80);
    c.out.put(CLEAR_KEEP_FAST);
    c.out.put(FAST_ON);
    c.out.putCursor(2);
    for (const std::string &number : catalogueTables().lotteryNumbers) {
        c.out.putText(number);
        c.out.put(' ');
        c.out.wait(36);
    }
    c.out.wait(100);
    c.out.put(ROLL_DOWN, 7, 3);
    return true;
}

bool quotation(MessageContext &c, bool forced) {
    const auto &quotations = catalogueTables().quotations;
    if (c.song.progress > 80 || quotations.empty())
        return false;
    if (!passInterval(c, MessageId::Quotation, 30, forced))
        return false;
    // The catalogue holds 1,117 quotations; a shorter table is indexed round.
    std::size_t k = static_cast<std::size_t>(c.out.randomInt(0, 1116)) % quotations.size();
    // In a table of 1,000 a draw of 1,050 lands on entry 50. The empty test above keeps the
    // remainder from dividing by zero.
    const Quotation &chosen = quotations[k];
    c.out.clearFast();
    c.out.scrollIn("\"" + chosen.text + "\"", 3);
    c.out.scrollOut();
    c.out.wait(25);
    if (!chosen.author.empty()) {
        std::string signature = "--" + chosen.author;
        // With its two dashes a 16-character author makes 18 characters, the longest signature
        // shown at once; longer ones scroll. The size counts bytes.
        if (chosen.author.size() > 16) {
            c.out.scrollIn(signature, 4);
        } else {
            c.out.showAtOnce(signature);
        }
    }
    c.out.wait(100);
    c.out.clearFast();
    c.out.wait(20);
    return true;
}

bool hopeYouEnjoyed(MessageContext &c, bool forced) {
    if (!(c.song.progress > 90))
        return false;
    // The order matters: when the interval passes but the announcement rule refuses, this
    // message's interval has already restarted.
    if (!passInterval(c, MessageId::HopeYouEnjoyed, 20, forced) || !passAnnouncementRule(c, forced))
        return false;
    c.out.clearFast();
    c.out.scrollIn("Hope you enjoyed " + c.song.quotedTitle, 4);
    c.out.randomTransition(100);
    return true;
}

bool youJustHeard(MessageContext &c, bool forced) {
    if (!(c.song.progress >= 92))
        return false;
    if (!passInterval(c, MessageId::YouJustHeard, 30, forced))
        return false;
    c.out.clearFast();
    c.out.scrollIn("You just heard " + c.song.quotedTitle, 4);
    c.out.randomTransition(100);
    return true;
}

bool hearItForComposer(MessageContext &c, bool forced) {
    if (c.song.composer.empty() || c.song.progress < 92)
        return false;
    if (!passInterval(c, MessageId::HearItForComposer, 30, forced))
        return false;
    c.out.clearFast();
    c.out.scrollIn("LET'S HEAR IT FOR " + c.song.composer + "!", 4);
    c.out.wait(100);
    return true;
}

bool hearItForPianist(MessageContext &c, bool forced) {
    if (c.song.pianist.empty() || c.song.progress < 92)
        return false;
    if (!passInterval(c, MessageId::HearItForPianist, 30, forced))
        return false;
    c.out.clearFast();
    c.out.scrollIn("LET'S HEAR IT FOR " + (odd(c.now) ? c.song.pianistShort : c.song.pianistUpper) + "!", 4);
    c.out.wait(100);
    return true;
}

bool userText(MessageContext &c, bool forced) {
    const std::string &text = c.song.userText;
    // No user text refuses before the interval is stamped.
    if (text.empty())
        return false;
    if (!passInterval(c, MessageId::UserText, 180, forced))
        return false;
    c.out.clearFast();
    if (text.find('^') == std::string::npos) {
        c.out.scrollIn(text, 4);
        c.out.randomTransition(120);
        return true;
    }
    // Caret codes: "^" and a letter is the byte letter - 64, "^^" a caret; the text is upper case.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only this path turns letters into upper case; text without a caret was scrolled as
        // written. "a^bc" queues "A", byte 2 and "C".
        char ch = text[i];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != '^') {
            c.out.put(static_cast<uint8_t>(ch));
            continue;
        }
        // Steps on to the character after the caret, so the loop does not queue it again. A caret
        // at the very end is dropped, and so is a caret followed by anything but a letter or
        // another caret, along with that character.
        if (++i >= text.size())
            break;
        char next = text[i];
        if (next >= 'a' && next <= 'z')
            next = static_cast<char>(next - 'a' + 'A');
        if (next >= 'A' && next <= 'Z')
            c.out.put(static_cast<uint8_t>(next - 64));
        else if (next == '^')
            c.out.put('^');
    }
    c.out.wait(120);
    return true;
}

} // namespace idleMessages
