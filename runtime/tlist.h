// TList: a growable array of 32-bit values; capacity starts at 32 and grows by 32.
#pragma once

#include "runtime/std.h"

#include <type_traits>

// Keeps 32-bit values in order in one heap block, allocated by the first addItem and replaced by a
// bigger copy when nitems reaches nslots. Elements are moved as raw bytes, hence the demand for
// trivially copyable types. Duplicates are allowed. delByPos shortens the list but keeps the
// block, while removeAll frees it.
template <class T = int> class TList {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) == 4, "TList holds 32-bit values");

  public:
    TList() = default;
    // A copied list would free the same block twice.
    TList(const TList &) = delete;
    TList &operator=(const TList &) = delete;
    ~TList() { FREE(items); }

    int getNumItems() const { return nitems; }

    void addItem(T value) {
        if (items == nullptr) {
            nslots = 32;
            items = static_cast<T *>(MALLOC(nslots * static_cast<int>(sizeof(T))));
        } else if (nitems == nslots) {
            T *grown = static_cast<T *>(MALLOC((nslots + 32) * static_cast<int>(sizeof(T))));
            MEMCPY(grown, items, nitems * static_cast<int>(sizeof(T)));
            FREE(items);
            items = grown;
            nslots += 32;
        }
        ASSERT_AT(nitems <= nslots, "tlist", __LINE__);
        if (items == nullptr || nitems >= nslots)
            return;
        items[nitems++] = value;
    }

    // The n-th value; T{} for a position outside the list (after the assertion box).
    T enumItem(int n) const {
        ASSERT_AT(items != NULL, "tlist", __LINE__);
        ASSERT_AT(n >= 0 && n < nitems, "tlist", __LINE__);
        if (items == nullptr || n < 0 || n >= nitems)
            return T{};
        return items[n];
    }

    // Index of the first occurrence, or -1.
    int searchItem(T value) const {
        for (int i = 0; i < nitems; i++)
            if (items[i] == value)
                return i;
        return -1;
    }

    void delByPos(int n) {
        if (n < 0 || n >= nitems)
            return;
        // Closes the gap and keeps the order: with 5 items and n 1, three items (12 bytes) move
        // down one place. For the last item the size is 0 and nothing moves.
        MEMCPY(items + n, items + n + 1, (nitems - n - 1) * static_cast<int>(sizeof(T)));
        nitems--;
    }

    void removeAll() {
        FREE(items);
        // A null items makes the next addItem allocate afresh.
        items = nullptr;
        nitems = nslots = 0;
    }

  private:
    int nitems = 0;
    int nslots = 0;
    T *items = nullptr;
};
