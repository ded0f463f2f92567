/*
 * Builds the objects of a run and connects them. The order in the constructor matters: the setting
 * items come first because the core is given one of them, then the core and the playlist service,
 * then the factories that hold plain pointers to both. The API object comes last. Commands read a
 * setting's value by name through settingValue.
 */
#include "host/commands/host_objects.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

namespace host {

Host::Host(Console &console, const std::string &profile, const std::string &dataFolder)
    : console(console), settings(profile + "/settings.txt"), xmlFiles(dataFolder) {
    hostItems = makeHostCfgItems(settings);
    // The registry gets plain pointers; hostItems stays the owner.
    for (auto &item : hostItems)
        cfgItems.addHostItem(item.get());
    // hostItem finds something only once hostItems is filled; before that the core would be given
    // null.
    core = std::make_unique<PlaybackCore>(PlaybackCore::Parts{services, playlist, fileTypes, texts, settings,
                                                              console, hostItem(HOST_PLAYLIST_CFGITEM_GUID)});
    playlistService = std::make_unique<PlaylistService>(playlist, texts);
    factories.push_back(std::make_unique<HostServiceFactory>(ServiceType::cadm, "Playback core", INVALID_GUID,
                                                             core.get(), services));
    factories.push_back(std::make_unique<HostServiceFactory>(ServiceType::utf8, "Text conversion",
                                                             INVALID_GUID, &textService, services));
    factories.push_back(std::make_unique<HostServiceFactory>(
        ServiceType::none, "Playlists", HOST_PLAYLISTS_SERVICE_GUID, playlistService.get(), services));
    for (auto &factory : factories)
        services.registerFactory(factory.get());
    api = std::make_unique<HostApiObject>(HostApiObject::Parts{
        services, cfgItems, settings, metadata, xmlFiles, fileTypes, texts, console, dataFolder});
}

// Null when no item has the GUID. The item stays owned by the host, so callers must not delete it.
HostCfgItem *Host::hostItem(const GUID &guid) const {
    for (const auto &item : hostItems)
        if (item->guid() == guid)
            return item.get();
    return nullptr;
}

std::string settingValue(Host &host, const char *name) {
    Dispatchable *item = host.cfgItems.findByAttribute(name);
    if (item == nullptr)
        return {};
    // Starts out empty, so an item that writes nothing gives an empty string.
    char buffer[1024] = "";
    dispatchCall<int32_t>(item, CfgItemCode::getData, -1, name, buffer, static_cast<int32_t>(sizeof buffer));
    // Ends the text even if the item filled the whole buffer, so at most 1023 characters come
    // back.
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

} // namespace host
