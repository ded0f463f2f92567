// Routing of HostApi messages to their groups.
#include "host/api/host_api.h"

#include <cstdlib>
#include <cstring>

namespace host {

// Offers each message to the groups in turn, hands out locked copies of what components
// registered, and releases leftover files and memory at the end. The sets of open files and lent
// blocks are the record of what is still owed, so whatever leaves a set must be released by the
// code that removes it.
HostApiObject::~HostApiObject() {
    // What components left open or lent is given back with the host.
    for (std::FILE *file : openFiles)
        std::fclose(file);
    for (void *block : lentBlocks)
        std::free(block);
}

int HostApiObject::dispatch(int message, void *result, void **arguments, int argumentCount) {
    // The first group to return 1 ends the chain, so a message reaches later groups only after the
    // earlier ones have declined it.
    if (services(message, result, arguments, argumentCount) ||
        configuration(message, result, arguments, argumentCount) ||
        data(message, result, arguments, argumentCount) || files(message, result, arguments, argumentCount) ||
        userInterface(message, result, arguments, argumentCount))
        return 1;
    parts.console.detail("host message " + std::to_string(message) + " is not handled");
    return 0;
}

std::vector<PrefsPage> HostApiObject::prefsPages() const {
    std::lock_guard<std::mutex> guard(lock);
    return pages;
}

std::map<int32_t, WindowEntry> HostApiObject::windowEntries() const {
    std::lock_guard<std::mutex> guard(lock);
    return windows;
}

int HostApiObject::modalDepth() const {
    std::lock_guard<std::mutex> guard(lock);
    return modal;
}

size_t HostApiObject::openFileCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return openFiles.size();
}

size_t HostApiObject::lentBlockCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return lentBlocks.size();
}

} // namespace host
