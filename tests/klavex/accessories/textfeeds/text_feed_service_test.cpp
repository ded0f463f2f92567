// The text-feed service: the feeds and their viewers, the publisher's schedule on a fake clock,
// the device lists from virtual MIDI ports, the joined-list limit and an early stop.
#include "klavex/accessories/textfeeds/text_feed_service.h"

#include "klavex/settings/settings.h"
#include "klavex/settings/software_synth.h"
#include "runtime/dispatchcall.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the texts it is told.
class RecordingViewer : public Dispatchable {
  public:
    int dispatch(int message, void *, void **arguments, int argumentCount) override {
        if (message != TextFeedCode::viewerText)
            return 0;
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 0);
        std::lock_guard<std::mutex> guard(lock);
        texts.push_back(text != nullptr ? text : "<null>");
        return 1;
    }
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> guard(lock);
        return texts;
    }

  private:
    std::mutex lock;
    std::vector<std::string> texts;
};

// Waits (in real time, generously) until the condition holds; false when it never does.
template <class Condition> bool eventually(Condition condition) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class TextFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("STUDIO_MIDI", "virtual", 1);
        setenv("STUDIO_MIDI_INS", "In B;In A", 1);
        setenv("STUDIO_MIDI_OUTS", "Out", 1);
    }
    void TearDown() override {
        unsetenv("STUDIO_MIDI");
        unsetenv("STUDIO_MIDI_INS");
        unsetenv("STUDIO_MIDI_OUTS");
    }

    // Waits for the publisher's feeds and subscribes the viewers to the device lists.
    void subscribe(TextFeedService &service) {
        ASSERT_TRUE(eventually([&] { return service.hasFeed(MIDI_OUT_LIST_FEED); }));
        service.registerViewer(MIDI_IN_LIST_FEED, &inputs);
        service.registerViewer(MIDI_OUT_LIST_FEED, &outputs);
    }
    // Moves the clock and waits for the publisher to finish its round number `round`.
    void advanceToRound(TextFeedService &service, int milliseconds, int round) {
        clock.advanceMilliseconds(milliseconds);
        ASSERT_TRUE(eventually([&] { return service.completedRounds() >= round; }));
        EXPECT_EQ(service.completedRounds(), round);
    }
    // Gives a wrongly woken publisher time to run; the round count must not move.
    void expectNoRound(TextFeedService &service, int milliseconds) {
        int before = service.completedRounds();
        clock.advanceMilliseconds(milliseconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(service.completedRounds(), before);
    }

    platform::FakeClock clock;
    RecordingViewer inputs, outputs;
};

TEST_F(TextFeedTest, ListsArePublishedAfterOneAndAHalfSecondsThenOnlyWhenTheyChange) {
    TextFeedService service(clock, platform::virtualMidiPorts());
    subscribe(service);
    // A viewer is told the current text at once; the lists are still empty.
    EXPECT_EQ(inputs.received(), std::vector<std::string>{""});

    expectNoRound(service, 1499);
    advanceToRound(service, 1, 1);
    EXPECT_EQ(inputs.received(), (std::vector<std::string>{"", "In A;In B"}));
    EXPECT_EQ(outputs.received(), (std::vector<std::string>{"", "Out"}));
    EXPECT_EQ(service.feedText(MIDI_IN_LIST_FEED), "In A;In B");

    // Unchanged lists send nothing.
    expectNoRound(service, 14999);
    advanceToRound(service, 1, 2);
    EXPECT_EQ(inputs.received().size(), 2u);
    EXPECT_EQ(outputs.received().size(), 2u);

    // A device unplugged shows in the next round, and only in its own list.
    setenv("STUDIO_MIDI_INS", "In B", 1);
    advanceToRound(service, 15000, 3);
    EXPECT_EQ(inputs.received().back(), "In B");
    EXPECT_EQ(outputs.received().size(), 2u);
}

TEST_F(TextFeedTest, EmptyListsAreNeverPublishedBeforeAListWasSeen) {
    setenv("STUDIO_MIDI_INS", "", 1);
    TextFeedService service(clock, platform::virtualMidiPorts());
    subscribe(service);
    advanceToRound(service, 1500, 1);
    EXPECT_EQ(inputs.received(), std::vector<std::string>{""});
    EXPECT_EQ(outputs.received(), (std::vector<std::string>{"", "Out"}));

    // Once a list was published, its emptying is news too.
    setenv("STUDIO_MIDI_OUTS", "", 1);
    advanceToRound(service, 15000, 2);
    EXPECT_EQ(outputs.received(), (std::vector<std::string>{"", "Out", ""}));
}

TEST_F(TextFeedTest, DestroyedWithinTheFirstSecondsTheServiceStopsBeforePublishing) {
    auto service = std::make_unique<TextFeedService>(clock, platform::virtualMidiPorts());
    subscribe(*service);
    clock.advanceMilliseconds(1000);
    service.reset(); // joins the publisher, which waits for 1.5 s of the fake clock
    EXPECT_EQ(inputs.received(), std::vector<std::string>{""});
    EXPECT_EQ(outputs.received(), std::vector<std::string>{""});
}

TEST_F(TextFeedTest, FeedsAreFoundWithoutRegardToCaseThroughTheServiceMessages) {
    TextFeedService service(clock, platform::virtualMidiPorts());
    Dispatchable *entry = &service;
    ASSERT_TRUE(eventually([&] { return service.hasFeed(MIDI_OUT_LIST_FEED); }));
    EXPECT_EQ(dispatchCall<int32_t>(entry, TextFeedCode::hasFeed, -1, "rupo:version"), 1);
    EXPECT_EQ(dispatchCall<int32_t>(entry, TextFeedCode::hasFeed, -1, "RUPO:NOTHING"), 0);

    RecordingViewer viewer;
    dispatchSend(entry, TextFeedCode::registerViewer, "Rupo:Version", static_cast<Dispatchable *>(&viewer));
    EXPECT_EQ(viewer.received(), std::vector<std::string>{"Version 1.32 (September 19, 2025)"});
    dispatchSend(entry, TextFeedCode::registerViewer, "RUPO:NOTHING", static_cast<Dispatchable *>(&viewer));

    auto unregister = [&](const char *identifier) {
        return dispatchCall<int32_t>(entry, TextFeedCode::unregisterViewer, -1, identifier,
                                     static_cast<Dispatchable *>(&viewer));
    };
    EXPECT_EQ(unregister("RUPO:NOTHING"), 0);
    EXPECT_EQ(unregister(MIDI_IN_LIST_FEED), 0);
    EXPECT_EQ(unregister(VERSION_FEED), 1);
    EXPECT_EQ(unregister(VERSION_FEED), 0);
    service.setFeedText(VERSION_FEED, "changed");
    EXPECT_EQ(viewer.received().size(), 1u);
}

TEST(JoinedDeviceNames, StopAtTheFirstNameThatDoesNotFitInTheText) {
    const std::string fills1019(1019, 'x');
    struct Case {
        std::vector<std::string> names;
        std::string joined;
    } cases[] = {
        {{}, ""},
        {{"In A", "In B"}, "In A;In B"},
        {{"", "In B"}, ";In B"},
        {{fills1019, "abc"}, fills1019 + ";abc"},           // exactly 1023 characters
        {{fills1019, "abcd", "e"}, fills1019},              // 1024 would not fit; "e" is left out too
        {{std::string(1024, 'y'), "short"}, ""},            // the first name alone is too long
        {{std::string(1023, 'z')}, std::string(1023, 'z')}, // a single name of the whole size
    };
    for (const Case &c : cases)
        EXPECT_EQ(joinDeviceNames(c.names), c.joined) << c.names.size() << " names";
}

TEST_F(TextFeedTest, AnOldSynthesizerSettingTakesTheSynthesizersNameInTheFirstRoundOnly) {
    support::FakeHost host;
    host.install();
    host.settings["MIDIOutDevName"] = "Microsoft GS Wavetable SW Synth";
    setenv("STUDIO_MIDI_OUTS", "Midi Through:Port-0;FLUID Synth (128):Synth input port (128:0)", 1);
    TextFeedService service(clock, platform::virtualMidiPorts());
    service.hostKnown();
    subscribe(service);
    advanceToRound(service, 1500, 1);
    EXPECT_EQ(host.settings["MIDIOutDevName"], SOFTWARE_SYNTH_NAME);

    host.settings["MIDIOutDevName"] = "Microsoft GS Wavetable SW Synth";
    advanceToRound(service, 15000, 2);
    EXPECT_EQ(host.settings["MIDIOutDevName"], "Microsoft GS Wavetable SW Synth");
}

TEST(RenamedSynthesizerSetting, ChangesOnlyTheOldNameAndOnlyWhenTheSynthesizerIsThere) {
    const std::vector<std::string> withSynth{"FLUID Synth (128):Synth input port (128:0)"};
    const std::vector<std::string> withoutSynth{"Midi Through:Port-0"};
    EXPECT_EQ(renamedSynthesizerSetting("Microsoft GS Wavetable SW Synth", withSynth), SOFTWARE_SYNTH_NAME);
    EXPECT_EQ(renamedSynthesizerSetting("Microsoft GS Wavetable SW Synth", withoutSynth),
              "Microsoft GS Wavetable SW Synth");
    EXPECT_EQ(renamedSynthesizerSetting("Microsoft GS Wavetable SW Synth ", withSynth),
              "Microsoft GS Wavetable SW Synth ");
    EXPECT_EQ(renamedSynthesizerSetting("My Piano", withSynth), "My Piano");
}

} // namespace
