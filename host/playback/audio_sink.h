// Where the played audio goes: the sound card, a sound file or nowhere.
#pragma once

#include "host/playback/chunk_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Clock;
}

namespace host {

class AudioSink {
  public:
    virtual ~AudioSink() = default;

    // Takes whole sample frames of the given format (samples little-endian, 8-bit unsigned, wider
    // signed). False when the audio could not be taken; error() says why.
    virtual bool write(const AudioFormat &format, const void *data, size_t bytes) = 0;
    // Plays or writes out what is still held and closes; false on failure.
    virtual bool finish() = 0;
    // True for sinks that run faster than real time and so show progress on a terminal.
    virtual bool showsProgress() const { return false; }
    // The playback pauses (true) or goes on (false). A sink that plays at its own pace holds what
    // it has queued meanwhile; one that keeps a pace takes the first block after it as "now".
    virtual void pause(bool) {}
    // What was handed over is no longer wanted (a seek, a stop or a skip): what is still queued is
    // dropped where it can be, and the next block is heard from now on.
    virtual void discard() {}

    const std::string &error() const { return errorText; }

  protected:
    std::string errorText;
};

// The sink an output setting names: "audio" or "DirectSound" for the sound card, "null", or a
// path ending in .wav or .flac. nullptr (and a reason) for anything else.
std::unique_ptr<AudioSink> makeAudioSink(const std::string &output, bool realtime, std::string &error);
// True when the text names an output makeAudioSink knows; else false and why.
bool namesAnOutput(const std::string &output, std::string &why);

std::unique_ptr<AudioSink> makeNullSink(bool realtime);
// A WAV file's 32-bit sizes count at most this many bytes of audio (its header included).
inline constexpr uint64_t MAX_WAV_AUDIO_BYTES = 0xFFFFFFFFull - 1024;
std::unique_ptr<AudioSink> makeSoundFileSink(const std::string &path, bool flac,
                                             uint64_t maxWavAudioBytes = MAX_WAV_AUDIO_BYTES);
std::unique_ptr<AudioSink> makeSoundCardSink();
// Hands the audio to inner no faster than it would play. The first block sets the clock, and so
// does the first after a pause, a discard or a finish.
std::unique_ptr<AudioSink> makePacedSink(std::unique_ptr<AudioSink> inner);
// The same on a given clock, waiting through `wait` (microseconds); tests pass a fake clock that
// the wait moves on.
std::unique_ptr<AudioSink> makePacedSink(std::unique_ptr<AudioSink> inner, platform::Clock &clock,
                                         std::function<void(int64_t)> wait);

} // namespace host
