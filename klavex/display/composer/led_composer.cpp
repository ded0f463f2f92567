// The LED composer: song start, requests, the next byte, idle content and the activity measure.
#include "klavex/display/composer/led_composer.h"

#include <array>
#include <bit>
#include <bitset>

#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/led_text.h"
#include "platform/messagebox/message_box.h"
#include "platform/timer/clock.h"

using namespace SuperscanCode;

namespace {

struct Accent {
    uint8_t code; // Windows-1252
    GlyphBytes columns;
};

constexpr Accent accents[LedComposer::ACCENT_COUNT] = {
    {0xE9, {0x0E, 0x15, 0x35, 0x55, 0x0C, 0x00}}, // e acute
    {0xC9, {0x1F, 0x15, 0x35, 0x55, 0x11, 0x00}}, // E acute
    {0xE8, {0x0E, 0x55, 0x35, 0x15, 0x0C, 0x00}}, // e grave
    {0xEF, {0x00, 0x51, 0x1F, 0x41, 0x00, 0x00}}, // i diaeresis
    {0xEB, {0x0E, 0x55, 0x15, 0x55, 0x0C, 0x00}}, // e diaeresis
    {0xE1, {0x02, 0x15, 0x35, 0x55, 0x0F, 0x00}}, // a acute
    {0xE0, {0x02, 0x15, 0x55, 0x35, 0x0F, 0x00}}, // a grave
    {0xFC, {0x1E, 0x41, 0x01, 0x42, 0x1F, 0x00}}, // u diaeresis
    {0xF1, {0x1F, 0x28, 0x50, 0x30, 0x4F, 0x00}}, // n tilde
    {0xF6, {0x0E, 0x51, 0x11, 0x51, 0x0E, 0x00}}, // o diaeresis
    {0xF3, {0x0E, 0x11, 0x31, 0x51, 0x0E, 0x00}}, // o acute
    {0xE4, {0x02, 0x55, 0x15, 0x55, 0x0F, 0x00}}, // a diaeresis
    {0xEA, {0x0E, 0x35, 0x55, 0x35, 0x0C, 0x00}}, // e circumflex
    {0xED, {0x00, 0x31, 0x5F, 0x01, 0x00, 0x00}}, // i acute
    {0xD1, {0x1F, 0x28, 0x44, 0x22, 0x5F, 0x00}}, // N tilde
};

constexpr const char *titleSuffixes[] = {".MID", ".FIL", ".SMF", ".ESQ"};

// The roll arranger whose credits are shown by his nickname.
constexpr std::string_view arrangerFullName = "Thomas Waller";
constexpr std::string_view arrangerNickname = "FATS";

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words)
        if (text.find(word) != std::string_view::npos)
            return true;
    return false;
}

// The set bits of every byte value, for the key changes of each frame (std::popcount becomes a
// library call on processors the build does not assume to count bits).
constexpr std::array<uint8_t, 256> byteBitCounts() {
    std::array<uint8_t, 256> counts{};
    for (int value = 0; value < 256; value++)
        counts[static_cast<size_t>(value)] =
            static_cast<uint8_t>(std::popcount(static_cast<unsigned>(value)));
    return counts;
}
constexpr std::array<uint8_t, 256> BYTE_BIT_COUNTS = byteBitCounts();

void showMessageBox(const char *text, const char *caption) {
    platform::showMessageBox(text, caption, platform::MESSAGEBOX_OK | platform::MESSAGEBOX_ICONWARNING);
}

} // namespace

LedSharedState &LedSharedState::process() {
    static LedSharedState state;
    return state;
}

LedComposer::LedComposer() : LedComposer(platform::systemClock(), LedSharedState::process()) {}

LedComposer::LedComposer(platform::Clock &clock, LedSharedState &shared)
    : clock(clock), shared(shared), random(static_cast<uint32_t>(clock.wallSeconds())), out(random),
      reportError(showMessageBox) {
    volumeRing.fill(16);
    volumeSum = 16 * HISTORY_FRAMES;
    previousFrame = {};
}

void LedComposer::setDataRate(int bitsPerSecond) {
    out.setDataRate(bitsPerSecond);
}

void LedComposer::setUserText(std::string_view text) {
    song.userText = toLedText(text);
}

void LedComposer::setKeyboardMode(bool on) {
    song.keyboardMode = on;
    if (!on)
        shared.keyboardGlyphsLoaded = false;
}

void LedComposer::startSong(std::string_view title, std::string_view composer, std::string_view pianist,
                            std::string_view sourceRoll, bool hasLyrics) {
    out.clear();
    out.setDataRate(LedOutput::DEFAULT_DATA_RATE);
    song.active = true;

    std::string givenTitle = toLedText(title);
    song.title = givenTitle;
    std::string upper = upperAscii(song.title);
    for (std::string_view suffix : titleSuffixes) {
        if (upper.ends_with(suffix)) {
            song.title.resize(song.title.size() - suffix.size());
            break;
        }
    }
    song.quotedTitle = givenTitle.starts_with('*') ? song.title : "\"" + song.title + "\"";
    if (song.quotedTitle.size() <= PANEL_POSITIONS) {
        std::size_t left = (PANEL_POSITIONS - song.quotedTitle.size()) / 2;
        song.displayTitle = std::string(left, ' ') + song.quotedTitle;
        song.displayTitle.resize(PANEL_POSITIONS, ' ');
    } else if (song.title.size() == 17) {
        song.displayTitle = song.title + " ";
    } else if (song.title.size() == PANEL_POSITIONS) {
        song.displayTitle = song.title;
    } else {
        song.displayTitle = song.quotedTitle;
    }

    song.composer = toLedText(composer);
    song.pianist = toLedText(pianist);
    song.pianistUpper = upperAscii(song.pianist);
    song.sourceRoll = toLedText(sourceRoll);
    const std::string &name = song.pianist;
    if (name == arrangerFullName)
        song.pianistShort = arrangerNickname;
    else if (!name.empty() && name.find('/') == std::string::npos && name.find(' ') != std::string::npos &&
             !name.starts_with("The "))
        song.pianistShort = upperAscii(name.substr(0, name.find(' ')));
    else
        song.pianistShort.clear();

    std::string upperTitle = upperAscii(song.title);
    song.love = containsAny(upperTitle, {"LOVE", "KISS", "HUG", "HEART", "MARRY", "VALENTINE"});
    song.winter = containsAny(upperTitle, {"CHRISTMAS", "XMAS", "SANTA", "WINTER", "JINGLE"});
    song.march = containsAny(upperTitle, {"RAG", "MARCH", "BOUNCE"});
    song.pieceWord = song.composer.find('/') != std::string::npos ? "song" : "piece";

    song.firstAfterStart = true;
    song.progress = 0;
    song.elapsedSeconds = 0;
    song.lastAnnouncementTime = 0;
    song.hasLyrics = hasLyrics;
    song.firstFillerDone = false;
    song.newContent = true;
    song.keyboardLoading = false;
    song.infoSelector = 2;
    changeRing.fill(0);
    volumeRing.fill(16);
    changeSum = 0;
    volumeSum = 16 * HISTORY_FRAMES;
    ringIndex = 0;
    previousFrame = {};
    keyAccumulator.fill(0);
    accentDefined.fill(false);

    out.clearFast();
    out.put(FAST_ON, 10);
    definePanelAccents(song.title);
    // The user's message (the composer's and the console's) may show at any time.
    definePanelAccents(song.userText);
}

void LedComposer::defineAccents(std::string_view text) {
    definePanelAccents(toLedText(text));
}

void LedComposer::definePanelAccents(std::string_view panelText) {
    for (int i = 0; i < ACCENT_COUNT; ++i) {
        if (accentDefined[i] || panelText.find(static_cast<char>(accents[i].code)) == std::string_view::npos)
            continue;
        out.defineGlyph(accents[i].code & 0x7F, accents[i].columns);
        accentDefined[i] = true;
    }
}

void LedComposer::observeFrame(const PianocorderFrame &frame) {
    static constexpr int keyBytes[10] = {2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
    int changes = 0;
    for (int k = 0; k < 10; ++k) {
        uint8_t byte = frame.bytes[keyBytes[k]];
        keyAccumulator[k] |= byte;
        changes += BYTE_BIT_COUNTS[byte ^ previousFrame.bytes[keyBytes[k]]];
    }
    int volume = (frame.bassVolume() + frame.trebleVolume()) / 2;
    changeSum += changes - changeRing[ringIndex];
    volumeSum += volume - volumeRing[ringIndex];
    changeRing[ringIndex] = static_cast<uint8_t>(changes);
    volumeRing[ringIndex] = static_cast<uint8_t>(volume);
    ringIndex = (ringIndex + 1) % HISTORY_FRAMES;
    previousFrame = frame;
}

int LedComposer::currentActivity() const {
    return 3 * changeSum + volumeSum / HISTORY_FRAMES;
}

void LedComposer::requestInfo() {
    song.infoSelector = (song.infoSelector + 1) % 3;
    infoRequested = true;
}

MessageContext LedComposer::context() {
    std::int64_t now = clock.wallSeconds();
    // The local time changes once a second; converting it for every frame would cost more than
    // the rest of the frame's work.
    if (!localTimeKnown || now != localTimeSeconds) {
        std::time_t seconds = static_cast<std::time_t>(now);
        localTime = std::tm{};
        localtime_r(&seconds, &localTime);
        localTimeSeconds = now;
        localTimeKnown = true;
    }
    return MessageContext{out, song, shared, clock, now, localTime};
}

bool LedComposer::runGenerator(MessageId id, bool forced) {
    MessageContext c = context();
    return runMessage(id, c, forced);
}

uint8_t LedComposer::nextDisplayByte() {
    if (song.active) {
        if (userTextRequested && !song.keyboardLoading) {
            out.clear();
            out.clearFast();
            out.clearFast();
            runGenerator(MessageId::UserText, true);
            out.wait(10);
            out.clearFast();
            userTextRequested = false;
            song.newContent = true;
        } else if (infoRequested && !song.keyboardLoading) {
            out.clear();
            out.clearFast();
            out.clearFast();
            if (song.infoSelector == 0) {
                song.lastAnnouncementTime = 0;
                runGenerator(MessageId::NowPlaying, true);
            } else if (song.infoSelector == 1) {
                runGenerator(MessageId::TimeOnly, true);
            } else {
                runGenerator(MessageId::ElapsedTime, true);
            }
            out.wait(10);
            out.clearFast();
            infoRequested = false;
            song.newContent = true;
        } else if (out.empty()) {
            idleContent();
        }
    }
    return out.take();
}

void LedComposer::idleContent() {
    song.activity = currentActivity();
    if (song.hasLyrics)
        return;
    if (song.keyboardMode) {
        song.firstAfterStart = false;
        keyboardDisplay();
    } else if (!song.firstAfterStart) {
        pick(idleList(), false);
    } else {
        out.clearFast();
        song.lastAnnouncementTime = 0;
        pick(announcementList(), true);
        song.firstAfterStart = false;
    }
}

// The attempts of one pick all happen at the same moment: the time is taken once for them. A
// generator that refused keeps refusing for the rest of the pick (its inputs, the moment and the
// song, stay as they were, and a refusal only ever marks its own interval as begun), so it is not
// asked again; the random numbers are drawn as before, so the pick ends as it always would. The
// draws between two generator runs come from a copy of the generator that can stay in a register;
// the composer's own takes its state back before a generator runs (generators draw too).
bool LedComposer::pick(std::span<const MessageEntry> list, bool forced) {
    int last = static_cast<int>(list.size()) - 1;
    MessageContext c = context();
    std::bitset<MOST_LIST_ENTRIES> refused;
    size_t refusals = 0;
    const bool remember = list.size() <= MOST_LIST_ENTRIES;
    LedRandom draws = random;
    for (int attempt = 0; attempt < PICK_ATTEMPTS; ++attempt) {
        if (remember && refusals == list.size()) {
            draws.next();
            continue;
        }
        auto index = static_cast<size_t>(draws.randomInt(0, last));
        if (remember && refused[index])
            continue;
        random = draws;
        if (list[index].run(c, forced))
            return true;
        draws = random;
        if (remember) {
            refused.set(index);
            refusals++;
        }
    }
    random = draws;
    return false;
}
