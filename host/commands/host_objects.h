// The host's objects for one run: stores, registries, the playlist, the playback core and the
// services the host offers to components.
#pragma once

#include "host/api/cfg_registry.h"
#include "host/api/file_types.h"
#include "host/api/host_api.h"
#include "host/api/host_cfg_item.h"
#include "host/api/host_service_factory.h"
#include "host/api/playlist_service.h"
#include "host/api/service_registry.h"
#include "host/api/text_pool.h"
#include "host/api/text_service.h"
#include "host/api/xml_files.h"
#include "host/cli/console.h"
#include "host/playback/playback_core.h"
#include "host/playback/playlist.h"
#include "host/store/metadata_store.h"
#include "host/store/settings_store.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

// Built in this order, torn down in the reverse.
struct Host {
    Console &console;
    SettingsStore settings;
    MetadataStore metadata;
    ServiceRegistry services;
    CfgRegistry cfgItems;
    XmlFiles xmlFiles;
    FileTypes fileTypes;
    TextPool texts;
    std::vector<std::unique_ptr<HostCfgItem>> hostItems;
    Playlist playlist;
    std::unique_ptr<PlaybackCore> core;
    std::unique_ptr<PlaylistService> playlistService;
    TextService textService;
    std::vector<std::unique_ptr<HostServiceFactory>> factories;
    std::unique_ptr<HostApiObject> api;

    Host(Console &console, const std::string &profile, const std::string &dataFolder);

    HostCfgItem *hostItem(const GUID &guid) const;
};

// The value a setting has through its item (its default when not stored); empty when no item has it.
std::string settingValue(Host &host, const char *name);

} // namespace host
