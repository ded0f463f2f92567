// ReentryFilter: the integer keys currently entered; ReentryGuard enters a key for its lifetime.
#pragma once

#include "runtime/tlist.h"

#include <cstdint>

class ReentryFilter {
  public:
    bool isEntered(int32_t key) const { return keys.searchItem(key) >= 0; }
    void enter(int32_t key) { keys.addItem(key); }
    // Removes the first occurrence of key.
    void leave(int32_t key);
    int getNumEntered() const { return keys.getNumItems(); }

  private:
    TList<int32_t> keys;
};

class ReentryGuard {
  public:
    // Enters key unless it is already entered; then the guard is re-entrant and changes nothing.
    ReentryGuard(ReentryFilter *filter, int32_t key);
    ~ReentryGuard();
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;

    bool isReentrant() const { return reentrant; }

  private:
    ReentryFilter *filter;
    int32_t key;
    bool reentrant = false;
};
