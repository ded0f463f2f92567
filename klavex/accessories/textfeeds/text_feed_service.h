// TextFeedService: the texts this component publishes to the host's skin elements under an
// identifier: its version and the lists of MIDI input and output devices. A publisher thread,
// started with the service and stopped when it goes, publishes the device lists 1.5 s after the
// start and compares them again every 15 s; a viewer hears of a feed only when its text changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "klavex/accessories/textfeeds/stop_signal.h"
#include "platform/midi/midi_ports.h"
#include "runtime/dispatchable.h"
#include "runtime/text_feed_codes.h"

inline constexpr const char *TEXT_FEED_SERVICE_NAME = "klavex textfeed service";
inline constexpr const char *VERSION_TEXT = "Version 1.32 (September 19, 2025)";

// The joined device lists are built in a text of this size (terminator included).
inline constexpr size_t DEVICE_LIST_TEXT_SIZE = 1024;

// Joins names with ";" into at most DEVICE_LIST_TEXT_SIZE - 1 characters; the first name that
// does not fit with its separator is left out, and so is every name after it.
std::string joinDeviceNames(const std::vector<std::string> &names);

// The first publishing round: a setting naming the software synthesizer by its old name is
// changed to the name the system's synthesizer has now. Answers the new setting, or the old one
// when it stays.
std::string renamedSynthesizerSetting(const std::string &setting,
                                      const std::vector<std::string> &outputNames);

class TextFeedService final : public Dispatchable {
  public:
    static constexpr int FIRST_PUBLISH_MILLISECONDS = 1500;
    static constexpr int PUBLISH_INTERVAL_MILLISECONDS = 15000;

    // The machine's clock and the process's MIDI system.
    TextFeedService();
    TextFeedService(platform::Clock &clock, platform::MidiPorts &ports);
    // Stops the publisher thread and waits for it, then frees the feeds.
    ~TextFeedService();
    TextFeedService(const TextFeedService &) = delete;
    TextFeedService &operator=(const TextFeedService &) = delete;

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    bool hasFeed(const char *identifier);
    void registerViewer(const char *identifier, Dispatchable *viewer);
    int unregisterViewer(const char *identifier, Dispatchable *viewer);

    // Adds a feed with an empty text unless it exists.
    void registerFeed(const char *identifier);
    // Tells every viewer of the feed the new text, then keeps it; no feed: nothing.
    void setFeedText(const char *identifier, const std::string &text);
    // The feed's current text; "" without the feed.
    std::string feedText(const char *identifier);

    // The host has been handed to the component: from now on the publisher may read settings.
    // Called on the thread that registered the component.
    void hostKnown() { hostIsKnown.store(true, std::memory_order_release); }

    // Device-list comparisons the publisher has finished (for tests that wait for one).
    int completedRounds() const { return rounds; }

  private:
    struct Feed {
        std::string identifier;
        std::string text;
        std::vector<Dispatchable *> viewers;
    };
    // The feed with that identifier (compared without regard to case), or null. Needs the lock.
    Feed *findFeed(const char *identifier);
    void publish();

    platform::Clock &clock;
    platform::MidiPorts &ports;
    const int64_t startMicroseconds;
    StopSignal stopEvent;
    // Held while viewers are told, so that a viewer is never called after it unregistered.
    std::recursive_mutex lock;
    std::vector<Feed> feeds; // sorted by identifier, without regard to case
    std::atomic<int> rounds{0};
    // Set after the host pointer is written, so the publisher thread reads it only then.
    std::atomic<bool> hostIsKnown{false};
    std::thread publisherThread;
};
