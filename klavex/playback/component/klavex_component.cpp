// The player component.
#include "klavex/playback/component/klavex_component.h"

#include <cstdlib>
#include <cstring>

#include "klavex/accessories/x10/x10_settings.h"
#include "klavex/playback/component/identity.h"
#include "klavex/playback/component/live_adjustments_service.h"
#include "klavex/playback/component/preference_pages.h"
#include "klavex/playback/conversion/song_tools_service.h"
#include "klavex/settings/settings.h"

KlavexComponent::KlavexComponent()
    : ComponentClient(KLAVEX_COMPONENT_NAME),
      metaDataFactory(MetaDataService::getServiceType(), MetaDataService::getServiceName()) {
    // The host sees the resources in this order: the converter and text-feed factories, the
    // preference layouts, the item settings, the window icon creators, the component's window
    // entry, the window content creators and the metadata factory; then the services of the host's
    // commands and keys.
    registerService(&converterFactory);
    registerService(&textFeedFactory);
    registerXmlFile(PIANOCORDER_PREFS_XML);
    for (Attribute *setting : itemSettings)
        registerAttribute(setting);
    registerService(&controlIconFactory);
    registerService(&pianoRollIconFactory);
    registerService(&superscanIconFactory);
    registerWindowEntry(KLAVEX_COMPONENT_GUID, KLAVEX_COMPONENT_NAME, nullptr, 0);
    registerService(&controlContentFactory);
    registerService(&pianoRollContentFactory);
    registerService(&superscanContentFactory);
    registerService(&metaDataFactory);
    registerService(&songToolsFactory());
    registerService(&liveAdjustmentsFactory());
}

KlavexComponent::~KlavexComponent() = default;

GUID KlavexComponent::getGuid() {
    return KLAVEX_COMPONENT_GUID;
}

void KlavexComponent::onCreate() {
    registerPreferencePages();
    loadLiveValues();
    rebuildPianoMuted();
    reregisterHostMidiConverter();
    lyraReader.start();
    enableEnqueueAsDefaultAction();
}

void KlavexComponent::destroyHook() {
    storeLiveValues();
    lyraReader.stop();
    // Switch off what X-10 switched on for the songs of this run.
    powerOffAll(currentX10Settings());
}

void KlavexComponent::registerServicesHook() {
    registerFileTypes();
    textFeedFactory.getSingleService()->hostKnown();
}

void KlavexComponent::attributeChanged(Attribute *attribute) {
    for (BoolAttribute *muteSetting : muteChannelSettings)
        if (attribute == muteSetting) {
            rebuildPianoMuted();
            break;
        }
    if (attribute == &MIDITuningOffset)
        resendTuning = true;
    CfgItem::attributeChanged(attribute);
}

// The host asks converters in registration order; registering its MIDI converter again puts it
// behind this component's, which then gets the MIDI files it accepts.
void KlavexComponent::reregisterHostMidiConverter() {
    if (api == nullptr)
        return;
    for (int32_t index = 0;; index++) {
        Dispatchable *factory = api->enumService(ServiceType::conv, index);
        if (factory == nullptr)
            return;
        const char *name = dispatchCall<const char *>(factory, ServiceFactoryCode::getServiceName, nullptr);
        if (name != nullptr && std::strcmp(name, HOST_MIDI_CONVERTER_NAME) == 0) {
            api->deregisterService(factory);
            api->registerService(factory);
            return;
        }
    }
}

void KlavexComponent::enableEnqueueAsDefaultAction() {
    if (api == nullptr)
        return;
    Dispatchable *playlistItem = api->getCfgItemByGuid(HOST_PLAYLIST_CFGITEM_GUID);
    if (playlistItem == nullptr)
        return;
    char value[256] = {};
    dispatchCall<int32_t>(playlistItem, CfgItemCode::getData, -1, ENQUEUE_AS_DEFAULT_ACTION,
                          static_cast<char *>(value), static_cast<int32_t>(sizeof value));
    value[sizeof value - 1] = 0;
    if (std::strtol(value, nullptr, 10) != 1)
        dispatchCall<int32_t>(playlistItem, CfgItemCode::setData, 0, ENQUEUE_AS_DEFAULT_ACTION, "1");
}
