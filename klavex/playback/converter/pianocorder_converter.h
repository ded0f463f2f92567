// The playback converter service: the host pulls one audio block per Pianocorder frame from it.
// While producing a block the converter sends the frame to the piano (the interface device, or the
// tape signal inside the block), queues and sends MIDI, feeds the displays, and follows the live
// tempo, transposition and volume.
//
// It has two interfaces: the converter itself (dispatch below) and the core callback, through
// which the host delivers seeks and MIDI resets from other threads.
#pragma once

#include "klavex/display/composer/led_composer.h"
#include "klavex/playback/converter/block_info.h"
#include "klavex/playback/converter/delay_rings.h"
#include "klavex/playback/converter/lyric_step.h"
#include "klavex/playback/converter/tape_signal.h"
#include "klavex/playback/convertermidi/converter_midi.h"
#include "klavex/playback/encoder/frame_encoder.h"
#include "klavex/playback/interface/pianocorder_interface.h"
#include "klavex/playback/mididevices/piano_preview.h"
#include "klavex/playback/readers/pianocorder_file.h"
#include "klavex/playback/readers/song_reader.h"
#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace platform {
class Clock;
}

class PianocorderConverter final : public Dispatchable {
  public:
    static constexpr int AUDIO_BLOCK_SAMPLE_FRAMES = 4096;
    static constexpr int SAMPLE_RATE = 48000;
    // The host may ask for the audio at another of these rates (setting "OutputSampleRate"); the
    // tape signal is then made at that rate directly. The block grows with the rate.
    static constexpr int OTHER_SAMPLE_RATES[] = {44100, 96000};
    static constexpr int MOST_SAMPLE_RATE = 96000;
    static constexpr int HARDWARE_BLOCK_SAMPLE_FRAMES = 1000;
    static constexpr int LEAD_IN_FRAMES = 5;
    static constexpr int OPEN_RATE = 4500;
    // Frame songs are always sent within these rates; tempos beyond them skip or repeat frames.
    static constexpr int FRAME_SONG_MIN_RATE = 4375;
    static constexpr int FRAME_SONG_MAX_RATE = 5000;
    // The live tempo's range in percent; frame songs with their own display data narrow it.
    static constexpr int32_t MIN_TEMPO = 10;
    static constexpr int32_t MAX_TEMPO = 200;

    // On the system clock.
    PianocorderConverter();
    // The clock gives the wall-clock time for the thermal protection and the display composer.
    explicit PianocorderConverter(platform::Clock &clock);
    // Closes what is open.
    ~PianocorderConverter();
    PianocorderConverter(const PianocorderConverter &) = delete;
    PianocorderConverter &operator=(const PianocorderConverter &) = delete;

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // --- The converter messages ---
    static bool canConvertFrom(const char *fileName);
    // Makes sure the host's "Output" setting names "DirectSound"; answers "PCM".
    static const char *getConverterTo();
    // One frame and one block; false at the end of the song or when the song cannot be played.
    bool processData(Dispatchable *trackInfo, Dispatchable *chunkList);
    int32_t getPositionMs() const;
    Dispatchable *getCoreCallback() { return &coreCallback; }
    void setCoreToken(int32_t token) { coreToken = token; }

    // --- The core callback: 700 and 800 reset MIDI; 900 asks for a seek ---
    int32_t onCoreEvent(int32_t event, int32_t param1, int32_t param2);

    // The MIDI handling, for tests that need to replace its pause.
    ConverterMidi &midiHandling() { return midi; }

  private:
    class CoreCallback final : public Dispatchable {
      public:
        explicit CoreCallback(PianocorderConverter &owner) : owner(owner) {}
        int dispatch(int message, void *result, void **arguments, int argumentCount) override;
        virtual ~CoreCallback() = default;

      private:
        PianocorderConverter &owner;
    };

    enum class SongKind : int32_t { noSong = 0, eventSong = 1, frameSong = 2 };

    // converter_open.cpp
    void takeSongPreferences();
    bool open(Dispatchable *trackInfo);
    void startComposerSong(Dispatchable *trackInfo, bool withLyrics);
    void openFrameSong(Dispatchable *trackInfo);
    void openEventSong(Dispatchable *trackInfo, const char *fileName);
    void defineLyricAccents();
    int32_t eventSongRate(int32_t setting);
    void prepareTiming();
    bool openOutput();
    void changeHostSettingsForTapeSignal();
    // converter_close.cpp
    void close();
    // converter_seek.cpp
    void performSeek();
    // frame_engine.cpp: the number of sample frames in the block, 0 when the song has ended.
    int runFrameEngine();
    void followTranspose(int32_t transpose);
    void followVolume(int32_t volumeOffset);
    void followTempo(int32_t tempo);
    void followRate();
    void recomputeSamplesPerFrame();
    // 1 when the working frame goes on to the outputs, 0 when the song has ended or failed.
    int takeFrame(PianocorderFrame &frame, int32_t volumeOffset);
    bool takeFrameSongFrame(PianocorderFrame &frame, int32_t volumeOffset);
    int tail(PianocorderFrame &frame);
    bool ringsStillDraining();
    void display(PianocorderFrame &frame);
    int output(const PianocorderFrame &frame);
    // The piano part for listening (the host's "SynthPreview"): opened after the MIDI output when
    // that is the built-in synthesizer; each output frame is decoded to notes for it.
    void openPreview(int32_t midiMinimum, int32_t midiMaximum);
    void previewFrame(const PianocorderFrame &frame);
    // thermal_protection.cpp
    void noteSongStart(std::time_t startTime);
    void songEnded();
    // converter_service.cpp
    void deliverBlock(Dispatchable *chunkList, int sampleFrames);

    platform::Clock &clock;
    CoreCallback coreCallback{*this};

    // Read by the core callback's thread too.
    std::atomic<SongKind> songKind{SongKind::noSong};
    std::atomic<int32_t> pendingSeekMs{-1};
    int32_t coreToken = 0;

    // The open song, from the preferences taken before the open to the close.
    struct Song {
        // The open succeeded: closing stores the volume and logs changed preferences.
        bool songOpen = false;
        std::unique_ptr<SongReader> songReader;
        std::unique_ptr<SongReader> displayReader;
        PianocorderFileHandle pcFile;
        std::string songName;
        bool rememberPrefs = false;
    } song;

    // The groups below hold one song's values; the open resets each of them at once.
    struct Timing {
        double msPerFrame = 0;
        double songPositionMs = 0;
        double elapsedMs = 0;
        int32_t leadInFrames = LEAD_IN_FRAMES;
        int32_t endDelayFrames = 0;
        int32_t tailFrames = 0;
        uint32_t pcFrameIndex = 0;
        bool endOfEvents = false;
        bool seekHappened = false;
    } timing;

    struct Rates {
        int32_t currentRate = OPEN_RATE;
        int32_t baseRate = OPEN_RATE;
        int32_t targetRate = OPEN_RATE;
        double skipPeriod = 0;
        double skipCarry = 0;
    } rates;

    // The delays of the piano and MIDI outputs behind the frames made (the rings hold the frames).
    struct SyncDelays {
        double displaySyncMs = 0;
        double midiSyncMs = 0;
        bool pianoStarted = false;
        bool midiStarted = false;
        // From the end of the song's data: the ring entries written until then, which both
        // outputs send before the song ends, and the calls added for that after the end delay.
        bool draining = false;
        uint64_t drainUntilWrites = 0;
        int32_t drainFrames = 0;
    } sync;

    // How the frame reaches the piano: the interface device, or the tape signal in the block.
    struct PianoOutput {
        bool hardwareOutput = false;
        int32_t sampleRate = SAMPLE_RATE;
        int blockSampleFrames = AUDIO_BLOCK_SAMPLE_FRAMES; // the block's room at sampleRate
        double speedDivisor = 1.0;
        double samplesPerFrame = 0;
        double sampleCarry = 0;
    } pianoOutput;

    struct Displays {
        bool ownDisplayData = false;
        bool hasLyrics = false;
        bool displayFeedEnabled = false;
    } displays;

    struct MidiOptions {
        bool pcMidiOut = false;
        bool liveInputEnabled = false;
    } midiOptions;

    // The live tempo, volume and transposition as this song follows them.
    struct LiveValues {
        // 0, -100 and -99 make the first frame act on all three.
        int32_t appliedTempo = 0;
        int32_t appliedVolumeOffset = -100;
        int32_t appliedTranspose = -99;
        int32_t tempoAtStart = 100;
        int32_t volumeOffsetAtStart = 0;
        int32_t tempoMin = MIN_TEMPO;
        int32_t tempoMax = MAX_TEMPO;
    } live;

    // Kept for the instance's life: the device, the audio block the blocks point into, the tape
    // signal's polarity and the host volume found at open.
    PianocorderInterface pianocorderInterface;
    std::unique_ptr<int16_t[]> audioBlock;
    TapeSignal tapeSignal;
    int32_t savedHostVolume = 0;
    // The host's volume that this call's block is to carry (TapeSignal::FULL_VOLUME: as made).
    int32_t blockVolume = TapeSignal::FULL_VOLUME;

    // MIDI, encoders, rings, display.
    ConverterMidi midi;
    FrameEncoder songEncoder;
    FrameEncoder liveEncoder;
    DelayRings rings;
    MidiOutList frameMessages;
    struct {
        PianoPreview synth;
        std::unique_ptr<ConverterMidi> decoder;
        MidiOutList messages;
    } preview;
    LedComposer ledComposer;
    LyricStep lyrics;

    // The BlockInfo of the last delivered block; the host reads it while the chunk is added, and
    // it is freed with the next block.
    std::unique_ptr<BlockInfo> lastBlockInfo;
};
