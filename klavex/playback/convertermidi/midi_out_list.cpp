/*
 * Keeps MIDI messages in sending order and owns the system-exclusive buffers among them: buffers
 * enter through addOwnedSysEx, pass between lists by move or swap, and are freed by clear().
 */
#include "klavex/playback/convertermidi/converter_midi.h"

#include <cstring>
#include <new>

MidiOutList::MidiOutList(MidiOutList &&other) noexcept : messages(std::move(other.messages)) {
    // No pointer may stay behind in other, or both destructors would free the same buffer.
    other.messages.clear();
}

MidiOutList &MidiOutList::operator=(MidiOutList &&other) noexcept {
    if (this != &other) {
        // The old buffers are freed first; the swap then leaves other empty, holding this list's
        // former storage.
        clear();
        messages.swap(other.messages);
    }
    return *this;
}

MidiOutList::~MidiOutList() {
    clear();
}

void MidiOutList::addShort(uint32_t packed) {
    if (packed == 0)
        return;
    messages.push_back(MidiOutMessage{packed, nullptr, 0});
}

void MidiOutList::addShort(uint8_t status, uint8_t data1, uint8_t data2) {
    addShort(static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 |
             static_cast<uint32_t>(data2) << 16);
}

bool MidiOutList::addSysEx(const uint8_t *bytes, uint32_t length) {
    if (length == 0 || bytes == nullptr)
        return false;
    uint8_t *copy = new (std::nothrow) uint8_t[length];
    if (copy == nullptr)
        return false;
    std::memcpy(copy, bytes, length);
    addOwnedSysEx(copy, length);
    return true;
}

void MidiOutList::addOwnedSysEx(uint8_t *bytes, uint32_t length) {
    if (bytes == nullptr)
        return;
    if (length == 0) {
        delete[] bytes;
        return;
    }
    // Growing the vector can throw; the list already owns the bytes by then, so it frees them
    // before passing the exception on.
    try {
        messages.push_back(MidiOutMessage{0, bytes, length});
    } catch (...) {
        delete[] bytes;
        throw;
    }
}

void MidiOutList::clear() {
    // Short messages hold a null sysex, on which delete[] does nothing.
    for (MidiOutMessage &message : messages)
        delete[] message.sysex;
    messages.clear();
}
