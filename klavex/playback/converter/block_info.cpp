// BlockInfo entries and their dispatch.
#include "klavex/playback/converter/block_info.h"

#include "runtime/dispatchcall.h"

#include <strings.h>

namespace {

// Changes A to Z only and leaves other bytes as they are, whatever the locale: 'S' gives 's', '_'
// stays '_'.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::unique_ptr<BlockInfo> BlockInfo::forConverterAudio(int32_t sampleRate) {
    // One goes with every block: the three distinct names are put in without looking them up.
    auto info = std::make_unique<BlockInfo>();
    info->entries.reserve(3);
    // The order shows outside: enumName(0) gives "srate" and enumValue(0) the rate.
    info->entries.push_back(Entry{"srate", sampleRate});
    // 16 bits in 2 channels make 4 bytes per sample frame, the figure deliverBlock multiplies by;
    // a change here has to be made there too.
    info->entries.push_back(Entry{"bps", 16});
    info->entries.push_back(Entry{"nch", 2});
    return info;
}

int BlockInfo::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case BlockInfoCode::setInfo:
        setInfo(dispatchArgument<const char *>(arguments, argumentCount, 0),
                dispatchArgument<int32_t>(arguments, argumentCount, 1));
        return 1;
    case BlockInfoCode::getInfo:
        dispatchResult<int32_t>(result, getInfo(dispatchArgument<const char *>(arguments, argumentCount, 0)));
        return 1;
    case BlockInfoCode::enumName:
        dispatchResult<const char *>(result,
                                     enumName(dispatchArgument<int32_t>(arguments, argumentCount, 0)));
        return 1;
    case BlockInfoCode::enumValue:
        dispatchResult<int32_t>(result, enumValue(dispatchArgument<int32_t>(arguments, argumentCount, 0)));
        return 1;
    case BlockInfoCode::count:
        dispatchResult<int32_t>(result, count());
        return 1;
    default:
        return 0;
    }
}

int BlockInfo::find(const char *name) const {
    // Stops a null name before its first letter is read; getInfo relies on this and then answers
    // 0.
    if (name == nullptr)
        return -1;
    // The first letters tell most names apart before the whole names are compared.
    const char first = lowerAscii(name[0]);
    // An empty std::string may be read at index 0 and gives the terminating 0, so an empty name
    // needs no case of its own: it matches only an empty entry.
    for (size_t i = 0; i < entries.size(); i++)
        if (lowerAscii(entries[i].name[0]) == first && strcasecmp(entries[i].name.c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

void BlockInfo::setInfo(const char *name, int32_t value) {
    if (name == nullptr)
        return;
    int index = find(name);
    if (index >= 0) {
        // The entry keeps its place and its first spelling: setInfo("SRATE", 44100) leaves entry 0
        // named "srate" and changes just the number.
        entries[static_cast<size_t>(index)].value = value;
        return;
    }
    entries.push_back(Entry{name, value});
}

int32_t BlockInfo::getInfo(const char *name) const {
    int index = find(name);
    // A missing name and a stored 0 look the same to the caller.
    return index >= 0 ? entries[static_cast<size_t>(index)].value : 0;
}

const char *BlockInfo::enumName(int32_t index) const {
    if (index < 0 || index >= count())
        return "";
    // Points into the entry's own string, so it holds only while this BlockInfo lives and no new
    // name is appended: growing the vector moves the strings.
    return entries[static_cast<size_t>(index)].name.c_str();
}

int32_t BlockInfo::enumValue(int32_t index) const {
    if (index < 0 || index >= count())
        return 0;
    return entries[static_cast<size_t>(index)].value;
}
