// One output kept open over every playback of a run: the windowed mode plays the playlist again
// and again (Play after Stop), and a sound file is to hold all of it, in the order it was heard.
#pragma once

#include "host/playback/audio_sink.h"

namespace host {

class RunLongSink : public AudioSink {
  public:
    explicit RunLongSink(std::unique_ptr<AudioSink> inner) : inner(std::move(inner)) {}

    bool write(const AudioFormat &format, const void *data, size_t bytes) override;
    // The end of one playback: the output stays open for the next one.
    bool finish() override { return errorText.empty(); }
    bool showsProgress() const override { return inner->showsProgress(); }
    void pause(bool held) override { inner->pause(held); }
    void discard() override { inner->discard(); }

    // The end of the run: the output is written out and closed; false (and error()) on failure.
    bool close();

  private:
    std::unique_ptr<AudioSink> inner;
    bool closed = false;
};

} // namespace host
