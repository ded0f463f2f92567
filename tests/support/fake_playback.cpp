/*
 * Plays the host's side of a processData call: one object answers questions about the song and
 * keeps the length it is told, the other copies incoming audio blocks so that they can be examined
 * after the call.
 */
#include "tests/support/fake_playback.h"

#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"
#include "runtime/host_codes.h"

namespace support {

int FakeTrackInfo::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case TrackInfoCode::setLength:
        lengthMs = dispatchArgument<int32_t>(arguments, argumentCount, 0);
        return 1;
    case TrackInfoCode::getPlaystring:
        // The pointer leads into the member string and holds only until path is changed or
        // destroyed.
        dispatchResult<const char *>(result, path.c_str());
        return 1;
    case TrackInfoCode::getTitle:
        dispatchResult<const char *>(result, title.c_str());
        return 1;
    case TrackInfoCode::getTextField:
        dispatchResult<const char *>(result, "");
        return 1;
    default:
        return 0;
    }
}

int RecordingChunks::dispatch(int message, void *, void **arguments, int argumentCount) {
    if (message != ChunkListCode::addChunk)
        return 0;
    // Counted before the keepBlocks check, so the count is right in both modes.
    blockCount++;
    if (!keepBlocks)
        return 1;
    RecordedBlock block;
    block.type = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
    const auto *data = dispatchArgument<const int16_t *>(arguments, argumentCount, 1);
    int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
    if (data != nullptr && size > 0)
        block.samples.assign(data, data + size / 2);
    Dispatchable *info = dispatchArgument<Dispatchable *>(arguments, argumentCount, 3);
    block.rate = dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "srate");
    block.bits = dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "bps");
    block.channels = dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "nch");
    blocks.push_back(std::move(block));
    return 1;
}

} // namespace support
