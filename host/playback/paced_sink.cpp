// A sink that hands audio on no faster than it would play, for outputs that would otherwise take
// it as fast as the machine allows. Its clock starts again at every break in the stream (a pause,
// a seek, a stop), so the time spent standing still is never made up by racing ahead.
#include "host/playback/audio_sink.h"
#include "platform/timer/clock.h"

#include <chrono>
#include <thread>

namespace host {

namespace {

class PacedSink : public AudioSink {
  public:
    PacedSink(std::unique_ptr<AudioSink> inner, platform::Clock &clock, std::function<void(int64_t)> wait)
        : inner(std::move(inner)), clock(clock), wait(std::move(wait)) {}

    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        if (!inner->write(format, data, bytes)) {
            errorText = inner->error();
            return false;
        }
        if (format.sampleRate <= 0)
            return true;
        int64_t now = clock.nowMicroseconds();
        if (!started || format.sampleRate != rate) {
            started = true;
            startedAt = now;
            framesSinceStart = 0;
            rate = format.sampleRate;
        }
        // Wait until the audio handed over since the clock started would have been heard.
        framesSinceStart += static_cast<int64_t>(bytes / static_cast<size_t>(format.frameBytes()));
        int64_t playedUntil = startedAt + framesSinceStart * 1000000 / rate;
        if (playedUntil > now)
            wait(playedUntil - now);
        return true;
    }

    bool finish() override {
        started = false;
        if (inner->finish())
            return true;
        errorText = inner->error();
        return false;
    }

    void pause(bool held) override {
        started = false;
        inner->pause(held);
    }

    void discard() override {
        started = false;
        inner->discard();
    }

  private:
    std::unique_ptr<AudioSink> inner;
    platform::Clock &clock;
    std::function<void(int64_t)> wait;
    bool started = false;
    int64_t startedAt = 0;
    int64_t framesSinceStart = 0;
    int rate = 0;
};

} // namespace

std::unique_ptr<AudioSink> makePacedSink(std::unique_ptr<AudioSink> inner, platform::Clock &clock,
                                         std::function<void(int64_t)> wait) {
    return std::make_unique<PacedSink>(std::move(inner), clock, std::move(wait));
}

std::unique_ptr<AudioSink> makePacedSink(std::unique_ptr<AudioSink> inner) {
    return makePacedSink(std::move(inner), platform::systemClock(), [](int64_t microseconds) {
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    });
}

} // namespace host
