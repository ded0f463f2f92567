// The null sink: takes audio and drops it, optionally no faster than it would play.
#include "host/playback/audio_sink.h"

#include <chrono>
#include <thread>

namespace host {

namespace {

class NullAudioSink : public AudioSink {
  public:
    explicit NullAudioSink(bool realtime) : realtime(realtime) {}

    bool write(const AudioFormat &format, const void *, size_t bytes) override {
        if (!format.valid()) {
            errorText = "unusable audio format " + describe(format);
            return false;
        }
        if (!realtime)
            return true;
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

    bool finish() override { return true; }

  private:
    bool realtime;
    bool started = false;
    std::chrono::steady_clock::time_point playedUntil;
};

} // namespace

std::unique_ptr<AudioSink> makeNullSink(bool realtime) {
    return std::make_unique<NullAudioSink>(realtime);
}

} // namespace host
