/*
 * Turns a song's timed events into frames: the pump steps through a frame's bit times, handles
 * each event whose delta has elapsed, then emits the encoder's frame. Events pass through
 * handleEvent, which queues MIDI, feeds the song encoder or does both, depending on the channel's
 * piano state, its muting and pcMidiOut. A seek only stores messages; the next pump call plays
 * them through the same handler before the clock runs. The clock carries over from frame to frame,
 * so an event's time need not fall on a frame boundary.
 */
#include "klavex/playback/convertermidi/converter_midi.h"

#include "klavex/playback/encoder/frame_encoder.h"
#include "klavex/playback/readers/song_reader.h"
#include "klavex/settings/settings.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Same layout as MidiOutMessage::packed: 0x90, 60, 100 gives 0x643C90.
uint32_t pack(uint8_t status, uint8_t data1, uint8_t data2) {
    return static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 |
           static_cast<uint32_t>(data2) << 16;
}

} // namespace

ReaderResult ConverterMidi::eventPump(PianocorderFrame &frame, MidiOutList &list) {
    if (song.songReader == nullptr || song.songEncoder == nullptr)
        return READER_END; // no event song handed over
    FrameEncoder &encoder = *song.songEncoder;
    int transpose = liveTransposeOffset.load(std::memory_order_relaxed);
    int volumeOffset = liveVolumeOffset.load(std::memory_order_relaxed);
    // Notes must be silenced before the new value is used: a note 60 sent at transposition 0 would
    // get its note-off at 62 after a change to 2, and would go on sounding.
    if (transpose != midiTranspose) {
        midiTranspose = transpose;
        for (int channel = 0; channel < CHANNEL_COUNT; channel++)
            list.addShort(static_cast<uint8_t>(0xB0 | channel), 123, 0);
    }

    if (!pendingChase.empty()) {
        encoder.setTick(0);
        playChase(volumeOffset, list);
    }
    ReaderResult result = READER_OK;
    for (int bitTime = 0; bitTime < PianocorderFrame::BIT_COUNT; bitTime++) {
        encoder.setTick(bitTime);
        // A loop, because events with delta 0 fall due in the same bit time. After clear() the
        // test is 0 >= 0, so the blank event is handled first, queuing nothing, and the song's
        // first event is read. Subtracting the delta keeps the remainder: with 0.4 ticks per bit
        // and a delta of 1, the carry reaches 1.2 and 0.2 is left for the next event.
        while (clock.tickCarry >= clock.nextEventTicks) {
            clock.tickCarry -= clock.nextEventTicks;
            handleEvent(clock.event, volumeOffset, list);
            result = song.songReader->nextEvent(clock.event);
            if (result != READER_OK) {
                // The event record is no longer valid; a later call must not handle it again.
                clock.event = SongEvent{};
                // Events handled earlier in this frame are already in the encoder, so the partial
                // frame is still handed out.
                frame = encoder.emit();
                return result;
            }
            clock.nextEventTicks = clock.event.deltaTicks;
        }
        // Added after the events, so a tempo event handled in this bit time already sets the step.
        clock.tickCarry += clock.ticksPerBit;
    }
    frame = encoder.emit();
    return result;
}

void ConverterMidi::chaseAfterSeek(const ChannelChase &chase) {
    ChannelChase atTarget = chase;
    atTarget.defaultWhereSent(soundsSent);
    resetPianoChannels();
    // Replaces whatever an earlier seek left unplayed, so of two seeks without a frame between
    // them only the last is chased.
    pendingChase = atTarget.messages();
}

// Going through handleEvent makes a chased program change set pianoChannel too, and a chased
// sustain value reach the encoder of a piano channel.
void ConverterMidi::playChase(int volumeOffset, MidiOutList &list) {
    for (const ChannelChase::Message &message : pendingChase) {
        const uint8_t data[2] = {message.data1, message.data2};
        SongEvent event{};
        event.kind = SONG_EVENT_CHANNEL;
        event.status = message.status;
        event.data = data;
        event.length = (message.status & 0xF0) == 0xC0 ? 1 : 2;
        handleEvent(event, volumeOffset, list);
    }
    pendingChase.clear();
}

void ConverterMidi::handleEvent(const SongEvent &event, int volumeOffset, MidiOutList &list) {
    if (event.kind == SONG_EVENT_META) {
        // At 960 ticks per second and 4500 bit/s this gives about 0.213 ticks per bit time.
        if (event.status == META_SET_TEMPO && song.songReader != nullptr && song.baseRate > 0)
            clock.ticksPerBit = song.songReader->ticksPerSecond() / song.baseRate;
        return;
    }
    if (event.kind == SONG_EVENT_SYSEX) {
        if (event.length > 0 && event.data == nullptr)
            return;
        // The reader gives the bytes after the length; a message that began with 0xF0 gets it back.
        bool withStart = event.status == 0xF0;
        uint32_t length = event.length + (withStart ? 1u : 0u);
        if (length == 0)
            return;
        // The spare byte leaves room for 0xF0; length, not the allocated size, is what gets sent.
        uint8_t *copy = new (std::nothrow) uint8_t[event.length + 1u];
        if (copy == nullptr)
            return;
        if (withStart)
            copy[0] = 0xF0;
        if (event.length > 0)
            std::memcpy(copy + (withStart ? 1 : 0), event.data, event.length);
        list.addOwnedSysEx(copy, length);
        return;
    }
    if (event.kind != SONG_EVENT_CHANNEL)
        return;

    soundsSent.observe(event);
    uint8_t status = event.status;
    int channel = status & 0x0F;
    bool hasData = event.length > 0 && event.data != nullptr;
    uint8_t data1 = hasData ? event.data[0] : 0;
    uint8_t data2 = hasData && event.length > 1 ? event.data[1] : 0;
    // 0 stands for nothing to send, and addShort drops it.
    uint32_t packed = status == 0 || !hasData ? 0 : pack(status, data1, data2);
    bool muted = pianoMuted[channel].load(std::memory_order_relaxed);

    switch (status & 0xF0) {
    case 0xC0:
        if (forcedPianoChannels == 0)
            pianoChannel[channel] = isPianoProgram(data1);
        list.addShort(packed);
        if (midiPan != CENTRE_PAN)
            list.addShort(static_cast<uint8_t>(0xB0 | channel), 10, midiPan);
        break;
    case 0xB0:
        // The song's own pan would move the channel away from the chosen side, so its value is
        // replaced.
        if (data1 == 10 && midiPan != CENTRE_PAN && packed != 0)
            packed = pack(status, data1, midiPan);
        list.addShort(packed);
        break;
    case 0x80:
    case 0x90:
        if (muted || song.pcMidiOut) {
            list.addShort(packed);
        } else if (!pianoChannel[channel]) {
            if (packed != 0) {
                auto note = static_cast<uint8_t>(std::clamp<int64_t>(int64_t{data1} + midiTranspose, 0, 127));
                // Velocity 0 on a note-on means note-off and has to stay 0; other velocities stop
                // at 1, so with an offset of -50 a velocity of 40 becomes 1 and the note still
                // starts.
                uint8_t velocity =
                    data2 == 0
                        ? 0
                        : static_cast<uint8_t>(std::clamp<int64_t>(int64_t{data2} + volumeOffset, 1, 127));
                list.addShort(pack(status, note, velocity));
            }
        }
        break;
    default:
        if (status & 0x80)
            list.addShort(packed);
        break;
    }

    // From here on only unmuted piano channels feed the encoder, judged by pianoChannel as a
    // program change above may just have set it. eventPump has already turned away a null
    // songEncoder.
    if (!pianoChannel[channel] || muted || !hasData)
        return;
    FrameEncoder &encoder = *song.songEncoder;
    switch (status & 0xF0) {
    case 0x80:
        encoder.noteEvent(data1, 0);
        break;
    case 0x90:
        encoder.noteEvent(data1, velocityRemap[std::min<int>(data2, 127)]);
        break;
    case 0xB0:
        if (data1 == 64)
            encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, data2);
        else if (data1 == 67)
            encoder.pedalEvent(FrameEncoder::SOFT_PEDAL, data2);
        break;
    default:
        break;
    }
}
