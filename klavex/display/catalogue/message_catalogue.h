// The message generators the composer picks from: the announcements at the start of a song, the
// idle messages and animations while it plays. A generator takes a forced flag and answers
// whether it queued anything; it refuses when its gate fails or, unless forced, when its own
// minimum interval since it last ran has not passed.
#pragma once

#include <span>
#include <string_view>

#include "klavex/display/catalogue/message_id.h"
#include "klavex/display/composer/led_song.h"

using MessageGenerator = bool (*)(MessageContext &context, bool forced);

struct MessageEntry {
    MessageId id;
    const char *name;
    MessageGenerator run;
};

// 14 entries, TitleAlone five times.
std::span<const MessageEntry> announcementList();
// 38 entries.
std::span<const MessageEntry> idleList();

// Runs the generator of a message.
bool runMessage(MessageId id, MessageContext &context, bool forced);
// The message's name, e.g. "NowPlaying".
std::string_view messageName(MessageId id);

// --- Shared by the generators ---
// The interval test: false when not forced and fewer than interval seconds passed since the
// message last ran; otherwise the message's last-shown time becomes now.
bool passInterval(MessageContext &context, MessageId id, int intervalSeconds, bool forced);
// The announcement rule: false when not forced and fewer than 20 seconds passed since the last
// announcement; otherwise the last announcement time becomes now.
bool passAnnouncementRule(MessageContext &context, bool forced);

// The generators, one file per group.
namespace announcements {
bool nowPlaying(MessageContext &, bool);
bool thisIsCalled(MessageContext &, bool);
bool tapYourToes(MessageContext &, bool);
bool nameOfThis(MessageContext &, bool);
bool letsListen(MessageContext &, bool);
bool titleAlone(MessageContext &, bool);
bool thisIs(MessageContext &, bool);
bool heres(MessageContext &, bool);
bool timeFor(MessageContext &, bool);
bool areYouEnjoying(MessageContext &, bool);
} // namespace announcements

namespace idleMessages {
bool holidays(MessageContext &, bool);
bool morningOrLate(MessageContext &, bool);
bool greeting(MessageContext &, bool);
bool dateAndTime(MessageContext &, bool);
bool timeOnly(MessageContext &, bool);
bool zodiac(MessageContext &, bool);
bool songProgress(MessageContext &, bool);
bool dontKissMe(MessageContext &, bool);
bool pianocorderYears(MessageContext &, bool);
bool elapsedTime(MessageContext &, bool);
bool dotClock(MessageContext &, bool);
bool policeOfficer(MessageContext &, bool);
bool lottery(MessageContext &, bool);
bool quotation(MessageContext &, bool);
bool hopeYouEnjoyed(MessageContext &, bool);
bool youJustHeard(MessageContext &, bool);
bool hearItForComposer(MessageContext &, bool);
bool hearItForPianist(MessageContext &, bool);
bool userText(MessageContext &, bool);
} // namespace idleMessages

namespace animations {
bool arcade(MessageContext &, bool);
bool moonLanding(MessageContext &, bool);
bool zigzag(MessageContext &, bool);
bool wave(MessageContext &, bool);
bool pendulums(MessageContext &, bool);
bool heartbeat(MessageContext &, bool);
bool ball(MessageContext &, bool);
bool bubbles(MessageContext &, bool);
bool hopper(MessageContext &, bool);
bool ripples(MessageContext &, bool);
bool tree(MessageContext &, bool);
bool arrows(MessageContext &, bool);
bool spinner(MessageContext &, bool);
bool chevrons(MessageContext &, bool);
bool wonderfulDay(MessageContext &, bool);
bool knightRider(MessageContext &, bool);
bool noteStream(MessageContext &, bool);
bool train(MessageContext &, bool);
bool swirl(MessageContext &, bool);
} // namespace animations
