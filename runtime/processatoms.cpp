// The process atom table: a process-wide multiset of names, safe to use from any thread.
#include "runtime/processatoms.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// A function-local static is built on first use, so the table and its lock also work when called
// during another unit's static initialization.
std::mutex &atomLock() {
    static std::mutex lock;
    return lock;
}

std::multiset<std::string> &atoms() {
    static std::multiset<std::string> table;
    return table;
}

} // namespace

void addProcessAtom(const char *name) {
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> guard(atomLock());
    atoms().insert(name);
}

void deleteProcessAtom(const char *name) {
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> guard(atomLock());
    // Erasing through the iterator removes a single entry, where erasing by name would remove all
    // equal ones. After two additions and one deletion the name is still found.
    auto found = atoms().find(name);
    if (found != atoms().end())
        atoms().erase(found);
}

bool findProcessAtom(const char *name) {
    if (name == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(atomLock());
    return atoms().count(name) > 0;
}
