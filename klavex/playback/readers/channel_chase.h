// The sound each MIDI channel has at a point of a song: the last program, bank select, volume, pan,
// expression and sustain pedal met before it. A seek gathers it from the events it passes over,
// so that the song goes on with the right sounds (notes are never gathered).
#pragma once

#include "klavex/playback/readers/song_event.h"

#include <cstdint>
#include <vector>

class ChannelChase {
  public:
    // The controllers kept, in the order they are given back: the bank before the program it
    // selects, then the levels and the pedal.
    static constexpr uint8_t BANK_SELECT = 0, BANK_SELECT_FINE = 32, VOLUME = 7, PAN = 10, EXPRESSION = 11,
                             SUSTAIN = 64;

    // Takes note of a channel event passed over; other events are ignored.
    void observe(const SongEvent &event);
    // Forgets everything.
    void clear();
    // Where this chase saw nothing of a value that sent holds, the value a channel has at the start
    // of a song (program 0, bank 0, volume 100, pan 64, expression 127, sustain up): a seek back
    // before a song's first program change gives the channel its first sound again.
    void defaultWhereSent(const ChannelChase &sent);

    // The short messages that give every channel its kept state (status, first and second data
    // byte), bank selects first, then the program, then the other controllers, channel by channel.
    struct Message {
        uint8_t status, data1, data2;
    };
    std::vector<Message> messages() const;

  private:
    static constexpr int NOT_SEEN = -1;
    static constexpr int CONTROLLER_COUNT = 6;
    static constexpr uint8_t CONTROLLERS[CONTROLLER_COUNT] = {BANK_SELECT, BANK_SELECT_FINE, VOLUME,
                                                              PAN,         EXPRESSION,       SUSTAIN};
    static constexpr int DEFAULT_PROGRAM = 0;
    static constexpr int CONTROLLER_DEFAULTS[CONTROLLER_COUNT] = {0, 0, 100, 64, 127, 0};
    struct Channel {
        int program = NOT_SEEN;
        int controllers[CONTROLLER_COUNT] = {NOT_SEEN, NOT_SEEN, NOT_SEEN, NOT_SEEN, NOT_SEEN, NOT_SEEN};
    };
    Channel channels[16];
};
