/*
 * Keeps the last program and six controller values of 16 channels, with NOT_SEEN for what was
 * never met. observe overwrites older values as events pass, defaultWhereSent fills gaps by
 * comparing with another chase, and messages turns what is known into short messages. A value
 * still NOT_SEEN yields no message.
 */
#include "klavex/playback/readers/channel_chase.h"

void ChannelChase::observe(const SongEvent &event) {
    if (event.kind != SONG_EVENT_CHANNEL || event.data == nullptr || event.length == 0)
        return;
    Channel &channel = channels[event.status & 0x0F];
    switch (event.status & 0xF0) {
    case 0xC0:
        // The mask keeps the value in 0..127, so it can't be mistaken for NOT_SEEN (-1).
        channel.program = event.data[0] & 0x7F;
        break;
    case 0xB0:
        if (event.length < 2)
            return;
        for (int i = 0; i < CONTROLLER_COUNT; i++)
            if (event.data[0] == CONTROLLERS[i])
                channel.controllers[i] = event.data[1] & 0x7F;
        break;
    default:
        break;
    }
}

void ChannelChase::clear() {
    for (Channel &channel : channels)
        channel = Channel{};
}

// If sent holds volume 80 for a channel and this chase saw none, the channel gets 100; if neither
// saw one, it stays NOT_SEEN.
void ChannelChase::defaultWhereSent(const ChannelChase &sent) {
    for (int number = 0; number < 16; number++) {
        Channel &channel = channels[number];
        const Channel &given = sent.channels[number];
        if (channel.program == NOT_SEEN && given.program != NOT_SEEN)
            channel.program = DEFAULT_PROGRAM;
        for (int i = 0; i < CONTROLLER_COUNT; i++)
            if (channel.controllers[i] == NOT_SEEN && given.controllers[i] != NOT_SEEN)
                channel.controllers[i] = CONTROLLER_DEFAULTS[i];
    }
}

std::vector<ChannelChase::Message> ChannelChase::messages() const {
    std::vector<Message> list;
    for (int number = 0; number < 16; number++) {
        const Channel &channel = channels[number];
        const auto control = static_cast<uint8_t>(0xB0 | number);
        // The two bank selects come first, so that the program is taken from the right bank.
        for (int i = 0; i < CONTROLLER_COUNT; i++) {
            // Index 2 is VOLUME, the first entry after the bank selects, so this number depends on
            // the order of CONTROLLERS.
            if (i == 2 && channel.program != NOT_SEEN)
                list.push_back(
                    {static_cast<uint8_t>(0xC0 | number), static_cast<uint8_t>(channel.program), 0});
            if (channel.controllers[i] != NOT_SEEN)
                list.push_back({control, CONTROLLERS[i], static_cast<uint8_t>(channel.controllers[i])});
        }
    }
    return list;
}
