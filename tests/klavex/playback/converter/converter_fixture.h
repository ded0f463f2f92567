// A small host for driving the playback converter through the dispatch convention: settings and
// metadata in memory, a playback core and host items that record what they are told, a track info,
// a chunk list that keeps every block, and builders for song files written byte by byte.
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
#include "runtime/hostapi.h"

using Bytes = std::vector<uint8_t>;

// One host configuration item with text values (810 getData, 820 setData).
class HostItem final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::map<std::string, std::string> values;
    int setDataCalls = 0;
};

// The playback core (service `cadm`).
class FakeCore final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::string playstring;
    int32_t volume = 200;
    std::vector<int32_t> buttons;
    std::vector<int32_t> seeks;
    std::vector<int32_t> volumesSet;
};

class FakeCoreFactory final : public Dispatchable {
  public:
    explicit FakeCoreFactory(FakeCore &core) : core(core) {}
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    FakeCore &core;
};

class ConverterHost final : public HostApi {
  public:
    ConverterHost();
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    std::map<std::string, std::string> settings;
    // Per-song metadata: (item, field) -> value.
    std::map<std::pair<std::string, std::string>, int32_t> metadata;
    std::vector<std::pair<std::string, int32_t>> metadataWrites; // field, value
    std::map<std::string, std::unique_ptr<HostItem>> items;      // by GUID text
    FakeCore core;
    FakeCoreFactory coreFactory{core};

    HostItem *item(const GUID &guid, bool create = true);
};

class FakeTrackInfo final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::string path;
    std::string title = "Test Song";
    int32_t lengthMs = -1; // set by the song information (390)
};

struct RecordedBlock {
    std::string type;
    std::vector<int16_t> samples; // interleaved left, right
    int32_t rate = 0, bits = 0, channels = 0;
    int sampleFrames() const { return static_cast<int>(samples.size() / 2); }
};

class RecordingChunks final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::vector<RecordedBlock> blocks;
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

    std::filesystem::path folder;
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
