// The announcements: the song's title, composer and pianist, told in several ways.
#include "klavex/display/catalogue/message_catalogue.h"
#include "klavex/display/composer/led_output.h"
#include "klavex/display/console/display_codes.h"

using namespace SuperscanCode;

namespace {

// Own interval, then the 20-second announcement rule.
bool admit(MessageContext &c, MessageId id, int interval, bool forced) {
    // The announcement rule is asked only after the message's own interval has let it through;
    // forced goes to both.
    return passInterval(c, id, interval, forced) && passAnnouncementRule(c, forced);
}

// Scrolls the text in, then takes it away when the title did not fit the panel, else keeps it.
void scrollAndHold(MessageContext &c, const std::string &text) {
    c.out.clearFast();
    c.out.scrollIn(text, 4);
    // The lead-in words are not counted: each caller puts the title at the end of its text, so a
    // title that fits is what remains on the panel after the scroll, and it is held there.
    if (c.song.displayTitle.size() > PANEL_POSITIONS)
        c.out.randomTransition(100);
    else
        c.out.wait(120);
}

} // namespace

namespace announcements {

bool nowPlaying(MessageContext &c, bool forced) {
    if (!admit(c, MessageId::NowPlaying, 20, forced))
        return false;
    const char *heading = "Now playing:";
    // The first song after a start gets a presenting heading, its wording chosen by whether the
    // current second is odd.
    if (c.song.firstAfterStart)
        heading = c.now % 2 != 0 ? " MAY I PRESENT..." : " PRESENTING...";
    c.out.showAtOnce(heading);
    c.out.wait(70);
    c.out.put(ROLL_DOWN, 7);
    c.out.clearFast();
    std::string text = c.song.quotedTitle;
    // Empty details are left out together with their comma and lead-in; with only a pianist known,
    // the text is the title, then ", played by " and the name.
    if (!c.song.composer.empty())
        text += ", composed by " + c.song.composer;
    if (!c.song.pianist.empty())
        text += ", played by " + c.song.pianist;
    if (!c.song.sourceRoll.empty())
        text += ", transferred from " + c.song.sourceRoll;
    c.out.scrollIn(text, 4);
    c.out.wait(240);
    return true;
}

bool thisIsCalled(MessageContext &c, bool forced) {
    if (!admit(c, MessageId::ThisIsCalled, 60, forced))
        return false;
    scrollAndHold(c, "This " + c.song.pieceWord + " is called " + c.song.displayTitle);
    return true;
}

bool tapYourToes(MessageContext &c, bool forced) {
    // Tested before admit and not lifted by forced: the song must be in its first quarter, and
    // either be a march or have an activity above 550.
    if (!(c.song.progress < 25 && (c.song.march || c.song.activity > 550)))
        return false;
    if (!admit(c, MessageId::TapYourToes, 20, forced))
        return false;
    c.out.clearFast();
    c.out.scrollIn("TAP YOUR TOES AND ENJOY " + c.song.displayTitle, 4);
    c.out.randomTransition(80);
    c.out.wait(50);
    return true;
}

bool nameOfThis(MessageContext &c, bool forced) {
    if (!(c.song.progress < 70))
        return false;
    if (!admit(c, MessageId::NameOfThis, 20, forced))
        return false;
    c.out.clearFast();
    c.out.scrollIn(c.song.quotedTitle + " is the name of this " + c.song.pieceWord + ".", 4);
    c.out.randomTransition(100);
    c.out.wait(50);
    return true;
}

bool letsListen(MessageContext &c, bool forced) {
    if (!c.song.firstAfterStart)
        return false;
    if (!admit(c, MessageId::LetsListen, 20, forced))
        return false;
    std::string text = "Let's listen to ";
    // Without a pianist the sentence runs straight on from "Let's listen to " to the title.
    if (!c.song.pianist.empty())
        text += c.song.pianist + " playing ";
    text += c.song.displayTitle;
    c.out.clearFast();
    c.out.scrollIn(text, 4);
    c.out.wait(100);
    c.out.scrollIn("                             ", 4);
    return true;
}

bool titleAlone(MessageContext &c, bool forced) {
    if (!admit(c, MessageId::TitleAlone, 20, forced))
        return false;
    const std::string &title = c.song.displayTitle;
    c.out.clearFast();
    // A long title cannot stand whole on the panel, so it skips the six styles below and is
    // scrolled through.
    if (title.size() > PANEL_POSITIONS) {
        c.out.scrollIn(c.song.quotedTitle, 4);
        c.out.randomTransition(100);
        return true;
    }
    // The draw runs from 0 to 5, and the default branch takes 5. Styles 0, 1 and 4 leave the title
    // on the panel, while the others take it away again.
    switch (c.out.randomInt(0, 5)) {
    case 0:
        c.out.showAtOnce(title);
        c.out.wait(150);
        break;
    case 1:
        c.out.scrollIn(title, 4);
        c.out.wait(150);
        break;
    case 2:
        c.out.put(WIPE_HIDE);
        c.out.putText(title);
        c.out.put(WIPE_RIGHTWARD, 6, 4);
        c.out.wait(150);
        c.out.put(WIPE_LEFTWARD, 6, 3);
        break;
    case 3:
        // The title is written while hidden, since it would otherwise show at once; ROLL_UP then
        // lifts it in over seven steps, one for each row of a glyph.
        c.out.put(ROLL_HIDE);
        c.out.putText(title);
        c.out.put(ROLL_UP, 7, 3);
        c.out.wait(150);
        c.out.put(ROLL_DOWN, 7, 3);
        break;
    case 4:
        c.out.dropInText(title, 3);
        break;
    default:
        c.out.slotMachine(title, 4);
        c.out.randomTransition(150);
        break;
    }
    return true;
}

bool thisIs(MessageContext &c, bool forced) {
    if (!admit(c, MessageId::ThisIs, 20, forced))
        return false;
    scrollAndHold(c, "This is " + c.song.displayTitle);
    return true;
}

// Neither an interval nor the announcement rule applies here, and forced is ignored; being the
// first song after a start is the only condition.
bool heres(MessageContext &c, bool) {
    if (!c.song.firstAfterStart)
        return false;
    scrollAndHold(c, "Here's " + c.song.displayTitle);
    return true;
}

bool timeFor(MessageContext &c, bool) {
    if (!c.song.firstAfterStart)
        return false;
    scrollAndHold(c, "It's time for " + c.song.displayTitle);
    return true;
}

bool areYouEnjoying(MessageContext &c, bool forced) {
    // Both ends count: 40 and 75 are accepted, 39 and 76 are not, even when forced.
    if (!(c.song.progress >= 40 && c.song.progress <= 75))
        return false;
    if (!admit(c, MessageId::AreYouEnjoying, 20, forced))
        return false;
    c.out.clearFast();
    c.out.scrollIn("Are you enjoying " + c.song.quotedTitle + "?", 4);
    c.out.randomTransition(100);
    return true;
}

} // namespace announcements
