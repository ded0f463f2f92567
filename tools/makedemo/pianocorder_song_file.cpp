#include "tools/makedemo/song_writers.h"

#include "klavex/playback/encoder/frame_encoder.h"
#include "klavex/playback/readers/pianocorder_file.h"

namespace {

constexpr int TICKS_PER_BEAT = 480;
constexpr uint8_t OFFSET_ZERO = 32; // offset-coded bytes store v as v + 32

} // namespace

FileBytes pianocorderFile(const NoteList &list, uint16_t dataRate) {
    std::vector<TimedNoteEvent> events = timedNoteEvents(list, TICKS_PER_BEAT);
    // Bit time of each event, in exact integer arithmetic so that the file is the same everywhere.
    const long long ticksPerMinute = static_cast<long long>(TICKS_PER_BEAT) * list.tempoBpm;
    auto bitTimeOf = [&](long long tick) {
        return (tick * 60 * dataRate * 2 + ticksPerMinute) / (2 * ticksPerMinute);
    };

    FrameEncoder encoder;
    encoder.reset();
    std::vector<PianocorderFrame> frames;
    size_t next = 0;
    long long lastEventFrame =
        events.empty() ? 0 : bitTimeOf(events.back().tick) / PianocorderFrame::BIT_COUNT;
    // After the last event every slot of the ring still has to leave before all keys are up.
    for (long long frame = 0; frame <= lastEventFrame + FrameEncoder::SLOT_COUNT; frame++) {
        while (next < events.size()) {
            long long bitTime = bitTimeOf(events[next].tick);
            if (bitTime / PianocorderFrame::BIT_COUNT != frame)
                break;
            encoder.setTick(static_cast<int>(bitTime % PianocorderFrame::BIT_COUNT));
            encoder.noteEvent(events[next].note, events[next].velocity);
            next++;
        }
        frames.push_back(encoder.emit());
    }

    FileBytes out(PIANOCORDER_HEADER_SIZE, 0);
    const char tag[] = "PIANOCORDER";
    for (int i = 0; i < 11; i++)
        out[i] = static_cast<uint8_t>(tag[i]);
    uint32_t frameCount = static_cast<uint32_t>(frames.size());
    for (int i = 0; i < 4; i++)
        out[11 + i] = static_cast<uint8_t>(frameCount >> (24 - 8 * i));
    out[15] = static_cast<uint8_t>(dataRate >> 8);
    out[16] = static_cast<uint8_t>(dataRate);
    out[19] = ROLL_MANUALLY_EDITED;
    out[20] = OFFSET_ZERO; // treble volume offset 0
    out[21] = OFFSET_ZERO; // bass volume offset 0
    out[27] = OFFSET_ZERO;
    for (const PianocorderFrame &frame : frames)
        out.insert(out.end(), frame.bytes, frame.bytes + PianocorderFrame::SIZE);
    return out;
}
