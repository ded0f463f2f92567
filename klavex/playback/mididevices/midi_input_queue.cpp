#include "klavex/playback/mididevices/midi_input_queue.h"

MidiInputQueue::~MidiInputQueue() {
    while (first != nullptr) {
        Block *next = first->next;
        delete first;
        first = next;
    }
}

void MidiInputQueue::push(uint32_t message) {
    std::lock_guard<std::mutex> guard(lock);
    if (last == nullptr || writeIndex == BLOCK_MESSAGES) {
        Block *block = new Block;
        if (last == nullptr)
            first = block;
        else
            last->next = block;
        last = block;
        writeIndex = 0;
    }
    last->messages[writeIndex++] = message;
    size.fetch_add(1, std::memory_order_release);
}

bool MidiInputQueue::pop(uint32_t &message) {
    if (empty())
        return false;
    std::lock_guard<std::mutex> guard(lock);
    if (size.load(std::memory_order_relaxed) == 0)
        return false;
    message = first->messages[readIndex++];
    size.fetch_sub(1, std::memory_order_release);
    if (first == last && readIndex == writeIndex) {
        // Empty: all storage goes.
        delete first;
        first = last = nullptr;
        readIndex = writeIndex = 0;
    } else if (readIndex == BLOCK_MESSAGES) {
        Block *next = first->next;
        delete first;
        first = next;
        readIndex = 0;
    }
    return true;
}
