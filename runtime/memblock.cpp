// MemBlock: a resizable zero-filled heap block.
#include "runtime/memblock.h"

#include "runtime/std.h"

#include <utility>

// A size of zero or less, or a failed allocation, leaves the block empty, and then nothing is
// copied. Otherwise initialContents must offer at least size readable bytes.
MemBlock::MemBlock(int size, const void *initialContents) {
    setSize(size);
    if (initialContents != nullptr && memory != nullptr)
        MEMCPY(memory, initialContents, this->size);
}

MemBlock::~MemBlock() {
    FREE(memory);
}

MemBlock::MemBlock(MemBlock &&other) noexcept
    : memory(std::exchange(other.memory, nullptr)), size(std::exchange(other.size, 0)) {}

MemBlock &MemBlock::operator=(MemBlock &&other) noexcept {
    // Without this test a self-move would free the block and then store the freed pointer again.
    if (this != &other) {
        FREE(memory);
        memory = std::exchange(other.memory, nullptr);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

void *MemBlock::setSize(int newSize) {
    if (newSize <= 0) {
        FREE(memory);
        memory = nullptr;
        size = 0;
        return nullptr;
    }
    // The result goes into a local first, so a failure loses neither the old pointer nor its size.
    void *resized = REALLOC(memory, newSize);
    if (resized == nullptr)
        return nullptr; // the old block stays as it was
    memory = resized;
    size = newSize;
    return memory;
}

void MemBlock::zeroMemory() {
    MEMSET(memory, 0, size);
}
