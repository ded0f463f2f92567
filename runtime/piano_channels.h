// The MIDI channels a run sends to the piano whatever their programs, as the user names them:
// channels 1 to 16 separated by commas, a range written FIRST-LAST ("1,3-4,10"). Kept as a mask,
// bit 0 for channel 1; 0 means no choice, the programs decide. The host checks the list and hands it
// to the player, in the run setting "PianoChannels" for playing and with the convert message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char *PIANO_CHANNELS_SETTING = "PianoChannels";

namespace piano_channels {

inline bool readChannel(std::string_view text, int &channel) {
    if (text.empty() || text.size() > 2)
        return false;
    channel = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        channel = channel * 10 + (c - '0');
    }
    return channel >= 1 && channel <= 16;
}

} // namespace piano_channels

// The mask of a list; false for a list that names anything but channels 1 to 16.
inline bool parsePianoChannels(std::string_view text, uint16_t &mask) {
    mask = 0;
    if (text.empty())
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(',', start);
        std::string_view item =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        size_t dash = item.find('-');
        int first = 0, last = 0;
        if (!piano_channels::readChannel(item.substr(0, dash), first))
            return false;
        last = first;
        if (dash != std::string_view::npos &&
            (!piano_channels::readChannel(item.substr(dash + 1), last) || last < first))
            return false;
        for (int channel = first; channel <= last; channel++)
            mask = static_cast<uint16_t>(mask | 1u << (channel - 1));
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// The list of a mask, ranges joined ("1,3-4,10"); empty for 0.
inline std::string pianoChannelsText(uint16_t mask) {
    std::string text;
    for (int channel = 1; channel <= 16; channel++) {
        if ((mask & 1u << (channel - 1)) == 0)
            continue;
        int last = channel;
        while (last < 16 && (mask & 1u << last) != 0)
            last++;
        if (!text.empty())
            text += ',';
        text += std::to_string(channel);
        if (last > channel)
            text += '-' + std::to_string(last);
        channel = last;
    }
    return text;
}
