// Driving the playback converter through the dispatch convention: the shared fake host with its
// playback core and host items, a track info, a chunk list that keeps every block, recorders of
// the display links, and song files written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "klavex/display/console/superscan_console.h"
#include "klavex/playback/converter/display_links.h"
#include "klavex/playback/converter/pianocorder_converter.h"
#include "platform/timer/clock.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_playback.h"
#include "tests/support/temporary_folder.h"

using Bytes = std::vector<uint8_t>;

using HostItem = support::HostItem;
using FakeCore = support::FakeCore;
using FakeCoreFactory = support::FakeCoreFactory;
using FakeTrackInfo = support::FakeTrackInfo;
using RecordedBlock = support::RecordedBlock;
using RecordingChunks = support::RecordingChunks;

// The shared fake host as the converter meets it: the playback core offered, every token valid,
// and the host's output item set to the sound card.
class ConverterHost final : public support::FakeHost {
  public:
    ConverterHost();
};

struct RollViewCall {
    PianocorderFrame frame;
    bool seekHappened;
};

class RecordingRollView final : public RollViewLink {
  public:
    void feedFrame(const PianocorderFrame &frame, bool seekHappened) override {
        frames.push_back({frame, seekHappened});
    }
    void clearRoll() override { clears++; }
    std::vector<RollViewCall> frames;
    int clears = 0;
};

class RecordingControlWindow final : public ControlWindowLink {
  public:
    void postMessage(int32_t message, intptr_t first, intptr_t second) override {
        posted.push_back({message, first, second});
    }
    struct Posted {
        int32_t message;
        intptr_t first, second;
    };
    std::vector<Posted> posted;
};

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned flags;
};

// A frame song: a 32-byte header and the frames.
Bytes pianocorderSong(const std::vector<PianocorderFrame> &frames, uint16_t dataRate = 4500,
                      uint8_t rollType = 1, uint32_t declaredFrames = UINT32_MAX);
// count frames, each naming its index in bytes 2 and 3 (keys), nothing else set.
std::vector<PianocorderFrame> numberedFrames(int count);
int frameNumber(const PianocorderFrame &frame);

// A one-track Standard MIDI file (format 0, 480 ticks per beat) with the given track events
// (delta-time bytes included); the end-of-track event is added.
Bytes midiSong(const Bytes &trackEvents);

class ConverterTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string write(const std::string &name, const Bytes &bytes);
    std::string path(const std::string &name) const { return (folder / name).string(); }
    void setSetting(const std::string &name, const std::string &value) { host.settings[name] = value; }
    // Makes the converter and points the track info and core at the song.
    PianocorderConverter &converterFor(const std::string &songPath);
    // One processData call; answers its result.
    int32_t call();
    // Calls until the converter answers 0 or limit calls were made; answers the calls that delivered.
    int playToEnd(int limit = 100000);
    int32_t coreEvent(int32_t event, int32_t param1);
    // The frames written to the interface device so far.
    std::vector<PianocorderFrame> deviceFrames() const;
    std::vector<std::string> rateLog() const;
    std::vector<std::string> midiLog() const;

    support::TemporaryFolder temporary{"converter"};
    std::filesystem::path folder = temporary.folder();
    ConverterHost host;
    platform::FakeClock clock;
    FakeTrackInfo trackInfo;
    RecordingChunks chunks;
    // Outlive the converter, which reaches them until it is destroyed.
    RecordingRollView rollView;
    RecordingControlWindow window;
    // Makes a console the converter feeds (it does not tick, so its queue only grows).
    SuperscanConsole &startConsole();
    std::unique_ptr<SuperscanConsole> console;
    std::unique_ptr<PianocorderConverter> converter;
    std::vector<ShownBox> boxes;
};
