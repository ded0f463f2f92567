// The messages a resting synthesizer received, each with the number of silent sample frames that
// had passed when it came. Playing them back in order, each after rendering the silence before it,
// brings the synthesizer to exactly the state it would have reached had it rendered all along
// (its reverb and chorus move with every sample, even in silence).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class HeldSynthMessages {
  public:
    enum class Kind : uint8_t { shortMessage, systemExclusive, reset };

    struct Message {
        uint64_t at = 0; // silent sample frames before it
        Kind kind = Kind::shortMessage;
        uint32_t packed = 0;        // shortMessage
        std::vector<uint8_t> bytes; // systemExclusive, as sent (0xF0 ... 0xF7)
    };

    // More held messages than this and the synthesizer is woken to play them, so a long song of
    // controller changes cannot fill the memory.
    static constexpr size_t MOST_MESSAGES = 65536;

    void addShort(uint32_t packed) { messages.push_back({silentFrames, Kind::shortMessage, packed, {}}); }
    void addSystemExclusive(const uint8_t *bytes, size_t length) {
        messages.push_back(
            {silentFrames, Kind::systemExclusive, 0, std::vector<uint8_t>(bytes, bytes + length)});
    }
    void addReset() { messages.push_back({silentFrames, Kind::reset, 0, {}}); }
    void addSilence(int sampleFrames) { silentFrames += static_cast<uint64_t>(sampleFrames); }

    bool full() const { return messages.size() >= MOST_MESSAGES; }
    bool empty() const { return messages.empty() && silentFrames == 0; }
    uint64_t silence() const { return silentFrames; }

    // Calls render(frames) for the silence before each message and apply(message) for it, then
    // render for the silence after the last one; empties the record.
    template <typename Render, typename Apply> void playBack(Render render, Apply apply) {
        uint64_t done = 0;
        for (const Message &message : messages) {
            render(message.at - done);
            done = message.at;
            apply(message);
        }
        render(silentFrames - done);
        clear();
    }

    void clear() {
        messages.clear();
        silentFrames = 0;
    }

  private:
    std::vector<Message> messages;
    uint64_t silentFrames = 0;
};

} // namespace platform
