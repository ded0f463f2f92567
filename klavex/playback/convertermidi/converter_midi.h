// The playback converter's MIDI handling: opening and resetting the MIDI devices, the event pump
// that turns an event song into encoder input and queued MIDI output, Pianocorder data turned
// into MIDI (keys and pedals, and the extra instruments of roll types 7 and 8), live input joined
// to the outgoing frame, and sending the queued messages of a frame.
//
// The pump and the decoders read the live TransposeOffset (and, where no volume offset is passed,
// the live VolumeOffset) themselves. Everything runs on the playback thread except midiReset(),
// which the converter also calls from the host thread that delivers a MIDI-reset event.
#pragma once

#include "klavex/playback/mididevices/midi_devices.h"
#include "klavex/playback/readers/channel_chase.h"
#include "klavex/playback/readers/pianocorder_frame.h"
#include "klavex/playback/readers/song_event.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class FrameEncoder;
class SongReader;

// Set once the device-open error box has been shown; cleared by the next successful open. Shared
// by all converter instances so that a run of failed opens shows the box only once.
extern std::atomic<bool> midiErrorShown;

// One queued MIDI output message: a packed short message (status in bits 0..7, first data byte in
// bits 8..15, second in bits 16..23), or system-exclusive bytes owned by the list holding it.
struct MidiOutMessage {
    uint32_t packed = 0;
    uint8_t *sysex = nullptr;
    uint32_t length = 0;
};

// The messages of one frame, in the order they are to be sent. The list owns the system-exclusive
// copies of its messages and frees them when it is cleared or destroyed. Clearing keeps the
// storage, so a list reused frame after frame does not allocate.
class MidiOutList {
  public:
    MidiOutList() = default;
    MidiOutList(const MidiOutList &) = delete;
    MidiOutList &operator=(const MidiOutList &) = delete;
    MidiOutList(MidiOutList &&other) noexcept;
    MidiOutList &operator=(MidiOutList &&other) noexcept;
    ~MidiOutList();

    // Appends a short message; a packed value of 0 is not queued.
    void addShort(uint32_t packed);
    void addShort(uint8_t status, uint8_t data1, uint8_t data2);

    // Appends a copy of length bytes; false (nothing queued) when length is 0 or the copy cannot
    // be allocated.
    bool addSysEx(const uint8_t *bytes, uint32_t length);

    // Appends bytes allocated with new[]; the list takes them over (and frees a null-length one).
    void addOwnedSysEx(uint8_t *bytes, uint32_t length);

    bool empty() const { return messages.empty(); }
    size_t size() const { return messages.size(); }
    const MidiOutMessage &operator[](size_t index) const { return messages[index]; }
    std::vector<MidiOutMessage>::const_iterator begin() const { return messages.begin(); }
    std::vector<MidiOutMessage>::const_iterator end() const { return messages.end(); }

    // Drops every message and frees their copies.
    void clear();

    // Exchanges contents (and storage) with other.
    void swap(MidiOutList &other) noexcept { messages.swap(other.messages); }

  private:
    std::vector<MidiOutMessage> messages;
};

// What the converter hands its MIDI handling for the song being played: its reader and encoders,
// and the song's fixed values. Set (or renewed) by the converter at open, before the first frame.
struct ConverterMidiSong {
    SongReader *songReader = nullptr;    // event songs; null for frame songs
    FrameEncoder *songEncoder = nullptr; // encoder fed by the event pump
    FrameEncoder *liveEncoder = nullptr; // encoder fed by the MIDI input
    int32_t baseRate = 4500;             // bit/s at 100 % tempo; a tempo event renews ticksPerBit with it
    bool pcMidiOut = false;              // setting PCMIDIOut at open
    int32_t bassVolumeOffset = 0;        // a frame song's header offsets, added by frameToMidi
    int32_t trebleVolumeOffset = 0;
};

// The event pump's clock and current event. The converter sets ticksPerBit at open and on every
// tempo change and clears the whole record at open and on a seek (clear()); the pump advances it.
struct EventClock {
    SongEvent event{};         // the event handled once tickCarry reaches nextEventTicks
    double nextEventTicks = 0; // delta ticks of event
    double tickCarry = 0;      // song ticks passed since the previous event was handled
    double ticksPerBit = 0;    // song ticks per Pianocorder bit time

    // Zeroes the event, nextEventTicks and tickCarry; ticksPerBit stays.
    void clear();
};

class ConverterMidi {
  public:
    static constexpr int CHANNEL_COUNT = 16;
    static constexpr uint8_t CENTRE_PAN = 64;
    static constexpr int RESET_PAUSE_MS = 200;

    // Uses the process's MIDI system unless another is given.
    ConverterMidi();
    explicit ConverterMidi(platform::MidiPorts &ports);
    ConverterMidi(const ConverterMidi &) = delete;
    ConverterMidi &operator=(const ConverterMidi &) = delete;
    ~ConverterMidi();

    // Clears resendTuning and opens the devices named by MIDIOutDevName and, when EnableMIDIIn is
    // on, MIDIInDevName. On failure shows the error box (once per run of failures) and leaves MIDI
    // closed. On success sends General MIDI on (midiPan 64) or the GS reset, pauses 200 ms and
    // sends the tuning messages. Returns the value for liveInputEnabled: EnableMIDIIn after a
    // successful open, else false.
    bool openMidi();

    // All notes off, pedals up, the default programs and pans (and with midiPan other than 64 the
    // pan of every drum sound), sent at once; then every decoder note state is cleared.
    void midiReset();

    // Fine tuning from MIDITuningOffset on all 16 channels, with all sound off first.
    void sendTuning();

    // midiMin, midiMax and midiRange = max - min (settings MIDImin and MIDImax at open).
    void setVelocityRange(int minVelocity, int maxVelocity);

    // velocityRemap for the live VolumeOffset volumeOffset.
    void buildVelocityRemap(int volumeOffset);

    // Programs 0..7 are the pianos; a channel that selects another program is played over MIDI only.
    static bool isPianoProgram(uint8_t program) { return program <= 7; }

    // All 16 channels back to the piano (at the open of an event song), or with forcedPianoChannels
    // the channels it names, the others to the band.
    void resetPianoChannels();

    // Event songs, once per frame: hands the events due within the frame's 128 bit times to
    // songEncoder and list, and sets frame to the encoder's next frame. Answers READER_OK, or the
    // reader's first other answer (READER_END, READER_DAMAGED ...), at which the pump stops at
    // once; READER_END without a reader or encoder.
    ReaderResult eventPump(PianocorderFrame &frame, MidiOutList &list);

    // After a seek of an event song: the channels go back to the piano (or to the run's choice),
    // and the next eventPump first plays each channel's program, bank, volume, pan, expression and
    // sustain as they were at the new position, as if met there.
    void chaseAfterSeek(const ChannelChase &chase);

    // Roll type 7: the drums of bits 56..63 on channel 10 and the notes of bits 89..111 on
    // channel 5 (sounded only while bit 66 is set).
    void decodeExtras7(const PianocorderFrame &frame, MidiOutList &list);

    // Roll type 8: the drums of bits 8..15 and 56..63 on channel 10; bytes 1 and 7 are then
    // cleared in frame.
    void decodeExtras8(PianocorderFrame &frame, MidiOutList &list);

    // Frame songs with pcMidiOut: the frame's pedals and key changes as MIDI on channel 1, the
    // velocities from the frame's volume codes with volumeOffset added.
    void frameToMidi(const PianocorderFrame &frame, int volumeOffset, MidiOutList &list);

    // Drains the MIDI input into liveEncoder and ORs its next frame into frame.
    void mergeLiveInput(PianocorderFrame &frame);

    // Sends the list in order (the tuning again first when resendTuning is set and a short
    // message follows) and empties it.
    void sendList(MidiOutList &list);

    // Replaces the 200 ms pause after the reset messages (tests make it do nothing).
    void setPause(std::function<void(int milliseconds)> pauseFunction) { pause = std::move(pauseFunction); }

    MidiDevices midiDevices;
    ConverterMidiSong song;
    EventClock clock;

    uint8_t midiPan = CENTRE_PAN; // 64 centre, or 0 / 127 to keep MIDI off the tape signal's side
    bool pianoChannel[CHANNEL_COUNT];
    // The channels the user sends to the piano whatever their programs (bit 0 channel 1); 0 leaves
    // it to the program changes.
    uint16_t forcedPianoChannels = 0;
    int32_t midiMin = 35;
    int32_t midiMax = 90;
    int32_t midiRange = 55;
    uint8_t velocityRemap[128];
    // Transposition last applied to MIDI output; the converter sets it at open, before midiReset().
    int32_t midiTranspose = 0;

  private:
    void handleEvent(const SongEvent &event, int volumeOffset, MidiOutList &list);
    void playChase(int volumeOffset, MidiOutList &list);
    void clearDecoderStates();
    void sendTuningFor(int tuningOffset);

    // Decoder note states, true while down.
    bool keyDown[80]; // 40 lower keys, then 40 upper keys
    bool softDown;
    bool sustainDown;
    bool channel5Down[23]; // roll type 7, bits 89..111
    bool drums7Down[8];    // roll type 7, bits 56..63
    bool drums8Down[16];   // roll type 8, bits 8..15 then 56..63
    // The transposition each decoder last acted on, so that a change reaches both decoders that
    // run for one frame.
    int32_t keysTranspose = 0;
    int32_t channel5Transpose = 0;

    std::function<void(int milliseconds)> pause;
    // What the next eventPump plays first after a seek.
    std::vector<ChannelChase::Message> pendingChase;
    // The sounds sent to each channel since the song's start (resetPianoChannels), so that a seek
    // back before them gives the channels their first sounds again.
    ChannelChase soundsSent;
};
