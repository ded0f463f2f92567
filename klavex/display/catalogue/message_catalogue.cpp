// The two lists in their order, and the rules every generator shares.
#include "klavex/display/catalogue/message_catalogue.h"

namespace {

// Binds message ids to their names and generator functions in two constant tables, and looks them
// up for running and naming. The macro makes all three parts of an entry from one line, so the
// printed name cannot drift from the id. The two pass functions hold the timing state the
// generators share: they compare context.now with a stored time and overwrite it on success, so a
// call is a test and a commit in one.
#define ENTRY(group, name, function)                                                                         \
    { MessageId::name, #name, group::function }

// The repeated TitleAlone rows are deliberate: a pick by position meets that message in 5 of 14
// places.
constexpr MessageEntry announcementEntries[] = {
    ENTRY(announcements, NowPlaying, nowPlaying),   ENTRY(announcements, ThisIsCalled, thisIsCalled),
    ENTRY(announcements, TapYourToes, tapYourToes), ENTRY(announcements, NameOfThis, nameOfThis),
    ENTRY(announcements, LetsListen, letsListen),   ENTRY(announcements, TitleAlone, titleAlone),
    ENTRY(announcements, TitleAlone, titleAlone),   ENTRY(announcements, TitleAlone, titleAlone),
    ENTRY(announcements, TitleAlone, titleAlone),   ENTRY(announcements, TitleAlone, titleAlone),
    ENTRY(announcements, ThisIs, thisIs),           ENTRY(announcements, Heres, heres),
    ENTRY(announcements, TimeFor, timeFor),         ENTRY(announcements, AreYouEnjoying, areYouEnjoying),
};

constexpr MessageEntry idleEntries[] = {
    ENTRY(idleMessages, Holidays, holidays),
    ENTRY(idleMessages, MorningOrLate, morningOrLate),
    ENTRY(idleMessages, Greeting, greeting),
    ENTRY(idleMessages, DateAndTime, dateAndTime),
    ENTRY(idleMessages, TimeOnly, timeOnly),
    ENTRY(idleMessages, Zodiac, zodiac),
    ENTRY(idleMessages, SongProgress, songProgress),
    ENTRY(idleMessages, DontKissMe, dontKissMe),
    ENTRY(idleMessages, PianocorderYears, pianocorderYears),
    ENTRY(idleMessages, ElapsedTime, elapsedTime),
    ENTRY(idleMessages, DotClock, dotClock),
    ENTRY(idleMessages, PoliceOfficer, policeOfficer),
    ENTRY(idleMessages, Lottery, lottery),
    ENTRY(idleMessages, Quotation, quotation),
    ENTRY(idleMessages, HopeYouEnjoyed, hopeYouEnjoyed),
    ENTRY(idleMessages, YouJustHeard, youJustHeard),
    ENTRY(idleMessages, HearItForComposer, hearItForComposer),
    ENTRY(idleMessages, HearItForPianist, hearItForPianist),
    ENTRY(animations, Arcade, arcade),
    ENTRY(animations, MoonLanding, moonLanding),
    ENTRY(animations, Zigzag, zigzag),
    ENTRY(animations, Wave, wave),
    ENTRY(animations, Pendulums, pendulums),
    ENTRY(animations, Heartbeat, heartbeat),
    ENTRY(animations, Ball, ball),
    ENTRY(animations, Bubbles, bubbles),
    ENTRY(animations, Hopper, hopper),
    ENTRY(animations, Ripples, ripples),
    ENTRY(animations, Tree, tree),
    ENTRY(animations, Arrows, arrows),
    ENTRY(animations, Spinner, spinner),
    ENTRY(animations, Chevrons, chevrons),
    ENTRY(animations, WonderfulDay, wonderfulDay),
    ENTRY(animations, KnightRider, knightRider),
    ENTRY(animations, NoteStream, noteStream),
    ENTRY(animations, Train, train),
    ENTRY(animations, Swirl, swirl),
    ENTRY(idleMessages, UserText, userText),
};

#undef ENTRY

// Adding or removing a row stops the build until this count is changed too.
static_assert(std::size(announcementEntries) == 14);
static_assert(std::size(idleEntries) == 38);

// Searches the announcements first and returns the first match. The repeated TitleAlone rows are
// identical, so it does not matter which one is found. An id in neither table gives null, which
// both callers handle.
const MessageEntry *findEntry(MessageId id) {
    for (const MessageEntry &entry : announcementEntries)
        if (entry.id == id)
            return &entry;
    for (const MessageEntry &entry : idleEntries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace

// The span points at a constant static array, so it stays valid for the whole run.
std::span<const MessageEntry> announcementList() {
    return announcementEntries;
}
std::span<const MessageEntry> idleList() {
    return idleEntries;
}

bool runMessage(MessageId id, MessageContext &context, bool forced) {
    const MessageEntry *entry = findEntry(id);
    // An unlisted id answers false, the same as a generator that refused.
    return entry != nullptr && entry->run(context, forced);
}

std::string_view messageName(MessageId id) {
    const MessageEntry *entry = findEntry(id);
    // The names are string literals, so the view never dangles; an unlisted id gives an empty one.
    return entry != nullptr ? entry->name : "";
}

// Call it once per attempt and only when ready to show, as a second call in the same second would
// refuse unless forced.
bool passInterval(MessageContext &context, MessageId id, int intervalSeconds, bool forced) {
    // A reference into the shared state, so the assignment below updates the stored time itself.
    std::int64_t &lastShown = context.shared.lastShownOf(id);
    // Exactly the interval is enough: with 60 seconds and a last time of 1000, 1059 refuses and
    // 1060 passes.
    if (!forced && context.now - lastShown < intervalSeconds)
        return false;
    // Forced runs are stamped too, so they delay the next unforced one.
    lastShown = context.now;
    return true;
}

// Unlike passInterval, this keeps one time in the song's state, whichever message asks, so
// announcements hold each other back.
bool passAnnouncementRule(MessageContext &context, bool forced) {
    if (!forced && context.now - context.song.lastAnnouncementTime < 20)
        return false;
    context.song.lastAnnouncementTime = context.now;
    return true;
}
