// PtrList: an ordered array of non-NULL pointers it does not own; SortedPtrList: the same with a
// case-insensitive text key per element; PtrListSnapshot: the copy every walk iterates over.
#pragma once

#include "runtime/memblock.h"

inline constexpr int PTRLIST_INCREMENT = 252;

// The untyped list; PtrList<T> adds the element type.
class PtrListBase {
  public:
    explicit PtrListBase(int initialSize = 0);
    PtrListBase(const PtrListBase &other);
    PtrListBase &operator=(const PtrListBase &other);
    ~PtrListBase();

    int getNumItems() const { return nitems; }
    // Capacity in elements.
    int getNumSlots() const { return nslots; }
    // The element, or NULL when there is no array or i is outside 0..nitems-1.
    void *enumItemRaw(int i) const;
    // Appends (then moves the element to pos unless pos is -1); grows by increment when full.
    void *addItemRaw(void *item, int pos = -1, int increment = PTRLIST_INCREMENT);
    // Takes the element out of `from` and inserts it before the element that was at `to`
    // (positions counted after the removal).
    void moveItem(int from, int to);
    int searchItemRaw(const void *item) const;
    int haveItemRaw(const void *item) const { return searchItemRaw(item) >= 0; }
    // Removes the first occurrence; answers how many further occurrences remain.
    int removeItemRaw(const void *item);
    void removeByPos(int i);
    void removeAll();
    // Grows the capacity to exactly n when n exceeds it; never shrinks.
    void setMinimumSize(int n);
    void *const *getItemArray() const { return items; }

  protected:
    int nitems = 0;
    int nslots = 0;
    void **items = nullptr;
};

template <class T> class PtrList : public PtrListBase {
  public:
    explicit PtrList(int initialSize = 0) : PtrListBase(initialSize) {}

    T *enumItem(int i) const { return static_cast<T *>(enumItemRaw(i)); }
    T *operator[](int i) const { return enumItem(i); }
    T *getFirst() const { return enumItem(0); }
    T *getLast() const { return enumItem(nitems - 1); }
    T *addItem(T *item, int pos = -1, int increment = PTRLIST_INCREMENT) {
        return static_cast<T *>(addItemRaw(item, pos, increment));
    }
    int searchItem(const T *item) const { return searchItemRaw(item); }
    int haveItem(const T *item) const { return haveItemRaw(item); }
    int removeItem(const T *item) { return removeItemRaw(item); }
    // Deletes every element, then empties the list (for owners that keep their objects in a list).
    void deleteAll() {
        for (int i = 0; i < nitems; i++)
            delete static_cast<T *>(items[i]);
        removeAll();
    }
};

// A copy of a list's items, taken once; walking it is safe while the list changes.
template <class T> class PtrListSnapshot {
  public:
    explicit PtrListSnapshot(const PtrListBase &list)
        : count(list.getNumItems()), block(count * static_cast<int>(sizeof(void *)), list.getItemArray()) {}
    int getNumItems() const { return count; }
    T *enumItem(int i) const {
        return i >= 0 && i < count ? static_cast<T *>(block.as<void *>()[i]) : nullptr;
    }
    T *const *begin() const { return reinterpret_cast<T *const *>(block.as<void *>()); }
    T *const *end() const { return begin() + count; }

  private:
    int count;
    MemBlock block;
};

// Untyped part of SortedPtrList: sorting and binary search over text keys.
class SortedPtrListBase : public PtrListBase {
  public:
    using KeyOf = const char *(*)(const void *item);

    SortedPtrListBase(KeyOf keyOf, int initialSize = 0) : PtrListBase(initialSize), keyOf(keyOf) {}

    void *addItemRaw(void *item, int pos = -1, int increment = PTRLIST_INCREMENT);
    void *findItemRaw(const char *key, int *index = nullptr);
    // Sorts the elements by key (case-insensitive) and clears need_sorting.
    void sort();
    void setAutoSort(bool on) { auto_sort = on; }
    bool getAutoSort() const { return auto_sort; }
    bool needsSorting() const { return need_sorting; }

  protected:
    bool need_sorting = false;
    bool auto_sort = true;

  private:
    void quicksort(int low, int high);
    KeyOf keyOf;
};

// The default key of a SortedPtrList element: its getName().
template <class T> struct SortKeyByName {
    static const char *keyOf(const T *item) { return item->getName(); }
};

template <class T, class Key = SortKeyByName<T>> class SortedPtrList : public SortedPtrListBase {
  public:
    explicit SortedPtrList(int initialSize = 0) : SortedPtrListBase(&keyOfRaw, initialSize) {}

    T *enumItem(int i) const { return static_cast<T *>(enumItemRaw(i)); }
    T *addItem(T *item, int pos = -1, int increment = PTRLIST_INCREMENT) {
        return static_cast<T *>(addItemRaw(item, pos, increment));
    }
    int searchItem(const T *item) const { return searchItemRaw(item); }
    int haveItem(const T *item) const { return haveItemRaw(item); }
    int removeItem(const T *item) { return removeItemRaw(item); }
    // The element whose key equals `key` ignoring case, or NULL; its index is stored when asked for.
    T *findItem(const char *key, int *index = nullptr) { return static_cast<T *>(findItemRaw(key, index)); }

  private:
    static const char *keyOfRaw(const void *item) { return Key::keyOf(static_cast<const T *>(item)); }
};
