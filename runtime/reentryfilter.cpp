// ReentryFilter and its guard.
#include "runtime/reentryfilter.h"

// Tracks entered keys through a guard: its constructor looks the key up and enters it if absent,
// and its destructor removes only a key it entered.
void ReentryFilter::leave(int32_t key) {
    int found = keys.searchItem(key);
    if (found >= 0)
        keys.delByPos(found);
}

ReentryGuard::ReentryGuard(ReentryFilter *filter, int32_t key) : filter(filter), key(key) {
    ASSERT_TEXT(filter != nullptr, "filterobj != NULL", nullptr, "reentryfilter", __LINE__);
    if (filter == nullptr)
        return;
    if (filter->isEntered(key))
        reentrant = true;
    else
        filter->enter(key);
}

ReentryGuard::~ReentryGuard() {
    // The key belongs to an earlier entry that still needs it.
    if (reentrant)
        return;
    ASSERT_TEXT(filter != nullptr, "filter != NULL", nullptr, "reentryfilter", __LINE__);
    if (filter != nullptr)
        filter->leave(key);
}
