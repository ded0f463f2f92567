// First-in first-out queue of packed short MIDI messages, written by the input thread and read by
// the playback thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class MidiInputQueue {
  public:
    MidiInputQueue() = default;
    MidiInputQueue(const MidiInputQueue &) = delete;
    MidiInputQueue &operator=(const MidiInputQueue &) = delete;
    ~MidiInputQueue();

    // Appends a message (status in bits 0-7, data bytes in bits 8-15 and 16-23). Unbounded; a
    // message that finds no memory for its block is dropped.
    void push(uint32_t message);

    // Removes the oldest message into message; false when the queue is empty. An empty queue is
    // seen without taking the lock.
    bool pop(uint32_t &message);

    bool empty() const { return size.load(std::memory_order_acquire) == 0; }

  private:
    // Storage grows in blocks of 4096 bytes; a block is freed once its last message is removed.
    static constexpr unsigned BLOCK_MESSAGES = 1024;
    struct Block {
        uint32_t messages[BLOCK_MESSAGES];
        std::unique_ptr<Block> next;
    };

    std::mutex lock; // held for one append or one removal
    // Each block owns the next; last is the end of that chain.
    std::unique_ptr<Block> first;
    Block *last = nullptr;
    unsigned readIndex = 0;  // next message to remove in first
    unsigned writeIndex = 0; // next free place in last
    std::atomic<uint64_t> size{0};
};
