// The core callback: playback events the host delivers, possibly from another thread.
#include "klavex/playback/converter/pianocorder_converter.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

int PianocorderConverter::CoreCallback::dispatch(int message, void *result, void **arguments,
                                                 int argumentCount) {
    if (message != CoreCallbackCode::onCoreEvent)
        return 0;
    dispatchResult<int32_t>(result,
                            owner.onCoreEvent(dispatchArgument<int32_t>(arguments, argumentCount, 0),
                                              dispatchArgument<int32_t>(arguments, argumentCount, 1),
                                              dispatchArgument<int32_t>(arguments, argumentCount, 2)));
    return 1;
}

int32_t PianocorderConverter::onCoreEvent(int32_t event, int32_t param1, int32_t) {
    switch (event) {
    case CoreEvent::midiReset:
    case CoreEvent::midiResetAll:
        midi.midiReset();
        return 0;
    case CoreEvent::seek:
        // The playback thread carries the seek out at the start of its next call.
        if (songKind != SongKind::noSong && param1 >= 0) {
            pendingSeekMs = param1;
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}
