// The player component as the host sees it: its identity, settings, resources, and what it does
// when it is created and destroyed. The library holds exactly one (klavex/module/).
#pragma once

#include "klavex/accessories/control/window_creator.h"
#include "klavex/accessories/remote/lyra_reader.h"
#include "klavex/accessories/textfeeds/text_feed_service.h"
#include "klavex/playback/converter/converter_factory.h"
#include "klavex/playback/songinfo/metadata_service.h"
#include "runtime/component.h"
#include "runtime/servicei.h"

// Name of the host's own converter that is registered anew so that it comes after this component's.
inline constexpr const char *HOST_MIDI_CONVERTER_NAME = "MIDI Player";
// The host's playlist option that the component turns on.
inline constexpr const char *ENQUEUE_AS_DEFAULT_ACTION = "Enqueue as default action";

class KlavexComponent : public ComponentClient {
  public:
    KlavexComponent();
    ~KlavexComponent() override;

    GUID getGuid() override;
    // Preference pages, live values, the channel mute table, the host's "MIDI Player" converter
    // moved behind this component's, the Lyra remote reader, and the host's "Enqueue as default
    // action" option.
    void onCreate() override;
    // Stores the live values back into their settings and stops the Lyra remote reader.
    void destroyHook() override;
    // Registers the file types.
    void registerServicesHook() override;
    // Keeps pianoMuted and resendTuning current, then tells the item's viewers.
    void attributeChanged(Attribute *attribute) override;

    ConverterFactory &getConverterFactory() { return converterFactory; }
    SingleServiceFactory<MetaDataService> &getMetaDataFactory() { return metaDataFactory; }
    SingleServiceFactory<TextFeedService> &getTextFeedFactory() { return textFeedFactory; }
    LyraReader &getLyraReader() { return lyraReader; }

  private:
    void reregisterHostMidiConverter();
    void enableEnqueueAsDefaultAction();

    ConverterFactory converterFactory;
    // Its one service starts the device-list publisher with the factory.
    SingleServiceFactory<TextFeedService> textFeedFactory{ServiceType::txtf, TEXT_FEED_SERVICE_NAME};
    // The window creators: a toolbar icon and the content of each of the three windows.
    SingleServiceFactory<ControlIconCreator> controlIconFactory{ServiceType::wndc, CONTROL_WINDOW.name};
    SingleServiceFactory<PianoRollIconCreator> pianoRollIconFactory{ServiceType::wndc,
                                                                    PIANO_ROLL_WINDOW.name};
    SingleServiceFactory<SuperscanIconCreator> superscanIconFactory{ServiceType::wndc, SUPERSCAN_WINDOW.name};
    SingleServiceFactory<ControlWindowCreator> controlContentFactory{ServiceType::wndc, CONTROL_WINDOW.name};
    SingleServiceFactory<PianoRollWindowCreator> pianoRollContentFactory{ServiceType::wndc,
                                                                         PIANO_ROLL_WINDOW.name};
    SingleServiceFactory<SuperscanWindowCreator> superscanContentFactory{ServiceType::wndc,
                                                                         SUPERSCAN_WINDOW.name};
    SingleServiceFactory<MetaDataService> metaDataFactory;
    // Stopped by destroyHook, and by its own destructor if it still runs then.
    LyraReader lyraReader;
};
