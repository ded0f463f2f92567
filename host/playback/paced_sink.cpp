// A sink that hands audio on no faster than it would play, for outputs that would otherwise take
// it as fast as the machine allows.
#include "host/playback/audio_sink.h"

#include <chrono>
#include <thread>

namespace host {

namespace {

class PacedSink : public AudioSink {
  public:
    explicit PacedSink(std::unique_ptr<AudioSink> inner) : inner(std::move(inner)) {}

    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        if (!inner->write(format, data, bytes)) {
            errorText = inner->error();
            return false;
        }
        auto now = std::chrono::steady_clock::now();
        if (!started) {
            started = true;
            playedUntil = now;
        }
        // Sleep until the audio handed over so far would have been heard.
        double seconds =
            static_cast<double>(bytes / static_cast<size_t>(format.frameBytes())) / format.sampleRate;
        playedUntil += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
        if (playedUntil > now)
            std::this_thread::sleep_until(playedUntil);
        return true;
    }

    bool finish() override {
        if (inner->finish())
            return true;
        errorText = inner->error();
        return false;
    }

  private:
    std::unique_ptr<AudioSink> inner;
    bool started = false;
    std::chrono::steady_clock::time_point playedUntil;
};

} // namespace

std::unique_ptr<AudioSink> makePacedSink(std::unique_ptr<AudioSink> inner) {
    return std::make_unique<PacedSink>(std::move(inner));
}

} // namespace host
