/*
 * Keeps texts under identifiers and pushes new ones to the viewers registered for them. Viewers
 * arrive through dispatch, while a publisher thread started by the constructor registers the
 * version and device-list feeds and then polls the MIDI device names until the stop signal is set.
 * Both sides meet in the sorted feed list under one recursive mutex, which stays locked during
 * calls to viewers so that a viewer can call back into the service on the same thread.
 */
#include "klavex/accessories/textfeeds/text_feed_service.h"

#include <algorithm>
#include <strings.h>

#include "klavex/playback/mididevices/midi_devices.h"
#include "klavex/settings/settings.h"
#include "klavex/settings/software_synth.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"

namespace {

// The name a profile from before the move to this system's synthesizer may still hold.
constexpr const char *OLD_SYNTHESIZER_SETTING = "Microsoft GS Wavetable SW Synth";

// The feed list is sorted and searched with this same order; a different order in either place
// would make the binary search miss feeds.
bool lessIgnoringCase(const std::string &left, const char *right) {
    return strcasecmp(left.c_str(), right) < 0;
}

} // namespace

std::string joinDeviceNames(const std::vector<std::string> &names) {
    std::string joined;
    for (size_t index = 0; index < names.size(); index++) {
        // The separator counts towards the size from the second name on. With 1020 characters
        // joined, a two-letter name needs 3 and just fits the limit of 1023, while a three-letter
        // name needs 4 and ends the list.
        size_t needed = names[index].size() + (index == 0 ? 0 : 1);
        if (joined.size() + needed > DEVICE_LIST_TEXT_SIZE - 1)
            break;
        if (index > 0)
            joined += ';';
        joined += names[index];
    }
    return joined;
}

// The synthesizer's ports are named after it with a client number added ("FLUID Synth (123):..."),
// so the device is recognised by the beginning of its name, as openDevices finds it.
std::string renamedSynthesizerSetting(const std::string &setting,
                                      const std::vector<std::string> &outputNames) {
    if (setting != OLD_SYNTHESIZER_SETTING)
        return setting;
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test. Without such a port the old setting is kept.
    for (const std::string &name : outputNames)
        if (name.rfind(SOFTWARE_SYNTH_NAME, 0) == 0)
            return SOFTWARE_SYNTH_NAME;
    return setting;
}

TextFeedService::TextFeedService() : TextFeedService(platform::systemClock(), platform::midiPorts()) {}

TextFeedService::TextFeedService(platform::Clock &clock, platform::MidiPorts &ports)
    : clock(clock), ports(ports), startMicroseconds(clock.nowMicroseconds()), stopEvent(clock) {
    // Started in the constructor's body, when all members are initialised, because the thread uses
    // the lock, the feeds and the stop signal straight away.
    publisherThread = std::thread([this] { publish(); });
}

TextFeedService::~TextFeedService() {
    // The signal must come before the join: it ends a wait that could otherwise last up to 15
    // seconds. The join then keeps the members alive until the thread has finished with them.
    stopEvent.set();
    if (publisherThread.joinable())
        publisherThread.join();
}

// The return value tells only whether the message was recognised. The answers of hasFeed and
// unregisterViewer go into result; registerViewer reports nothing, even when the feed is unknown.
int TextFeedService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    const char *identifier = dispatchArgument<const char *>(arguments, argumentCount, 0);
    switch (message) {
    case TextFeedCode::hasFeed:
        dispatchResult<int32_t>(result, hasFeed(identifier) ? 1 : 0);
        return 1;
    case TextFeedCode::registerViewer:
        registerViewer(identifier, dispatchArgument<Dispatchable *>(arguments, argumentCount, 1));
        return 1;
    case TextFeedCode::unregisterViewer:
        dispatchResult<int32_t>(result, unregisterViewer(identifier, dispatchArgument<Dispatchable *>(
                                                                         arguments, argumentCount, 1)));
        return 1;
    default:
        return 0;
    }
}

// The pointer leads into the vector, so it holds only until the next feed is inserted.
TextFeedService::Feed *TextFeedService::findFeed(const char *identifier) {
    if (identifier == nullptr)
        return nullptr;
    auto found =
        std::lower_bound(feeds.begin(), feeds.end(), identifier, [](const Feed &feed, const char *key) {
            return lessIgnoringCase(feed.identifier, key);
        });
    // The search yields the first feed not less than the identifier, which may be a different one:
    // looking for "a" when only "b" exists lands on "b".
    if (found == feeds.end() || strcasecmp(found->identifier.c_str(), identifier) != 0)
        return nullptr;
    return &*found;
}

bool TextFeedService::hasFeed(const char *identifier) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return findFeed(identifier) != nullptr;
}

void TextFeedService::registerViewer(const char *identifier, Dispatchable *viewer) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    Feed *feed = findFeed(identifier);
    if (feed == nullptr || viewer == nullptr)
        return;
    // Duplicates are not filtered: a viewer registered twice is told twice and has to unregister
    // twice, since each unregistering removes one entry.
    feed->viewers.push_back(viewer);
    // The viewer gets the current text at once, even an empty one, and need not wait for the next
    // change.
    dispatchSend(viewer, TextFeedCode::viewerText, feed->text.c_str());
}

int TextFeedService::unregisterViewer(const char *identifier, Dispatchable *viewer) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    Feed *feed = findFeed(identifier);
    if (feed == nullptr)
        return 0;
    auto found = std::find(feed->viewers.begin(), feed->viewers.end(), viewer);
    if (found == feed->viewers.end())
        return 0;
    feed->viewers.erase(found);
    return 1;
}

void TextFeedService::registerFeed(const char *identifier) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (identifier == nullptr || findFeed(identifier) != nullptr)
        return;
    auto place =
        std::lower_bound(feeds.begin(), feeds.end(), identifier, [](const Feed &feed, const char *key) {
            return lessIgnoringCase(feed.identifier, key);
        });
    // Inserting at the lower bound keeps the list sorted. The identifier keeps the spelling of its
    // first registration.
    feeds.insert(place, Feed{identifier, "", {}});
}

void TextFeedService::setFeedText(const char *identifier, const std::string &text) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    Feed *feed = findFeed(identifier);
    if (feed == nullptr)
        return;
    // A viewer may unregister itself while it is told: walk a copy.
    std::vector<Dispatchable *> viewers = feed->viewers;
    for (Dispatchable *viewer : viewers)
        dispatchSend(viewer, TextFeedCode::viewerText, text.c_str());
    // Looked up again because a viewer told above may have registered a feed, which can move the
    // vector's elements and leave the earlier pointer dangling. Feeds are never removed, so it is
    // still found.
    feed = findFeed(identifier);
    feed->text = text;
}

std::string TextFeedService::feedText(const char *identifier) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    Feed *feed = findFeed(identifier);
    return feed != nullptr ? feed->text : std::string();
}

void TextFeedService::publish() {
    MidiDevices devices(ports); // lists names only; opens nothing
    registerFeed(VERSION_FEED);
    setFeedText(VERSION_FEED, VERSION_TEXT);
    registerFeed(MIDI_IN_LIST_FEED);
    registerFeed(MIDI_OUT_LIST_FEED);
    // These start empty like the feeds themselves, so a first round that finds no devices sends
    // nothing.
    std::string lastInputs, lastOutputs;
    bool first = true;
    // Counted from the service's construction, not from the moment this thread got going.
    int64_t deadline = startMicroseconds + int64_t{FIRST_PUBLISH_MILLISECONDS} * 1000;
    while (!stopEvent.waitUntil(deadline)) {
        std::string inputs = joinDeviceNames(devices.listInputNames());
        if (inputs != lastInputs) {
            lastInputs = inputs;
            setFeedText(MIDI_IN_LIST_FEED, inputs);
        }
        std::vector<std::string> outputNames = devices.listOutputNames();
        std::string outputs = joinDeviceNames(outputNames);
        if (outputs != lastOutputs) {
            lastOutputs = outputs;
            setFeedText(MIDI_OUT_LIST_FEED, outputs);
        }
        // Settings are readable only once the host is known.
        if (first && hostIsKnown.load(std::memory_order_acquire) && api != nullptr) {
            std::string setting = MIDIOutDevName.getValue();
            std::string renamed = renamedSynthesizerSetting(setting, outputNames);
            if (renamed != setting)
                MIDIOutDevName.setData(renamed.c_str());
        }
        // The synthesizer setting is considered in the first round only.
        first = false;
        rounds++;
        // Counted from the end of the round, so a slow device listing delays the next round
        // instead of making rounds pile up.
        deadline = clock.nowMicroseconds() + int64_t{PUBLISH_INTERVAL_MILLISECONDS} * 1000;
    }
}
