// Dispatch of the playlist directory service and the playlist object.
#include "host/api/playlist_service.h"

#include "runtime/dispatchcall.h"

namespace host {

// Lets components read and edit the host's playlist through two dispatchers. The directory service
// reports one playlist and hands out its object, which passes entry messages on to the playlist
// itself. They need separate switches because the same number can mean different things: 400
// fetches a playlist from the service but counts entries on the object.
int PlaylistObject::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case PlaylistCode::getEntryCount:
        dispatchResult<int32_t>(result, playlist.count());
        return 1;
    case PlaylistCode::getEntryName: {
        auto name = playlist.entry(dispatchArgument<int32_t>(arguments, argumentCount, 0));
        // The local copy of the name ends with this case, so the text goes into the pool and the
        // caller gets a pointer that outlives it.
        dispatchResult<const char *>(result, name ? texts.keep(*name) : nullptr);
        return 1;
    }
    case PlaylistCode::insertEntry: {
        const char *name = dispatchArgument<const char *>(arguments, argumentCount, 0);
        // A null or empty name adds nothing, yet the message still counts as answered.
        if (name != nullptr && name[0] != 0)
            playlist.insertAfter(dispatchArgument<int32_t>(arguments, argumentCount, 1), name);
        return 1;
    }
    case PlaylistCode::removeEntry:
        playlist.remove(dispatchArgument<int32_t>(arguments, argumentCount, 0));
        return 1;
    case PlaylistCode::getCurrentEntry:
        dispatchResult<int32_t>(result, playlist.currentIndex());
        return 1;
    default:
        return 0;
    }
}

int PlaylistService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case PlaylistCode::getPlaylistCount:
        dispatchResult<int32_t>(result, 1);
        return 1;
    case PlaylistCode::enumPlaylist:
        // Index 0 gives handle 0; anything else gives -1, since 0 is itself a valid handle.
        dispatchResult<int32_t>(result, dispatchArgument<int32_t>(arguments, argumentCount, 0) == 0 ? 0 : -1);
        return 1;
    case PlaylistCode::getPlaylist:
        dispatchResult<Dispatchable *>(
            result, dispatchArgument<int32_t>(arguments, argumentCount, 0) == 0 ? &object : nullptr);
        return 1;
    case PlaylistCode::getCurrentPlaylist:
        dispatchResult<int32_t>(result, 0);
        return 1;
    default:
        return 0;
    }
}

} // namespace host
