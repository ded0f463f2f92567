// The paced sink on a fake clock: it holds the pace of the audio, and every break in the stream
// (a pause, a discard, a finish) starts its clock again, so standing still is never made up.
#include "host/playback/audio_sink.h"
#include "platform/timer/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace host {
namespace {

constexpr int RATE = 1000;

struct Recorded : AudioSink {
    std::vector<std::string> &log;
    explicit Recorded(std::vector<std::string> &log) : log(log) {}
    bool write(const AudioFormat &, const void *, size_t) override {
        log.push_back("write");
        return true;
    }
    bool finish() override {
        log.push_back("finish");
        return true;
    }
    void pause(bool held) override { log.push_back(held ? "hold" : "go on"); }
    void discard() override { log.push_back("discard"); }
};

struct PacedOnFakeClock {
    platform::FakeClock clock;
    std::vector<std::string> log;
    int64_t waited = 0; // microseconds the sink waited, all told
    std::unique_ptr<AudioSink> sink =
        makePacedSink(std::make_unique<Recorded>(log), clock, [this](int64_t us) {
            waited += us;
            clock.advanceMicroseconds(us);
        });
    std::vector<int16_t> second = std::vector<int16_t>(RATE * 2, 0); // one second, 16-bit stereo

    // Hands over one second of audio; answers how long the sink waited for it.
    int64_t writeOneSecond() {
        int64_t before = waited;
        EXPECT_TRUE(sink->write({RATE, 16, 2}, second.data(), second.size() * sizeof(int16_t)));
        return waited - before;
    }
};

TEST(PacedSink, KeepsThePaceOfTheAudio) {
    PacedOnFakeClock paced;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(paced.writeOneSecond(), 1000000);
    // Time spent elsewhere while playing (a slow converter) is made up: the pace is the song's.
    paced.clock.advanceMilliseconds(400);
    EXPECT_EQ(paced.writeOneSecond(), 600000);
}

TEST(PacedSink, EveryBreakInTheStreamStartsTheClockAgain) {
    const std::vector<std::pair<const char *, std::function<void(AudioSink &)>>> breaks = {
        {"pause", [](AudioSink &sink) { sink.pause(true); }},
        {"discard", [](AudioSink &sink) { sink.discard(); }},
        {"finish", [](AudioSink &sink) { sink.finish(); }},
    };
    for (const auto &[name, breakStream] : breaks) {
        SCOPED_TRACE(name);
        PacedOnFakeClock paced;
        paced.writeOneSecond();
        breakStream(*paced.sink);
        paced.clock.advanceMilliseconds(60000); // a minute standing still
        paced.sink->pause(false);
        // The next second is heard over a second again, not handed over at once.
        EXPECT_EQ(paced.writeOneSecond(), 1000000);
        EXPECT_EQ(paced.writeOneSecond(), 1000000);
    }
}

TEST(PacedSink, PassesBreaksOnToTheSinkWithin) {
    PacedOnFakeClock paced;
    paced.writeOneSecond();
    paced.sink->pause(true);
    paced.sink->pause(false);
    paced.sink->discard();
    paced.sink->finish();
    EXPECT_EQ(paced.log, (std::vector<std::string>{"write", "hold", "go on", "discard", "finish"}));
}

} // namespace
} // namespace host
