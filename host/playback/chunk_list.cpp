// Collecting chunks and reading their BlockInfo by name.
#include "host/playback/chunk_list.h"

#include "runtime/dispatchcall.h"

namespace host {

// Bounds the frame size to 1 to 128 bytes, so callers may divide by frameBytes() after this check.
// A default-made format, all zeros, fails it.
bool AudioFormat::valid() const {
    return sampleRate >= 1000 && sampleRate <= 768000 &&
           (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32) &&
           channels >= 1 && channels <= 32;
}

std::string describe(const AudioFormat &format) {
    return std::to_string(format.sampleRate) + " Hz, " + std::to_string(format.bitsPerSample) + " bit, " +
           std::to_string(format.channels) + (format.channels == 1 ? " channel" : " channels");
}

// Answers a converter's calls: 1 means the message was handled and 0 that it was not. Asking for
// the volume when none was offered also gives 0 and leaves taken unset.
int ChunkList::dispatch(int message, void *result, void **arguments, int argumentCount) {
    if (message == ChunkListCode::takeVolume && offeredVolume != nullptr) {
        taken = true;
        // The volume is read at the moment of asking, so a change made since offerVolume() counts.
        dispatchResult<int32_t>(result, offeredVolume->load());
        return 1;
    }
    if (message != ChunkListCode::addChunk)
        return 0;
    const char *type = dispatchArgument<const char *>(arguments, argumentCount, 0);
    Chunk chunk;
    // A std::string cannot be made from a null pointer, so a missing type becomes an empty one.
    chunk.type = type != nullptr ? type : "";
    chunk.data = dispatchArgument<const void *>(arguments, argumentCount, 1);
    chunk.size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
    Dispatchable *info = dispatchArgument<Dispatchable *>(arguments, argumentCount, 3);
    // The format is stored just as the BlockInfo gives it; whether it is usable is for
    // AudioFormat::valid() to tell.
    chunk.format.sampleRate = dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "srate");
    chunk.format.bitsPerSample = dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "bps");
    chunk.format.channels = dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "nch");
    added.push_back(std::move(chunk));
    return 1;
}

} // namespace host
