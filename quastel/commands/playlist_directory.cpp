// Walking the host's playlists.
#include "quastel/commands/playlist_directory.h"

#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"
#include "runtime/servicei.h"
#include "runtime/std.h"

PlaylistDirectory::PlaylistDirectory() {
    if (api == nullptr)
        return;
    Dispatchable *factory = api->getServiceByGuid(HOST_PLAYLISTS_SERVICE_GUID);
    if (factory != nullptr)
        service = takeServiceInstance(factory);
}

PlaylistDirectory::~PlaylistDirectory() {
    if (service != nullptr && api != nullptr)
        api->releaseService(service);
}

void PlaylistDirectory::replaceEntries(const char *oldName, const char *newName) {
    // Without the service or an old name, no playlist is touched.
    if (service == nullptr || oldName == nullptr)
        return;
    int32_t playlists =
        dispatchCall<int32_t>(service, PlaylistDirectoryCode::getPlaylistCount, 0, int32_t{0});
    for (int32_t i = 0; i < playlists; i++) {
        int32_t handle =
            dispatchCall<int32_t>(service, PlaylistDirectoryCode::enumPlaylist, 0, i, int32_t{0});
        Dispatchable *playlist =
            dispatchCall<Dispatchable *>(service, PlaylistDirectoryCode::getPlaylist, nullptr, handle);
        if (playlist == nullptr)
            continue;
        // The count is asked for again on each pass because removals shorten the list; the
        // fallback of -1 ends the loop at once.
        for (int32_t j = 0; j < dispatchCall<int32_t>(playlist, PlaylistObjectCode::getEntryCount, -1);) {
            const char *name =
                dispatchCall<const char *>(playlist, PlaylistObjectCode::getEntryName, nullptr, j);
            // An entry without a name is kept and stepped over, like one whose name differs.
            if (name == nullptr || STRCMP(name, oldName) != 0) {
                j++;
                continue;
            }
            dispatchSend(playlist, PlaylistObjectCode::removeEntry, j);
            if (newName == nullptr)
                continue; // the next entry is now at j
            // The position passed is the one before the gap: 2 when entry 3 was removed, -1 when
            // it was entry 0.
            dispatchSend(playlist, PlaylistObjectCode::insertEntry, newName, j - 1);
            // Steps past the entry just inserted; if newName equals oldName, it would otherwise be
            // matched, removed and inserted again without end.
            j++;
        }
    }
}
