// The playlist directory service and its playlist objects, as components see them. The host has
// one playlist, number 0, whose handle is its number.
#pragma once

#include "host/api/text_pool.h"
#include "host/playback/playlist.h"
#include "runtime/dispatchable.h"

namespace host {

// Messages of the directory service and of a playlist object.
namespace PlaylistCode {
enum : int {
    getPlaylistCount = 201,
    enumPlaylist = 301, // index, 0 -> handle
    getPlaylist = 400,  // number or handle -> playlist object
    getCurrentPlaylist = 1220,

    getEntryCount = 400, // on a playlist object
    getEntryName = 600,  // index -> "file:" + path
    insertEntry = 2100,  // name, position
    removeEntry = 2300,  // index
    getCurrentEntry = 2700,
};
}

class PlaylistObject : public Dispatchable {
  public:
    PlaylistObject(Playlist &playlist, TextPool &texts) : playlist(playlist), texts(texts) {}
    virtual ~PlaylistObject() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    Playlist &playlist;
    TextPool &texts;
};

class PlaylistService : public Dispatchable {
  public:
    PlaylistService(Playlist &playlist, TextPool &texts) : object(playlist, texts) {}
    virtual ~PlaylistService() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    PlaylistObject object;
};

} // namespace host
