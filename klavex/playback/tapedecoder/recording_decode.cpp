/*
 * Decodes a recording into songs and writes each one as a Pianocorder or MIDI file.
 * decodeRecording checks the output's extension and the input's access before any sound is read,
 * has readRecording feed the file block by block to a TapeStream, then writes the songs. The
 * outcome passed between them carries the decoding, whether the user stopped it, and the lengths
 * read and declared, whose comparison shows a recording cut short. text ends up holding either an
 * error or the report.
 */
#include "klavex/playback/tapedecoder/recording_decode.h"

#include "klavex/playback/conversion/song_conversion.h"
#include "klavex/playback/tapedecoder/wav_header.h"

#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t READ_BLOCK_FRAMES = 16384;
constexpr int LARGEST_CHANNEL_COUNT = 8;
constexpr int LOWEST_SAMPLE_RATE = 8000;
constexpr int HIGHEST_SAMPLE_RATE = 384000;

std::string rateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", rate);
    return text;
}

std::string summaryOf(const DecodedTapeSong &song, const std::string &file, double rateFactor) {
    std::string text = file + ": " + std::to_string(song.frames.size()) + " frames (" +
                       std::to_string(song.framesRead) + " read, " + std::to_string(song.framesRepaired) +
                       " repaired, " + std::to_string(song.framesLost) + " lost)";
    text += ", " + rateText(song.meanRate * rateFactor) + " bit/s";
    // The drift is the spread of the rates as a share of their mean: 4400 to 4600 around 4500
    // gives 4.4 %. rateFactor would cancel out, so it is left off; a mean of 0 gives 0 instead of
    // a division by zero.
    double drift = song.meanRate > 0 ? (song.highestRate - song.lowestRate) * 100 / song.meanRate : 0;
    text += " (" + rateText(song.lowestRate * rateFactor) + " to " + rateText(song.highestRate * rateFactor) +
            ", drift " + rateText(drift) + " %)";
    for (const TapeLoss &loss : song.losses) {
        char line[120];
        std::snprintf(line, sizeof line, "\n  lost %zu frame%s from frame %zu, at %.2f s", loss.frameCount,
                      loss.frameCount == 1 ? "" : "s", loss.firstFrame, loss.seconds);
        text += line;
    }
    return text;
}

} // namespace

// False means that error is set. An interrupted read answers true with outcome.stopped set and no
// decoding filled in, so callers must look at stopped before the songs. A longestSeconds of 0 or
// less sets no limit.
bool readRecording(const std::string &path, const TapeDecoder::Progress &progress, RecordingRead &outcome,
                   std::string &error, double longestSeconds) {
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        // libsndfile reads FLAC only from a file it can seek in.
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            error +=
                " (through a pipe only WAV recordings can be read; give a FLAC recording by its file name)";
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        error = path + " holds no sound";
        return false;
    }
    // Beyond these a header is damaged (or the recording no tape), and the decoder's buffers, which
    // follow the rate and the channels, would not stay small.
    if (info.channels > LARGEST_CHANNEL_COUNT || info.samplerate < LOWEST_SAMPLE_RATE ||
        info.samplerate > HIGHEST_SAMPLE_RATE) {
        sf_close(file);
        error = "decode reads recordings of 1 to " + std::to_string(LARGEST_CHANNEL_COUNT) + " channels at " +
                std::to_string(LOWEST_SAMPLE_RATE / 1000) + " to " +
                std::to_string(HIGHEST_SAMPLE_RATE / 1000) + " kHz, and " + path + " has " +
                std::to_string(info.channels) + " at " + std::to_string(info.samplerate) + " Hz";
        return false;
    }
    const auto channels = static_cast<size_t>(info.channels);
    const double rate = info.samplerate;
    // The header's length: a WAV file's own (libsndfile gives what the file holds), else the
    // library's (a FLAC file's stream information).
    long long declared = declaredWavFrames(path);
    const bool lengthKnown = info.frames > 0 && info.frames < SF_COUNT_MAX;
    // A WAV file without a length of its own keeps a negative one here: the library's count is
    // what the file holds, so comparing with it could not show a cut.
    if (declared < 0 && lengthKnown && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV)
        declared = info.frames;
    TapeStream stream(channels, rate);
    std::vector<float> block(READ_BLOCK_FRAMES * channels);
    std::vector<const float *> starts(channels);
    // Samples are interleaved, so channel c begins at sample c and goes on in steps of the channel
    // count: in stereo, channel 1 is samples 1, 3, 5 and so on.
    for (size_t c = 0; c < channels; c++)
        starts[c] = block.data() + c;
    unsigned long long read = 0;
    // No percent equals -1, so the first block read is reported.
    int reported = -1;
    size_t blocksUnreported = 0;
    for (;;) {
        sf_count_t got = sf_readf_float(file, block.data(), static_cast<sf_count_t>(READ_BLOCK_FRAMES));
        if (got <= 0)
            break;
        stream.add(starts.data(), channels, static_cast<size_t>(got));
        read += static_cast<unsigned long long>(got);
        // Tested after the block is added, so the read may pass the limit: 1 s at 44100 Hz takes
        // three blocks, 49152 frames.
        if (longestSeconds > 0 && static_cast<double>(read) >= longestSeconds * rate)
            break;
        // The share read; also now and then when the length is unknown (a pipe), so that an
        // interruption is heard.
        int percent = lengthKnown ? static_cast<int>(std::min<unsigned long long>(
                                        99, read * 100 / static_cast<unsigned long long>(info.frames)))
                                  : 0;
        // An unchanged percent is repeated after 16 blocks, about 5.9 s of sound at 44100 Hz. The
        // counter advances when the percent has not changed, and starts again with each report.
        if (progress && (percent != reported || ++blocksUnreported >= 16)) {
            reported = percent;
            blocksUnreported = 0;
            if (!progress(percent)) {
                outcome.stopped = true;
                break;
            }
        }
    }
    sf_close(file);
    // A read that blocked (a pipe) may have ended with the interruption.
    if (!outcome.stopped && progress && !progress(reported < 0 ? 0 : reported))
        outcome.stopped = true;
    if (outcome.stopped)
        return true;
    outcome.decoding = stream.finish();
    outcome.secondsRead = static_cast<double>(read) / rate;
    if (declared > 0)
        outcome.secondsDeclared = static_cast<double>(declared) / rate;
    // The loop stops at 99, so 100 is reported once the last stretch has been decoded too.
    if (progress)
        progress(100);
    return true;
}

std::string numberedOutput(const std::string &output, size_t number, size_t count) {
    if (count <= 1)
        return output;
    size_t slash = output.find_last_of('/');
    size_t dot = output.find_last_of('.');
    // A dot before the last slash belongs to a directory: song 2 of "out/a.b/tape" becomes
    // "out/a.b/tape-2", while "tape.pc" becomes "tape-2.pc".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = output.size();
    return output.substr(0, dot) + "-" + std::to_string(number) + output.substr(dot);
}

SongToolsResult decodeRecording(const std::string &recording, const std::string &output, bool halfSpeed,
                                const TapeDecoder::Progress &progress, std::string &text) {
    const bool toPc = hasExtension(output, ".pc");
    const bool toMidi = hasExtension(output, ".mid") || hasExtension(output, ".midi");
    if (!toPc && !toMidi) {
        text = "decode writes Pianocorder songs (.pc) or MIDI files (.mid): give such an output";
        return SongToolsResult::badRequest;
    }
    // Tested apart from the opening, so that a file that cannot be accessed answers cannotRead,
    // while one that opens but fails in readRecording answers notASong.
    if (access(recording.c_str(), R_OK) != 0) {
        text = "cannot read " + recording;
        return SongToolsResult::cannotRead;
    }
    RecordingRead outcome;
    if (!readRecording(recording, progress, outcome, text))
        return SongToolsResult::notASong;
    if (outcome.stopped) {
        text = "the decoding of " + recording + " was stopped; no song was written";
        return SongToolsResult::stopped;
    }
    TapeDecoding &decoding = outcome.decoding;
    std::string cut;
    // A declared length of 0 means none is known, and nothing is compared. At 44100 Hz, 4410000
    // frames declared and 4400000 read give 100.00 s against 99.77 s, a cut.
    if (outcome.secondsDeclared > 0 && outcome.secondsRead + 1e-9 < outcome.secondsDeclared) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "%s ends at %.2f s, before its header does (%.2f s): the recording was cut short "
                      "or is still being written",
                      recording.c_str(), outcome.secondsRead, outcome.secondsDeclared);
        cut = line;
    }
    if (decoding.songs.empty()) {
        text = "no Pianocorder signal found in " + recording + (cut.empty() ? "" : "\n" + cut);
        return SongToolsResult::noSignal;
    }
    // A tape recorded at half speed shows half its bit rate. The doubling comes before the
    // rounding below: a mean of 2250.3 is stored as 4501.
    const double rateFactor = halfSpeed ? 2.0 : 1.0;
    text = "Found " + std::to_string(decoding.songs.size()) + " song" +
           (decoding.songs.size() == 1 ? "" : "s") + " on the " +
           (decoding.channel == 0   ? "left"
            : decoding.channel == 1 ? "right"
                                    : "other") +
           " channel";
    for (size_t i = 0; i < decoding.songs.size(); i++) {
        DecodedTapeSong &decoded = decoding.songs[i];
        FrameSong song;
        song.frames = std::move(decoded.frames);
        song.dataRate = static_cast<int32_t>(std::lround(decoded.meanRate * rateFactor));
        std::string file = numberedOutput(output, i + 1, decoding.songs.size());
        std::string error;
        bool written =
            toPc ? writePianocorderFile(file, song, error) : frameSongToMidiFile(song, 100, 0, file, error);
        // The error replaces the report so far; files written for earlier songs are left in place.
        if (!written) {
            text = error;
            return SongToolsResult::cannotWrite;
        }
        // The frames go back because summaryOf prints their count, which would be taken from a
        // moved-from vector otherwise.
        decoded.frames = std::move(song.frames);
        text += "\n" + summaryOf(decoded, file, rateFactor);
    }
    // By now every song has been written, so cutShort, unlike the other failures, comes with a
    // full set of output files.
    if (!cut.empty()) {
        text += "\n" + cut + "; the last song may end early";
        return SongToolsResult::cutShort;
    }
    return SongToolsResult::ok;
}
