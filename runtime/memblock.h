// A raw heap block with its size in bytes.
#pragma once

class MemBlock {
  public:
    explicit MemBlock(int size = 0, const void *initialContents = nullptr);
    ~MemBlock();
    MemBlock(const MemBlock &) = delete;
    MemBlock &operator=(const MemBlock &) = delete;
    MemBlock(MemBlock &&other) noexcept;
    MemBlock &operator=(MemBlock &&other) noexcept;

    // Resizes keeping the old contents; growth is zero-filled; 0 frees the block.
    void *setSize(int size);
    int getSize() const { return size; }
    void *getMemory() const { return memory; }
    template <class T> T *as() const { return static_cast<T *>(memory); }
    // Zero-fills the whole block.
    void zeroMemory();

  private:
    void *memory = nullptr;
    int size = 0;
};
