#include "klavex/playback/tapedecoder/recording_decode.h"

#include "klavex/playback/conversion/song_conversion.h"

#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <unistd.h>

namespace {

constexpr size_t READ_BLOCK_FRAMES = 65536;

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

bool readRecording(const std::string &path, Recording &recording, std::string &error) {
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        error = path + " holds no sound";
        return false;
    }
    const auto channels = static_cast<size_t>(info.channels);
    recording.sampleRate = info.samplerate;
    std::vector<float> block(READ_BLOCK_FRAMES * channels);
    auto readBlock = [&]() {
        sf_count_t got = sf_readf_float(file, block.data(), static_cast<sf_count_t>(READ_BLOCK_FRAMES));
        return got > 0 ? static_cast<size_t>(got) : 0;
    };
    std::vector<LevelMeter> levels(channels);
    std::vector<std::vector<float>> openings(channels);
    const auto openingLength = static_cast<size_t>(TapeDecoder::OPENING_SECONDS * info.samplerate);
    for (size_t got = readBlock(); got > 0; got = readBlock())
        for (size_t i = 0; i < got; i++)
            for (size_t c = 0; c < channels; c++) {
                levels[c].add(block[i * channels + c]);
                if (openings[c].size() < openingLength)
                    openings[c].push_back(block[i * channels + c]);
            }
    recording.channel = TapeDecoder().signalChannel(openings, levels, recording.sampleRate);
    recording.samples.clear();
    if (recording.channel >= 0 && sf_seek(file, 0, SEEK_SET) == 0) {
        if (info.frames > 0)
            recording.samples.reserve(static_cast<size_t>(info.frames));
        const auto channel = static_cast<size_t>(recording.channel);
        for (size_t got = readBlock(); got > 0; got = readBlock())
            for (size_t i = 0; i < got; i++)
                recording.samples.push_back(block[i * channels + channel]);
    }
    sf_close(file);
    return true;
}

std::string numberedOutput(const std::string &output, size_t number, size_t count) {
    if (count <= 1)
        return output;
    size_t slash = output.find_last_of('/');
    size_t dot = output.find_last_of('.');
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
    if (access(recording.c_str(), R_OK) != 0) {
        text = "cannot read " + recording;
        return SongToolsResult::cannotRead;
    }
    Recording sound;
    if (!readRecording(recording, sound, text))
        return SongToolsResult::notASong;
    TapeDecoding decoding = TapeDecoder().decodeChannel(sound.samples, sound.sampleRate, progress);
    decoding.channel = sound.channel;
    if (decoding.songs.empty()) {
        text = "no Pianocorder signal found in " + recording;
        return SongToolsResult::noSignal;
    }
    const double rateFactor = halfSpeed ? 2.0 : 1.0;
    text = "Found " + std::to_string(decoding.songs.size()) + " song" +
           (decoding.songs.size() == 1 ? "" : "s") + " on the " +
           (decoding.channel == 0   ? "left"
            : decoding.channel == 1 ? "right"
                                    : "other") +
           " channel";
    for (size_t i = 0; i < decoding.songs.size(); i++) {
        const DecodedTapeSong &decoded = decoding.songs[i];
        FrameSong song;
        song.frames = decoded.frames;
        song.dataRate = static_cast<int32_t>(std::lround(decoded.meanRate * rateFactor));
        std::string file = numberedOutput(output, i + 1, decoding.songs.size());
        std::string error;
        bool written =
            toPc ? writePianocorderFile(file, song, error) : frameSongToMidiFile(song, 100, 0, file, error);
        if (!written) {
            text = error;
            return SongToolsResult::cannotWrite;
        }
        text += "\n" + summaryOf(decoded, file, rateFactor);
    }
    return SongToolsResult::ok;
}
