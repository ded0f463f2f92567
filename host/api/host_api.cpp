// Routing of HostApi messages to their groups.
#include "host/api/host_api.h"

#include <cstdlib>
#include <cstring>

namespace host {

int32_t copyToBuffer(const std::string &text, char *buffer, int32_t size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    size_t length = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

HostApiObject::~HostApiObject() {
    // What components left open or lent is given back with the host.
    for (std::FILE *file : openFiles)
        std::fclose(file);
    for (void *block : lentBlocks)
        std::free(block);
}

int HostApiObject::dispatch(int message, void *result, void **arguments, int argumentCount) {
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
