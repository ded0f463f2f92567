// Every message the composer can show; each has its own last-shown time.
#pragma once

// Numbers the messages from zero without gaps, so that a message can serve as an array index and
// Count, which must stay last, equals how many there are.
enum class MessageId : int {
    // Announcements.
    NowPlaying,
    ThisIsCalled,
    TapYourToes,
    NameOfThis,
    LetsListen,
    TitleAlone,
    ThisIs,
    Heres,
    TimeFor,
    AreYouEnjoying,
    // Idle text messages.
    Holidays,
    MorningOrLate,
    Greeting,
    DateAndTime,
    TimeOnly,
    Zodiac,
    SongProgress,
    DontKissMe,
    PianocorderYears,
    ElapsedTime,
    DotClock,
    PoliceOfficer,
    Lottery,
    Quotation,
    HopeYouEnjoyed,
    YouJustHeard,
    HearItForComposer,
    HearItForPianist,
    // Animations.
    Arcade,
    MoonLanding,
    Zigzag,
    Wave,
    Pendulums,
    Heartbeat,
    Ball,
    Bubbles,
    Hopper,
    Ripples,
    Tree,
    Arrows,
    Spinner,
    Chevrons,
    WonderfulDay,
    KnightRider,
    NoteStream,
    Train,
    Swirl,
    UserText,
    Count
};

// Grows by itself when a message is inserted before Count; one added after Count would get an
// index beyond this size.
inline constexpr int MESSAGE_COUNT = static_cast<int>(MessageId::Count);
