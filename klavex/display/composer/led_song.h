// What the composer knows about the playing song, the state it shares across songs, and the
// view of both that a message generator works with.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "klavex/display/catalogue/message_id.h"

class LedOutput;
class LedRandom;
namespace platform {
class Clock;
}

struct LedSong {
    // Texts, in panel bytes.
    std::string title;        // the song title without a file-type suffix
    std::string quotedTitle;  // title in double quotes (plain when the given title starts with "*")
    std::string displayTitle; // a form that fits the panel where it can
    std::string composer;
    std::string pianist;
    std::string pianistUpper;
    std::string pianistShort; // a short name, or empty
    std::string sourceRoll;
    std::string pieceWord; // "song" or "piece"
    std::string userText;  // the user's message

    bool active = false;
    bool firstAfterStart = false;
    bool hasLyrics = false;
    bool love = false;
    bool winter = false;
    bool march = false;
    bool firstFillerDone = false;
    bool newContent = false;
    bool keyboardLoading = false;
    bool keyboardMode = false;

    int progress = 0; // percent 0-100
    unsigned elapsedSeconds = 0;
    int infoSelector = 0;                  // 0 announcement, 1 time, 2 elapsed time
    std::int64_t lastAnnouncementTime = 0; // seconds since 1970
    int activity = 0;                      // how busy the keyboard was lately
};

// Shared by every composer of the process.
struct LedSharedState {
    std::array<std::int64_t, MESSAGE_COUNT> lastShown{}; // seconds since 1970, per message
    bool keyboardGlyphsLoaded = false;
    std::int64_t lastKeyboardUpdateMs = 0;

    std::int64_t &lastShownOf(MessageId id) { return lastShown[static_cast<int>(id)]; }

    // The process's own instance.
    static LedSharedState &process();
};

// What a message generator reads and writes.
struct MessageContext {
    LedOutput &out;
    LedSong &song;
    LedSharedState &shared;
    platform::Clock &clock;
    std::int64_t now; // seconds since 1970
    std::tm local;    // local calendar time of now
};
