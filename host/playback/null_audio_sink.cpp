// The null sink: takes audio and drops it, optionally no faster than it would play.
#include "host/playback/audio_sink.h"

namespace host {

namespace {

class NullAudioSink : public AudioSink {
  public:
    bool write(const AudioFormat &format, const void *, size_t) override {
        if (format.valid())
            return true;
        errorText = "unusable audio format " + describe(format);
        return false;
    }

    bool finish() override { return true; }
};

} // namespace

std::unique_ptr<AudioSink> makeNullSink(bool realtime) {
    std::unique_ptr<AudioSink> sink = std::make_unique<NullAudioSink>();
    return realtime ? makePacedSink(std::move(sink)) : std::move(sink);
}

} // namespace host
