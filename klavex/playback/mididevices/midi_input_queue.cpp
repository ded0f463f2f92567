/*
 * Passes messages between threads through a chain of fixed-size blocks under one lock, with an
 * atomic count beside it that tells pop whether taking the lock is worthwhile.
 */
#include "klavex/playback/mididevices/midi_input_queue.h"

#include <new>

MidiInputQueue::~MidiInputQueue() {
    // One block at a time: a long chain must not unwind recursively.
    while (first != nullptr)
        first = std::move(first->next);
}

void MidiInputQueue::push(uint32_t message) {
    std::lock_guard<std::mutex> guard(lock);
    if (last == nullptr || writeIndex == BLOCK_MESSAGES) {
        std::unique_ptr<Block> block(new (std::nothrow) Block);
        if (block == nullptr)
            return;
        Block *added = block.get();
        if (last == nullptr)
            first = std::move(block);
        else
            last->next = std::move(block);
        last = added;
        writeIndex = 0;
    }
    last->messages[writeIndex++] = message;
    size.fetch_add(1, std::memory_order_release);
}

bool MidiInputQueue::pop(uint32_t &message) {
    if (empty())
        return false;
    std::lock_guard<std::mutex> guard(lock);
    // Tested again under the lock, because another pop may have emptied the queue since the first
    // check, leaving first null.
    if (size.load(std::memory_order_relaxed) == 0)
        return false;
    message = first->messages[readIndex++];
    size.fetch_sub(1, std::memory_order_release);
    // This case must come before the full-block one: moving on from the only block would free it
    // while last still pointed to it.
    if (first.get() == last && readIndex == writeIndex) {
        // Empty: all storage goes.
        first.reset();
        last = nullptr;
        readIndex = writeIndex = 0;
    } else if (readIndex == BLOCK_MESSAGES) {
        first = std::move(first->next);
        readIndex = 0;
    }
    return true;
}
