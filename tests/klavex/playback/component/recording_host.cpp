/*
 * Records every code before the shared fake host answers it, handing over the current playlistItem
 * each time.
 */
#include "tests/klavex/playback/component/recording_host.h"

int RecordingHost::dispatch(int message, void *result, void **arguments, int argumentCount) {
    codes.push_back(message);
    useItem(HOST_PLAYLIST_CFGITEM_GUID, playlistItem);
    return FakeHost::dispatch(message, result, arguments, argumentCount);
}
