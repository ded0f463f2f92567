// Sinks for making tapes and CDs: one file per song in a folder, one CD image with a CUE sheet,
// a part of one song, and WAV on standard output. The playback core plays the playlist into them
// as into any sink; beginSong() is called on the playback thread when the next song starts.
#pragma once

#include "host/playback/audio_sink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct SongStart {
    std::string name;      // the title, else the file name without its extension
    std::string title;     // empty when the song has none
    std::string performer; // the pianist, else the composer; may be empty
};

class BatchSink : public AudioSink {
  public:
    virtual void beginSong(const SongStart &song) = 0;
};

// A song's name as a file name: no '/', no control characters, not "." or "..", at most 200 bytes
// (UTF-8 sequences kept whole).
std::string safeFileName(const std::string &name);

// "NN - name.wav" (or .flac) in the folder, numbered from 1 with at least two digits.
std::unique_ptr<BatchSink> makeSongFilesSink(const std::string &folder, bool flac, int songCount);

// One 16-bit WAV file holding every song; each song starts on a CD sector (1/75 s), the silence
// before it filling the last sector of the one before. finish() writes the CUE sheet. A name that
// holds a double quote is refused (the sheet could not name it): the first write fails.
std::unique_ptr<BatchSink> makeCdImageSink(const std::string &wavPath, const std::string &cuePath);

// A CUE sheet for one WAV file with a track at each start (in sample frames at 44100 Hz).
struct CueTrack {
    std::string title, performer;
    uint64_t startFrame = 0;
};
std::string cueSheet(const std::string &wavFileName, const std::vector<CueTrack> &tracks);

// Passes on the audio from startMs to endMs (-1: to the end) of what it is given; once past the
// end it takes no more and calls `ended` once (the caller stops playback there).
std::unique_ptr<AudioSink> makeTrimSink(std::unique_ptr<AudioSink> inner, long startMs, long endMs,
                                        std::function<void()> ended);

// WAV on standard output; the header's sizes are set at the end when the output can seek, else
// they say "as long as there is".
std::unique_ptr<AudioSink> makeStandardOutputSink();

} // namespace host
