// A song's information as the listing, the status line and the windowed playlist show it.
#pragma once

#include "host/cli/info_listing.h"
#include "host/commands/host_objects.h"

#include <string>

namespace host {

// The song at path read through the components; problem says why when it cannot be. kept holds
// converters for a run of songs (see PlaybackCore::InfoConverters).
SongDescription describeSong(Host &host, const std::string &path,
                             PlaybackCore::InfoConverters *kept = nullptr);

} // namespace host
