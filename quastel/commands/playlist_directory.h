// The host's playlist directory service, held for one command, and the update of every playlist
// after a file was moved or deleted.
#pragma once

#include "runtime/dispatchable.h"

class PlaylistDirectory {
  public:
    // Takes the service (found by its GUID) and announces it to the host.
    PlaylistDirectory();
    // Gives it back.
    ~PlaylistDirectory();
    PlaylistDirectory(const PlaylistDirectory &) = delete;
    PlaylistDirectory &operator=(const PlaylistDirectory &) = delete;

    // Removes every entry named oldName (exact, case-sensitive) from every playlist; with a new
    // name, an entry of that name takes each removed one's place.
    void replaceEntries(const char *oldName, const char *newName);

  private:
    Dispatchable *service = nullptr;
};
