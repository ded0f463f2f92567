// PtrList and SortedPtrList.
#include "runtime/ptrlist.h"

#include "runtime/std.h"

#include <strings.h>
#include <utility>

namespace {

constexpr const char *MODULE = "ptrlist";

// A null key counts as empty text, so it sorts ahead of every non-empty key. Sorting and searching
// must share this order.
int compareKeys(const char *a, const char *b) {
    return strcasecmp(a != nullptr ? a : "", b != nullptr ? b : "");
}

} // namespace

PtrListBase::PtrListBase(int initialSize) {
    if (initialSize > 0)
        setMinimumSize(initialSize);
}

PtrListBase::PtrListBase(const PtrListBase &other) {
    *this = other;
}

// Copies the pointers, not the objects, so both lists then refer to the same elements. If the
// allocation fails, this list is left empty.
PtrListBase &PtrListBase::operator=(const PtrListBase &other) {
    if (this == &other)
        return *this;
    removeAll();
    if (other.nitems > 0) {
        setMinimumSize(other.nitems);
        if (items != nullptr) {
            MEMCPY(items, other.items, other.nitems * static_cast<int>(sizeof(void *)));
            nitems = other.nitems;
        }
    }
    return *this;
}

PtrListBase::~PtrListBase() {
    FREE(items);
}

// Out-of-range positions answer null, which lets getFirst() and getLast() work on an empty list,
// where the latter asks for -1.
void *PtrListBase::enumItemRaw(int i) const {
    if (items == nullptr || i < 0 || i >= nitems)
        return nullptr;
    return items[i];
}

void *PtrListBase::addItemRaw(void *item, int pos, int increment) {
    ASSERT_AT(increment > 0, MODULE, __LINE__);
    ASSERTPR_AT(item != NULL, "can't put NULLs into ptrlists", MODULE, __LINE__);
    ASSERT_AT(nitems <= nslots, MODULE, __LINE__);
    if (item == nullptr)
        return nullptr;
    if (increment <= 0)
        increment = 1; // a list must still grow, never be written past its end
    // nslots rises only after the allocation succeeds, so a failed growth leaves the list
    // unchanged and answers null.
    if (items == nullptr || nitems >= nslots) {
        void **grown =
            static_cast<void **>(REALLOC(items, (nslots + increment) * static_cast<int>(sizeof(void *))));
        if (grown == nullptr)
            return nullptr;
        items = grown;
        nslots += increment;
    }
    items[nitems++] = item;
    // The item is appended first and then moved, so moveItem() does the clamping: a pos past the
    // end leaves it last, and a negative one other than -1 puts it first.
    if (pos != -1)
        moveItem(nitems - 1, pos);
    return item;
}

// Closes the gap at from, then opens one at to, leaving nitems as it was. Moving 0 to 2 in a, b,
// c, d gives b, c, d and then b, c, a, d.
void PtrListBase::moveItem(int from, int to) {
    if (from < 0 || from >= nitems)
        return;
    void *item = items[from];
    MEMCPY(items + from, items + from + 1, (nitems - from - 1) * static_cast<int>(sizeof(void *)));
    int remaining = nitems - 1;
    if (to < 0)
        to = 0;
    if (to > remaining)
        to = remaining;
    MEMCPY(items + to + 1, items + to, (remaining - to) * static_cast<int>(sizeof(void *)));
    items[to] = item;
}

int PtrListBase::searchItemRaw(const void *item) const {
    for (int i = 0; i < nitems; i++)
        if (items[i] == item)
            return i;
    return -1;
}

int PtrListBase::removeItemRaw(const void *item) {
    int found = searchItemRaw(item);
    if (found < 0)
        return 0;
    removeByPos(found);
    // Nothing before found can match, as the search stopped at the first hit. Removing a from a,
    // b, a, a leaves b, a, a and answers 2, so 0 means either none left or never present.
    int further = 0;
    for (int i = found; i < nitems; i++)
        if (items[i] == item)
            further++;
    return further;
}

void PtrListBase::removeByPos(int i) {
    if (i < 0 || i >= nitems)
        return;
    MEMCPY(items + i, items + i + 1, (nitems - i - 1) * static_cast<int>(sizeof(void *)));
    nitems--;
}

// Releases the array but not the elements, and capacity drops to 0 too, unlike removeByPos(),
// which keeps the slots.
void PtrListBase::removeAll() {
    FREE(items);
    items = nullptr;
    nitems = nslots = 0;
}

void PtrListBase::setMinimumSize(int n) {
    int _nslots = n;
    ASSERT_AT(_nslots >= 0, MODULE, __LINE__);
    if (n <= nslots)
        return;
    void **grown = static_cast<void **>(REALLOC(items, n * static_cast<int>(sizeof(void *))));
    if (grown == nullptr)
        return;
    items = grown;
    nslots = n;
}

// Sorting is put off until a search or sort() needs it, so a run of additions costs one sort. A
// position given here lasts only until then.
void *SortedPtrListBase::addItemRaw(void *item, int pos, int increment) {
    void *added = PtrListBase::addItemRaw(item, pos, increment);
    if (added != nullptr)
        need_sorting = true;
    return added;
}

// The index refers to the sorted order and is left untouched on a miss. Among equal keys,
// whichever one the halving meets first is returned. With a, B, c and key "C", mid is 1, then low
// becomes 2 and the match is at index 2.
void *SortedPtrListBase::findItemRaw(const char *key, int *index) {
    ASSERT_TEXT(!(!auto_sort && need_sorting), "!(!auto_sort && need_sorting)",
                "must call sort() first if auto-sorting is disabled", MODULE, __LINE__);
    if (need_sorting && nitems >= 2)
        quicksort(0, nitems - 1);
    need_sorting = false;
    if (nitems == 0)
        return nullptr;

    int low = 0;
    int high = nitems - 1;
    int steps = 0;
    while (low <= high) {
        // Each pass drops at least mid from the range, so a search ends within nitems passes,
        // below this cap.
        if (++steps > nitems + 1) {
            ASSERT_TEXT(false, "0", "binary search fucked up", MODULE, __LINE__);
            return nullptr;
        }
        int mid = (low + high) / 2;
        int order = compareKeys(key, keyOf(items[mid]));
        if (order == 0) {
            if (index != nullptr)
                *index = mid;
            return items[mid];
        }
        if (order < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

void SortedPtrListBase::sort() {
    if (nitems >= 2)
        quicksort(0, nitems - 1);
    need_sorting = false;
}

// In-place quicksort: middle pivot, scans stop at elements not less / not greater than it; the left
// part recurses and the right part loops.
void SortedPtrListBase::quicksort(int low, int high) {
    while (low < high) {
        // Holds the key's text rather than a position, because the swaps below may move the pivot
        // element. Key texts must stay valid and unchanged during the sort.
        const char *pivot = keyOf(items[(low + high) / 2]);
        int left = low;
        int right = high;
        while (left <= right) {
            while (compareKeys(keyOf(items[left]), pivot) < 0)
                left++;
            while (compareKeys(keyOf(items[right]), pivot) > 0)
                right--;
            // Equal elements are swapped as well, so both scans advance even when all keys match.
            // Elements with equal keys may therefore change their relative order.
            if (left <= right) {
                std::swap(items[left], items[right]);
                left++;
                right--;
            }
        }
        // Now low..right holds keys not above the pivot and left..high keys not below it. An
        // element left between the two parts is already in place.
        if (low < right)
            quicksort(low, right);
        low = left;
    }
}
