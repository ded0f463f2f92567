/*
 * Finds the channels whose notes reach the piano, either by walking a song's events or from a
 * summary of the programs sounding at its notes, and reads the run's own choice of channels. In
 * both searches a forced mask other than 0 takes the place of the programs, while a channel still
 * has to sound a note to be counted.
 */
#include "klavex/playback/convertermidi/piano_part.h"

#include "klavex/playback/convertermidi/converter_midi.h"
#include "klavex/playback/readers/song_reader.h"
#include "klavex/playback/readers/sounding_programs.h"
#include "runtime/hostapi.h"
#include "runtime/piano_channels.h"

uint16_t pianoPlayedChannels(SongReader &reader, uint16_t forced) {
    // Without a forced mask each channel starts out as a piano channel, and only a program change
    // takes it out.
    uint16_t toPiano = forced != 0 ? forced : 0xFFFF;
    uint16_t played = 0;
    if (reader.rewind() != READER_OK)
        return 0;
    SongEvent event{};
    while (reader.nextEvent(event) == READER_OK) {
        if (event.kind != SONG_EVENT_CHANNEL || event.data == nullptr || event.length == 0)
            continue;
        // Status 0x93 gives bit 0x0008 and kind 0x90, a note-on on the fourth channel.
        const uint16_t bit = static_cast<uint16_t>(1u << (event.status & 0x0F));
        const uint8_t kind = event.status & 0xF0;
        // Under a forced mask program changes are skipped, so toPiano stays as given. A note-on
        // with velocity 0 is a release and does not count as played.
        if (kind == 0xC0 && forced == 0)
            toPiano = static_cast<uint16_t>(ConverterMidi::isPianoProgram(event.data[0]) ? toPiano | bit
                                                                                         : toPiano & ~bit);
        else if (kind == 0x90 && event.length > 1 && event.data[1] > 0 && (toPiano & bit) != 0)
            played = static_cast<uint16_t>(played | bit);
    }
    reader.rewind();
    return played;
}

uint16_t pianoPlayedChannels(const SoundingPrograms &sounding, uint16_t forced) {
    // The piano's programs as one set, to meet each channel's programs at once.
    static const std::bitset<256> pianoPrograms = [] {
        std::bitset<256> programs;
        for (uint32_t program = 0; program < programs.size(); ++program)
            programs[program] = ConverterMidi::isPianoProgram(static_cast<uint8_t>(program));
        return programs;
    }();
    uint16_t played = 0;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        const uint16_t bit = static_cast<uint16_t>(1u << channel);
        const std::bitset<256> &programs = sounding.programs[channel];
        const bool withoutProgram = (sounding.withoutProgram & bit) != 0;
        // One piano program among those a channel sounded is enough, even if its other notes used
        // different programs.
        const bool toPiano =
            forced != 0 ? (forced & bit) != 0 : withoutProgram || (programs & pianoPrograms).any();
        if (toPiano && (withoutProgram || programs.any()))
            played = static_cast<uint16_t>(played | bit);
    }
    return played;
}

uint16_t runPianoChannels() {
    if (api == nullptr)
        return 0;
    char text[64] = "";
    api->readSettingText(PIANO_CHANNELS_SETTING, text, sizeof text, "");
    uint16_t mask = 0;
    // A list that cannot be read was refused on the command line.
    return text[0] != 0 && parsePianoChannels(text, mask) ? mask : 0;
}
