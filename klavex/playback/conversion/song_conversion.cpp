#include "klavex/playback/conversion/song_conversion.h"

#include "klavex/playback/conversion/midi_file_writer.h"
#include "klavex/playback/converter/frame_adjust.h"
#include "klavex/playback/convertermidi/converter_midi.h"
#include "klavex/playback/encoder/frame_encoder.h"
#include "klavex/playback/readers/pianocorder_file.h"
#include "klavex/playback/readers/reader_factory.h"
#include "klavex/playback/readers/song_reader.h"
#include "klavex/settings/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unistd.h>

namespace {

// A stroke ends its minimum length, and sounds, seven frames after the encoder got its event (one
// frame more or less by where in the frame the event fell). Its key goes down up to three frames
// earlier still, by its minimum length and lead: a song's frames start PREROLL_FRAMES before the
// song, so that a note at its very start keeps its whole stroke.
constexpr int ENCODER_SOUNDING_DELAY_FRAMES = 7;
constexpr int PREROLL_FRAMES = 4;
// Keys and pedals are forced up after at most this many frames.
constexpr int LONGEST_HOLD_FRAMES = 2637;
constexpr int STANDARD_RATE = 4500;
// The most frames a .pc file that the player loads can hold.
constexpr size_t MOST_PIANOCORDER_FRAMES =
    (MAX_SONG_FILE_BYTES - PIANOCORDER_HEADER_SIZE) / PianocorderFrame::SIZE;

uint8_t velocitySetting(IntAttribute &setting) {
    return static_cast<uint8_t>(std::clamp(setting.getValueAsInt(), 0, 127));
}

bool hasKeyOrPedal(const PianocorderFrame &frame) {
    if ((frame.bytes[0] & 0xC0) != 0)
        return true;
    for (int i = 2; i <= 6; i++)
        if (frame.bytes[i] != 0 || frame.bytes[i + 7] != 0)
            return true;
    return false;
}

// The decoders follow the live transposition and volume offset; a conversion runs outside
// playback and sets them for its own duration.
class LiveValuesForConversion {
  public:
    explicit LiveValuesForConversion(int transpose)
        : savedTranspose(liveTransposeOffset.exchange(transpose)), savedVolume(liveVolumeOffset.exchange(0)) {
    }
    ~LiveValuesForConversion() {
        liveTransposeOffset = savedTranspose;
        liveVolumeOffset = savedVolume;
    }
    LiveValuesForConversion(const LiveValuesForConversion &) = delete;
    LiveValuesForConversion &operator=(const LiveValuesForConversion &) = delete;

  private:
    int32_t savedTranspose;
    int32_t savedVolume;
};

std::string countText(size_t count, const char *unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

} // namespace

bool hasExtension(const std::string &path, const char *extension) {
    size_t length = std::char_traits<char>::length(extension);
    return path.size() > length && strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

bool eventSongToFrames(const std::string &path, int tempoPercent, int transpose, FrameSong &song,
                       std::string &error, uint16_t pianoChannels) {
    std::unique_ptr<SongReader> reader(openSongReader(path.c_str(), true));
    if (reader == nullptr) {
        error = path + " is no song that can be converted (MIDI, ESEQ or Pianocorder)";
        return false;
    }
    LiveValuesForConversion live(0);
    reader->setTempoPercent(tempoPercent);
    song = FrameSong{};
    song.dataRate = std::clamp(Datarate.getValueAsInt(), 1, 0xFFFF);

    FrameEncoder encoder;
    encoder.reset();
    encoder.setRange(velocitySetting(MIDImin), velocitySetting(MIDImax));
    ConverterMidi midi;
    midi.setVelocityRange(MIDImin.getValueAsInt(), MIDImax.getValueAsInt());
    midi.buildVelocityRemap(0);
    midi.forcedPianoChannels = pianoChannels;
    midi.resetPianoChannels();
    midi.song = ConverterMidiSong{reader.get(), &encoder, nullptr, song.dataRate, false, 0, 0};
    midi.clock.clear();
    midi.clock.ticksPerBit = reader->ticksPerSecond() / song.dataRate;

    MidiOutList messages;
    // The frames are built in place in the song, and the pre-roll cut from their front at the end.
    // A run of like frames without a key or pedal is only counted until something else follows, so
    // that a song's silence after its last note costs no memory and is not held against the limit.
    std::vector<PianocorderFrame> &frames = song.frames;
    const size_t first = ENCODER_SOUNDING_DELAY_FRAMES - PREROLL_FRAMES;
    PianocorderFrame silence = PianocorderFrame::blank();
    size_t silencePending = 0;
    auto keep = [&](size_t count, const PianocorderFrame &frame) {
        if (frames.size() + count > MOST_PIANOCORDER_FRAMES + first) {
            error = path + " would become a Pianocorder song larger than the " +
                    std::to_string(MAX_SONG_FILE_BYTES >> 20) + " MiB the player loads; nothing was written";
            frames = {};
            return false;
        }
        frames.insert(frames.end(), count, frame);
        return true;
    };
    auto append = [&](const PianocorderFrame &frame) {
        const bool silent = !hasKeyOrPedal(frame);
        if (silencePending > 0 &&
            (!silent || std::memcmp(frame.bytes, silence.bytes, PianocorderFrame::SIZE) != 0)) {
            if (!keep(silencePending, silence))
                return false;
            silencePending = 0;
        }
        if (!silent)
            return keep(1, frame);
        silence = frame;
        silencePending++;
        return true;
    };
    for (;;) {
        PianocorderFrame frame = PianocorderFrame::blank();
        messages.clear();
        ReaderResult result = midi.eventPump(frame, messages);
        if (result == READER_DAMAGED) {
            error = path + " is damaged";
            return false;
        }
        // As in playback, the frame of the call that meets the end gives way to the encoder's tail.
        if (result != READER_OK)
            break;
        if (!append(frame))
            return false;
    }
    for (int i = 0; i < LONGEST_HOLD_FRAMES; i++) {
        const PianocorderFrame frame = encoder.emit();
        if (!append(frame))
            return false;
        if (!hasKeyOrPedal(frame) && i >= FrameEncoder::SLOT_COUNT)
            break;
    }
    while (!frames.empty() && !hasKeyOrPedal(frames.back()))
        frames.pop_back();
    frames.erase(frames.begin(),
                 frames.begin() + static_cast<std::ptrdiff_t>(std::min(first, frames.size())));
    frames.shrink_to_fit();
    for (PianocorderFrame &frame : frames)
        transposeKeys(frame, transpose);
    return true;
}

bool frameSongToMidiFile(const FrameSong &song, int tempoPercent, int transpose, const std::string &path,
                         std::string &error) {
    LiveValuesForConversion live(transpose);
    ConverterMidi midi;
    midi.setVelocityRange(MIDImin.getValueAsInt(), MIDImax.getValueAsInt());
    midi.song.bassVolumeOffset = song.bassVolumeOffset;
    midi.song.trebleVolumeOffset = song.trebleVolumeOffset;
    const double rate = song.dataRate != 0 ? song.dataRate : STANDARD_RATE;
    const double ticksPerFrame =
        PianocorderFrame::BIT_COUNT * MIDI_FILE_TICKS_PER_SECOND * 100.0 / (rate * tempoPercent);
    // An event falls in the middle of its frame, the song's pre-roll left out.
    auto tickOf = [ticksPerFrame](size_t frameIndex) {
        double frames = static_cast<double>(frameIndex) + 0.5 - PREROLL_FRAMES;
        return static_cast<uint64_t>(std::llround(std::max(0.0, frames) * ticksPerFrame));
    };

    std::vector<TimedMidiMessage> timed;
    MidiOutList list;
    // One blank frame after the song releases what is still down.
    for (size_t index = 0; index <= song.frames.size(); index++) {
        PianocorderFrame frame = index < song.frames.size() ? song.frames[index] : PianocorderFrame::blank();
        list.clear();
        if (song.rollType == ROLL_AMI_NICKELODEON)
            midi.decodeExtras7(frame, list);
        else if (song.rollType == ROLL_JAPANESE)
            midi.decodeExtras8(frame, list);
        midi.frameToMidi(frame, 0, list);
        for (const MidiOutMessage &message : list) {
            if (message.packed == 0)
                continue;
            size_t at = index;
            uint8_t status = message.packed & 0xFF;
            int note = (message.packed >> 8) & 0x7F;
            int velocity = (message.packed >> 16) & 0x7F;
            int key = note - midi.midiTranspose - PianocorderFrame::LOWEST_NOTE;
            // A stroke sounds once it has lasted its minimum length.
            if (status == 0x90 && velocity > 0 && key >= 0 && key < 80) {
                int code = key < 40 ? frame.bassVolume() : frame.trebleVolume();
                at += static_cast<size_t>(FrameEncoder::minimumHoldFrames(code) - 1);
            }
            timed.push_back({tickOf(at), message.packed});
        }
        // Each message takes a few bytes of the file: past what the player loads, stop at once.
        if (tooLargeToLoad(timed.size() * SHORTEST_WRITTEN_MESSAGE_BYTES, error))
            return false;
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TimedMidiMessage &a, const TimedMidiMessage &b) { return a.tick < b.tick; });
    return writeMidiFile(path, timed, error);
}

SongToolsResult convertSong(const std::string &input, const std::string &output, int tempoPercent,
                            int transpose, std::string &text, uint16_t pianoChannels) {
    if (tempoPercent < CONVERSION_MIN_TEMPO || tempoPercent > CONVERSION_MAX_TEMPO) {
        text = "the tempo must be " + std::to_string(CONVERSION_MIN_TEMPO) + " to " +
               std::to_string(CONVERSION_MAX_TEMPO) + " percent";
        return SongToolsResult::badRequest;
    }
    if (transpose < -CONVERSION_MAX_TRANSPOSE || transpose > CONVERSION_MAX_TRANSPOSE) {
        text = "the transposition must be -" + std::to_string(CONVERSION_MAX_TRANSPOSE) + " to " +
               std::to_string(CONVERSION_MAX_TRANSPOSE) + " half steps";
        return SongToolsResult::badRequest;
    }
    if (access(input.c_str(), R_OK) != 0) {
        text = "cannot read " + input;
        return SongToolsResult::cannotRead;
    }
    const bool toPc = hasExtension(output, ".pc");
    const bool toMidi = hasExtension(output, ".mid") || hasExtension(output, ".midi");
    FrameSong song;
    std::string notPianocorder;
    const std::string damage = pianocorderFileDamage(input);
    if (!damage.empty()) {
        text = input + " is damaged: " + damage;
        return SongToolsResult::damaged;
    }
    if (readPianocorderFile(input, song, notPianocorder)) {
        if (!toMidi) {
            text = "a Pianocorder song converts to a MIDI file: give an output ending in .mid";
            return SongToolsResult::badRequest;
        }
        if (!frameSongToMidiFile(song, tempoPercent, transpose, output, text))
            return SongToolsResult::cannotWrite;
        text = "Wrote " + output + " from " + countText(song.frames.size(), "frame");
        return SongToolsResult::ok;
    }
    if (hasExtension(input, ".pc") && openSongReader(input.c_str(), true) == nullptr) {
        text = input + " is damaged: it has no Pianocorder header";
        return SongToolsResult::damaged;
    }
    if (!toPc) {
        text = "MIDI and ESEQ songs convert to Pianocorder songs: give an output ending in .pc";
        return SongToolsResult::badRequest;
    }
    if (!eventSongToFrames(input, tempoPercent, transpose, song, text, pianoChannels))
        return SongToolsResult::notASong;
    if (song.frames.empty()) {
        text = input + ": the song has no piano part (no channel plays a piano program); "
                       "--piano-channels LIST sends channels to the piano";
        return SongToolsResult::noPianoPart;
    }
    if (!writePianocorderFile(output, song, text))
        return SongToolsResult::cannotWrite;
    text = "Wrote " + output + ": " + countText(song.frames.size(), "frame") + " at " +
           std::to_string(song.dataRate) + " bit/s";
    return SongToolsResult::ok;
}
