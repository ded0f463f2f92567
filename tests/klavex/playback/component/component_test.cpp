// The player component driven through the dispatch convention by a recording host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "klavex/playback/component/identity.h"
#include "klavex/playback/component/klavex_component.h"
#include "klavex/playback/component/live_adjustments_service.h"
#include "klavex/playback/conversion/song_tools_service.h"
#include "klavex/settings/settings.h"
#include "runtime/cfgitemi.h"
#include "runtime/live_adjustment_codes.h"
#include "tests/klavex/playback/component/recording_host.h"

namespace {

// Item settings in registration order, with their types and defaults as stored text.
struct ExpectedSetting {
    const char *name;
    int32_t type;
    const char *defaultText;
};

constexpr int32_t INT = AttributeType::integer;
constexpr int32_t BOOL = AttributeType::boolean;
constexpr int32_t STR = AttributeType::string;

const ExpectedSetting expectedItemSettings[] = {
    {"MIDImin", INT, "35"},
    {"MIDImax", INT, "90"},
    {"Datarate", INT, "4500"},
    {"Volume", INT, "230"},
    {"HandleMIDIFiles", BOOL, "1"},
    {"PCMIDIOut", BOOL, "0"},
    {"UseHW", BOOL, "0"},
    {"HalfSpeed", BOOL, "0"},
    {"ThermalProtection", BOOL, "1"},
    {"EnableMIDIIn", BOOL, "0"},
    {"RememberSongPrefs", BOOL, "0"},
    {"SwapChannels", BOOL, "0"},
    {"ForceSoftPedal", BOOL, "0"},
    {"DisplaySyncOffset", INT, "1477"},
    {"MIDISyncOffset", INT, "500"},
    {"MIDITuningOffset", INT, "0"},
    {"MIDIInDevName", STR, ""},
    {"MIDIOutDevName", STR, "Built-in synthesizer"},
    {"SynthSoundFont", STR, ""},
    {"SynthGain", INT, "100"},
    {"mutech1", BOOL, "0"},
    {"mutech2", BOOL, "0"},
    {"mutech3", BOOL, "0"},
    {"mutech4", BOOL, "0"},
    {"mutech5", BOOL, "0"},
    {"mutech6", BOOL, "0"},
    {"mutech7", BOOL, "0"},
    {"mutech8", BOOL, "0"},
    {"mutech9", BOOL, "0"},
    {"mutech10", BOOL, "1"},
    {"mutech11", BOOL, "0"},
    {"mutech12", BOOL, "0"},
    {"mutech13", BOOL, "0"},
    {"mutech14", BOOL, "0"},
    {"mutech15", BOOL, "0"},
    {"mutech16", BOOL, "0"},
    {"SongDelaySeconds", STR, " 2"},
    {"X10PortNum", INT, "0"},
    {"X10HouseCode", INT, "0"},
    {"EnableX10", BOOL, "0"},
    {"EnableSSX10", BOOL, "0"},
    {"X10UnitCode", STR, " 1"},
    {"X10SSUnitCode", STR, " 1"},
    {"SuperscanUserMsg", STR, ""},
    {"SuperscanMode", INT, "1"},
    {"QuickMoveDir1", STR, ""},
    {"QuickMoveDir2", STR, ""},
    {"QuickMoveDir3", STR, ""},
    {"QuickMoveDir4", STR, ""},
};

std::string itemText(Dispatchable *item, const char *name) {
    char buffer[1024] = {};
    int32_t length = dispatchCall<int32_t>(item, CfgItemCode::getData, -2, name, static_cast<char *>(buffer),
                                           int32_t{sizeof buffer});
    return length < 0 ? "<none>" : std::string(buffer);
}

int32_t setItemText(Dispatchable *item, const char *name, const char *text) {
    return dispatchCall<int32_t>(item, CfgItemCode::setData, -2, name, text);
}

// Counts the CfgItem's "attribute value changed" events by attribute name.
class ItemViewer : public DependentViewer {
  public:
    int viewerCallback(Dependent *, const GUID *classGuid, int cb, intptr_t param1, intptr_t, void *ptr,
                       int) override {
        if (cb == DependentCallback::event && classGuid != nullptr &&
            *classGuid == CFGITEM_EVENT_CLASS_GUID && param1 == CfgItemEvent::attributeChanged)
            changed.push_back(static_cast<const char *>(ptr));
        return 0;
    }
    std::vector<std::string> changed;
};

class KlavexComponentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("klavex-component-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        boxLog = folder / "boxes.log";
        setenv("STUDIO_MESSAGEBOX_LOG", boxLog.c_str(), 1);
        setenv("STUDIO_MESSAGEBOX_ANSWER", "cancel", 1);
        api = nullptr;
        component = std::make_unique<KlavexComponent>();
        client = component->asComponentDispatchable();
    }

    void TearDown() override {
        component.reset();
        api = nullptr;
        // Nothing the component did may have raised an assertion box.
        EXPECT_EQ(readBoxLog(), "");
        std::filesystem::remove_all(folder);
    }

    std::string readBoxLog() const {
        std::ifstream in(boxLog);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void start() {
        dispatchSend(client, ComponentClientCode::registerServices, static_cast<HostApi *>(&host));
        dispatchSend(client, ComponentClientCode::onCreate);
    }

    void stop() {
        dispatchSend(client, ComponentClientCode::deregisterServices);
        dispatchSend(client, ComponentClientCode::onDestroy);
    }

    Dispatchable *item() {
        return dispatchCall<CfgItem *>(client, ComponentClientCode::getCfgInterface, nullptr, 0);
    }

    std::filesystem::path folder;
    std::filesystem::path boxLog;
    RecordingHost host;
    std::unique_ptr<KlavexComponent> component;
    Dispatchable *client = nullptr;
};

TEST_F(KlavexComponentTest, NameAndGuidThroughDispatch) {
    EXPECT_STREQ(dispatchCall<const char *>(client, ComponentClientCode::getName, nullptr),
                 "VANTOR Pianocorder Support");
    GUID expected = {0xC958D069, 0xD5A1, 0x41D0, {0x9D, 0xD8, 0x51, 0x43, 0xD2, 0x6C, 0x4A, 0x65}};
    EXPECT_EQ(dispatchCall<GUID>(client, ComponentClientCode::getGuid, INVALID_GUID), expected);

    start();
    ASSERT_EQ(host.cfgItems.size(), 1u);
    Dispatchable *registeredItem = host.cfgItems[0];
    EXPECT_STREQ(dispatchCall<const char *>(registeredItem, CfgItemCode::getName, nullptr),
                 "VANTOR Pianocorder Support");
    EXPECT_EQ(dispatchCall<GUID>(registeredItem, CfgItemCode::getGuid, INVALID_GUID), expected);
    EXPECT_EQ(dispatchCall<GUID>(registeredItem, CfgItemCode::getParentGuid, INVALID_GUID),
              DEFAULT_CFGITEM_PARENT_GUID);
}

TEST_F(KlavexComponentTest, ItemListsTheSettingsInOrderWithTypesAndDefaults) {
    start();
    ASSERT_EQ(host.cfgItems.size(), 1u);
    Dispatchable *registeredItem = host.cfgItems[0];
    ASSERT_EQ(dispatchCall<int32_t>(registeredItem, CfgItemCode::getNumAttributes, -1), 49);
    int32_t index = 0;
    for (const ExpectedSetting &expected : expectedItemSettings) {
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(dispatchCall<const char *>(registeredItem, CfgItemCode::enumAttribute, nullptr, index),
                     expected.name);
        EXPECT_EQ(dispatchCall<int32_t>(registeredItem, CfgItemCode::getAttributeType, 0, expected.name),
                  expected.type);
        EXPECT_EQ(itemText(registeredItem, expected.name), expected.defaultText);
        index++;
    }
    EXPECT_EQ(dispatchCall<const char *>(registeredItem, CfgItemCode::enumAttribute, nullptr, int32_t{49}),
              nullptr);
    // The private settings are not part of the item.
    for (const char *name :
         {"TempoPercent", "VolumeOffset", "TransposeOffset", "LastStartTime", "LastStopTime"})
        EXPECT_EQ(itemText(registeredItem, name), "<none>") << name;
}

TEST_F(KlavexComponentTest, DefaultsOfPrivateAndTextSettings) {
    start();
    EXPECT_EQ(TempoPercent.getValueAsInt(), 100);
    EXPECT_EQ(VolumeOffset.getValueAsInt(), 0);
    EXPECT_EQ(TransposeOffset.getValueAsInt(), 0);
    EXPECT_EQ(LastStartTime.getValueAsInt(), 0);
    EXPECT_EQ(LastStopTime.getValueAsInt(), 0);
    EXPECT_EQ(settingTextAsInt(SongDelaySeconds), 2);
    EXPECT_EQ(settingTextAsInt(X10UnitCode), 1);
    EXPECT_EQ(settingTextAsInt(X10SSUnitCode), 1);
    // Nothing was stored by merely starting.
    EXPECT_TRUE(host.settings.empty());
}

TEST_F(KlavexComponentTest, OnlyChannelTenStaysOffThePianoByDefault) {
    for (auto &muted : pianoMuted)
        muted = true;
    start();
    for (int channel = 0; channel < 16; channel++)
        EXPECT_EQ(pianoMuted[channel].load(), channel == 9) << "channel " << channel + 1;
}

TEST_F(KlavexComponentTest, ResourcesReachTheHostInOrder) {
    dispatchSend(client, ComponentClientCode::registerServices, static_cast<HostApi *>(&host));
    // The converter factory comes first and the window entry before the metadata factory; the
    // item follows the resources and the file types close the registration.
    int converter = host.firstIndexOf(HostApiCode::registerService);
    int windowEntry = host.firstIndexOf(HostApiCode::registerWindowEntryByGuid);
    int metaData = host.lastIndexOf(HostApiCode::registerService);
    int itemRegistration = host.firstIndexOf(HostApiCode::registerCfgItem);
    int firstFileType = host.firstIndexOf(HostApiCode::registerExtension);
    ASSERT_GE(converter, 0);
    EXPECT_LT(converter, windowEntry);
    EXPECT_LT(windowEntry, metaData);
    EXPECT_LT(metaData, itemRegistration);
    EXPECT_LT(itemRegistration, firstFileType);
    ASSERT_EQ(host.windowEntries.size(), 1u);
    EXPECT_EQ(host.windowEntries[0], "VANTOR Pianocorder Support");
    // Between the text feeds and the metadata factory: the three icon creators before the window
    // entry, the three content creators after it, each trio in the windows' order.
    // The song tools factory of the convert and decode commands, then the live adjustments of the
    // host's keys, come last.
    ASSERT_EQ(host.registered.size(), 11u);
    EXPECT_EQ(host.registered[0], &component->getConverterFactory());
    EXPECT_EQ(host.registered[1], &component->getTextFeedFactory());
    EXPECT_EQ(host.registered[8], &component->getMetaDataFactory());
    EXPECT_EQ(host.registered[9], &songToolsFactory());
    EXPECT_EQ(host.registered[10], &liveAdjustmentsFactory());
    const char *windowNames[] = {"Pianocorder Control", "Piano Roll View", "Superscan Display Console"};
    for (int i = 0; i < 6; i++) {
        Dispatchable *factory = host.registered[2 + i];
        EXPECT_EQ(dispatchCall<int32_t>(factory, ServiceFactoryCode::getServiceType, 0), ServiceType::wndc);
        EXPECT_STREQ(dispatchCall<const char *>(factory, ServiceFactoryCode::getServiceName, ""),
                     windowNames[i % 3]);
    }
    int registeredBeforeEntry = 0;
    for (int i = 0; i < windowEntry; i++)
        if (host.codes[i] == HostApiCode::registerService)
            registeredBeforeEntry++;
    EXPECT_EQ(registeredBeforeEntry, 5); // the converter, the text feeds and the three icon creators

    const std::pair<std::string, std::string> expectedTypes[] = {
        {"*.kar", "Karaoke MIDI files"},
        {"*.fil; *.esq; *.evt", "Yamaha ESEQ files"},
        {"*.pc", "Pianocorder files"},
    };
    ASSERT_EQ(host.extensions.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(host.extensions[i], expectedTypes[i]);

    // The layouts load at the definitions notification, from the data folder's XML file.
    EXPECT_TRUE(host.xmlFiles.empty());
    dispatchCall<int32_t>(client, ComponentClientCode::onNotify, 0, int32_t{58115}, int32_t{0}, int32_t{0},
                          int32_t{0}, int32_t{0});
    ASSERT_EQ(host.xmlFiles.size(), 1u);
    EXPECT_EQ(host.xmlFiles[0], "zocs/xml/pianocorder/pianocorder-prefs.xml");
}

TEST_F(KlavexComponentTest, PreferencePagesAtCreation) {
    dispatchSend(client, ComponentClientCode::registerServices, static_cast<HostApi *>(&host));
    EXPECT_TRUE(host.prefsPages.empty());
    dispatchSend(client, ComponentClientCode::onCreate);
    const char *const expected[][2] = {
        {"vantor.preferences.pianocorder", "Pianocorder"},
        {"vantor.preferences.pianocorder.midisettings", "MIDI Settings"},
        {"vantor.preferences.pianocorder.mididevices", "MIDI Devices"},
        {"vantor.preferences.pianocorder.syncsettings", "Sync Settings"},
        {"vantor.preferences.pianocorder.superscansettings", "Superscan Settings"},
        {"vantor.preferences.pianocorder.x10settings", "X-10 Settings"},
        {"vantor.preferences.pianocorder.quickmove", "QuickMove Folders"},
    };
    ASSERT_EQ(host.prefsPages.size(), 7u);
    for (size_t i = 0; i < 7; i++) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(host.prefsPages[i].id, expected[i][0]);
        EXPECT_EQ(host.prefsPages[i].title, expected[i][1]);
        // The main page carries the component's GUID; the others hang below it.
        EXPECT_EQ(host.prefsPages[i].page, i == 0 ? KLAVEX_COMPONENT_GUID : INVALID_GUID);
        EXPECT_EQ(host.prefsPages[i].parent, i == 0 ? INVALID_GUID : KLAVEX_COMPONENT_GUID);
    }
}

// The live adjustments service as the host finds it, by its type: each message steps its value
// as the control window's key does and answers the value now in force, the ends of the ranges
// hold, the reset puts all three back, and what the steps leave is stored at destruction.
TEST_F(KlavexComponentTest, LiveAdjustmentsServiceStepsClampsAndResets) {
    host.settings["TempoPercent"] = "198";
    host.settings["VolumeOffset"] = "-31";
    host.settings["TransposeOffset"] = "11";
    start();
    Dispatchable *factory = nullptr;
    for (Dispatchable *registered : host.registered)
        if (dispatchCall<int32_t>(registered, ServiceFactoryCode::getServiceType, 0) ==
            LIVE_ADJUSTMENTS_SERVICE_TYPE)
            factory = registered;
    ASSERT_NE(factory, nullptr);
    auto *service = dispatchCall<Dispatchable *>(factory, ServiceFactoryCode::getInterface, nullptr);
    ASSERT_NE(service, nullptr);

    const struct Step {
        int message;
        int32_t steps;
        int32_t tempo, transpose, volume; // in force afterwards
    } steps[] = {
        {LiveAdjustmentCode::changeTempo, +1, 199, 11, -31},     // m
        {LiveAdjustmentCode::changeTempo, +1, 200, 11, -31},     // m
        {LiveAdjustmentCode::changeTempo, +1, 200, 11, -31},     // m at the maximum
        {LiveAdjustmentCode::changeTempo, -1, 199, 11, -31},     // n
        {LiveAdjustmentCode::changeTranspose, +1, 199, 12, -31}, // >
        {LiveAdjustmentCode::changeTranspose, +1, 199, 12, -31}, // > at +12
        {LiveAdjustmentCode::changeTranspose, -1, 199, 11, -31}, // <
        {LiveAdjustmentCode::changeVolume, -1, 199, 11, -32},    // ,
        {LiveAdjustmentCode::changeVolume, -1, 199, 11, -32},    // , at -32
        {LiveAdjustmentCode::changeVolume, +1, 199, 11, -31},    // .
        {LiveAdjustmentCode::reset, 0, 100, 0, 0},               // ` or ~
        {LiveAdjustmentCode::changeTempo, -1, 99, 0, 0},         // n
        {LiveAdjustmentCode::changeTempo, -500, 10, 0, 0},       // many steps stop at the minimum
        {LiveAdjustmentCode::changeTranspose, -30, 10, -12, 0},
        {LiveAdjustmentCode::changeVolume, +40, 10, -12, 32},
    };
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(index++);
        int32_t answer = dispatchCall<int32_t>(service, step.message, -999, step.steps);
        // Each change answers the value it moved.
        int32_t moved = step.message == LiveAdjustmentCode::changeTempo       ? step.tempo
                        : step.message == LiveAdjustmentCode::changeTranspose ? step.transpose
                                                                              : step.volume;
        if (step.message != LiveAdjustmentCode::reset) {
            EXPECT_EQ(answer, moved);
        }
        EXPECT_EQ(dispatchCall<int32_t>(service, LiveAdjustmentCode::tempoPercent, -999), step.tempo);
        EXPECT_EQ(dispatchCall<int32_t>(service, LiveAdjustmentCode::transposeOffset, -999), step.transpose);
        EXPECT_EQ(dispatchCall<int32_t>(service, LiveAdjustmentCode::volumeOffset, -999), step.volume);
    }
    EXPECT_EQ(dispatchCall<int32_t>(service, 999, -1), -1) << "an unknown message is not answered";
    dispatchCall<int32_t>(factory, ServiceFactoryCode::releaseInterface, 0, service);
    stop();
    EXPECT_EQ(host.settings["TempoPercent"], "10");
    EXPECT_EQ(host.settings["TransposeOffset"], "-12");
    EXPECT_EQ(host.settings["VolumeOffset"], "32");
}

TEST_F(KlavexComponentTest, LiveValuesLoadedAtCreationAndStoredAtDestruction) {
    host.settings["TempoPercent"] = "85";
    host.settings["VolumeOffset"] = "-3";
    host.settings["TransposeOffset"] = "2";
    liveTempoPercent = 0;
    liveVolumeOffset = 0;
    liveTransposeOffset = 0;
    start();
    EXPECT_EQ(liveTempoPercent.load(), 85);
    EXPECT_EQ(liveVolumeOffset.load(), -3);
    EXPECT_EQ(liveTransposeOffset.load(), 2);

    liveTempoPercent = 120;
    liveVolumeOffset = 7;
    liveTransposeOffset = -12;
    stop();
    EXPECT_EQ(host.settings["TempoPercent"], "120");
    EXPECT_EQ(host.settings["VolumeOffset"], "7");
    EXPECT_EQ(host.settings["TransposeOffset"], "-12");

    // After a restart the values last in force are in effect again.
    liveTempoPercent = 0;
    liveVolumeOffset = 0;
    liveTransposeOffset = 0;
    component.reset();
    api = nullptr;
    component = std::make_unique<KlavexComponent>();
    client = component->asComponentDispatchable();
    start();
    EXPECT_EQ(liveTempoPercent.load(), 120);
    EXPECT_EQ(liveVolumeOffset.load(), 7);
    EXPECT_EQ(liveTransposeOffset.load(), -12);
}

TEST_F(KlavexComponentTest, MuteSettingsAndTuningKeptCurrent) {
    start();
    ItemViewer viewer;
    Dependent *dependent = dispatchCall<Dependent *>(item(), CfgItemCode::getDependencyPtr, nullptr);
    ASSERT_NE(dependent, nullptr);
    dependent->addViewer(&viewer, 1);
    resendTuning = false;

    // Through the item, as the host's preference pages write.
    EXPECT_EQ(setItemText(item(), "mutech3", "1"), 1);
    EXPECT_TRUE(pianoMuted[2]);
    EXPECT_FALSE(resendTuning);
    EXPECT_EQ(setItemText(item(), "MUTECH10", "0"), 1);
    EXPECT_FALSE(pianoMuted[9]);
    EXPECT_EQ(setItemText(item(), "MIDITuningOffset", "5"), 1);
    EXPECT_TRUE(resendTuning);

    // Through the attribute object, as the component's own windows write.
    resendTuning = false;
    mutech3.setValueAsInt(0);
    EXPECT_FALSE(pianoMuted[2]);
    mutech16.setValueAsInt(1);
    EXPECT_TRUE(pianoMuted[15]);
    EXPECT_FALSE(resendTuning);
    MIDITuningOffset.setValueAsInt(-4);
    EXPECT_TRUE(resendTuning);

    // Other settings change neither; every change reaches the item's viewers exactly once.
    resendTuning = false;
    EXPECT_EQ(setItemText(item(), "Datarate", "4600"), 1);
    EXPECT_FALSE(resendTuning);
    const std::vector<std::string> expectedEvents = {
        "mutech3", "mutech10", "MIDITuningOffset", "mutech3", "mutech16", "MIDITuningOffset", "Datarate"};
    EXPECT_EQ(viewer.changed, expectedEvents);
    dependent->addViewer(&viewer, 0);
}

struct ConverterCase {
    const char *label;
    std::vector<const char *> names; // NULL: the factory does not answer
    int reregistered;                // index of the factory registered anew, -1 for none
};

void PrintTo(const ConverterCase &testCase, std::ostream *out) {
    *out << testCase.label;
}

class MidiPlayerTest : public KlavexComponentTest, public ::testing::WithParamInterface<ConverterCase> {};

TEST_P(MidiPlayerTest, HostMidiConverterRegisteredAnew) {
    const ConverterCase &testCase = GetParam();
    std::vector<std::unique_ptr<NamedFactory>> factories;
    for (const char *name : testCase.names) {
        factories.push_back(std::make_unique<NamedFactory>(name));
        host.converters.push_back(factories.back().get());
    }
    dispatchSend(client, ComponentClientCode::registerServices, static_cast<HostApi *>(&host));
    size_t registeredBefore = host.registered.size();
    dispatchSend(client, ComponentClientCode::onCreate);

    if (testCase.reregistered < 0) {
        EXPECT_TRUE(host.deregistered.empty());
        EXPECT_EQ(host.registered.size(), registeredBefore);
        return;
    }
    Dispatchable *expected = factories[static_cast<size_t>(testCase.reregistered)].get();
    ASSERT_EQ(host.deregistered.size(), 1u);
    EXPECT_EQ(host.deregistered[0], expected);
    ASSERT_EQ(host.registered.size(), registeredBefore + 1);
    EXPECT_EQ(host.registered.back(), expected);
    EXPECT_LT(host.lastIndexOf(HostApiCode::deregisterService),
              host.lastIndexOf(HostApiCode::registerService));
}

INSTANTIATE_TEST_SUITE_P(
    Converters, MidiPlayerTest,
    ::testing::Values(ConverterCase{"none", {}, -1},
                      ConverterCase{"other names", {"Wave Player", "midi player"}, -1},
                      ConverterCase{"unanswered name first", {nullptr, "MIDI Player"}, 1},
                      ConverterCase{"first of two", {"Wave Player", "MIDI Player", "MIDI Player"}, 1},
                      ConverterCase{"longer name", {"MIDI Player 2", "MIDI Player"}, 1}),
    [](const ::testing::TestParamInfo<ConverterCase> &info) {
        std::string name = info.param.label;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

struct EnqueueCase {
    const char *label;
    const char *stored; // NULL: the item has no such attribute
    const char *expected;
    int writes;
};

void PrintTo(const EnqueueCase &testCase, std::ostream *out) {
    *out << testCase.label;
}

class EnqueueTest : public KlavexComponentTest, public ::testing::WithParamInterface<EnqueueCase> {};

TEST_P(EnqueueTest, EnqueueAsDefaultActionTurnedOn) {
    const EnqueueCase &testCase = GetParam();
    HostItem playlist;
    if (testCase.stored != nullptr)
        playlist.values["Enqueue as default action"] = testCase.stored;
    host.playlistItem = &playlist;
    start();
    EXPECT_EQ(playlist.values["Enqueue as default action"], testCase.expected);
    EXPECT_EQ(playlist.setDataCalls, testCase.writes);
}

INSTANTIATE_TEST_SUITE_P(PlaylistOption, EnqueueTest,
                         ::testing::Values(EnqueueCase{"off", "0", "1", 1}, EnqueueCase{"on", "1", "1", 0},
                                           EnqueueCase{"empty", "", "1", 1},
                                           EnqueueCase{"missing", nullptr, "1", 1},
                                           EnqueueCase{"other", "2", "1", 1}),
                         [](const ::testing::TestParamInfo<EnqueueCase> &info) { return info.param.label; });

TEST_F(KlavexComponentTest, WithoutHostItemsOrConvertersCreationStillCompletes) {
    start();
    EXPECT_EQ(host.prefsPages.size(), 7u);
    EXPECT_TRUE(host.deregistered.empty());
    EXPECT_NE(host.firstIndexOf(HostApiCode::getCfgItemByGuid), -1);
}

TEST_F(KlavexComponentTest, DeregistrationWithdrawsFactoriesAndItem) {
    start();
    stop();
    // The converter, the text feeds, the six window creators, the metadata, song tools and live
    // adjustments factories.
    ASSERT_EQ(host.deregistered.size(), 11u);
    auto withdrawn = [&](Dispatchable *factory) {
        return std::find(host.deregistered.begin(), host.deregistered.end(), factory) !=
               host.deregistered.end();
    };
    EXPECT_TRUE(withdrawn(&component->getConverterFactory()));
    EXPECT_TRUE(withdrawn(&component->getTextFeedFactory()));
    EXPECT_TRUE(withdrawn(&component->getMetaDataFactory()));
    for (Dispatchable *factory : host.registered)
        EXPECT_TRUE(withdrawn(factory));
    EXPECT_NE(host.firstIndexOf(HostApiCode::deregisterCfgItem), -1);
    EXPECT_NE(host.firstIndexOf(HostApiCode::deregisterWindowEntry), -1);
}

} // namespace

namespace {

TEST_F(KlavexComponentTest, TheRemoteReaderRunsFromCreationToDestruction) {
    std::ofstream((folder / "hid-feed.txt").string()) << "";
    setenv("STUDIO_HID", "virtual", 1);
    setenv("STUDIO_HID_DEVICES", "069b:3008:6", 1);
    setenv("STUDIO_HID_FEED", (folder / "hid-feed.txt").c_str(), 1);
    host.offerCore(); // the reader thread works through the playback core
    dispatchSend(client, ComponentClientCode::registerServices, static_cast<HostApi *>(&host));
    EXPECT_FALSE(component->getLyraReader().hasDevice());
    dispatchSend(client, ComponentClientCode::onCreate);
    EXPECT_TRUE(component->getLyraReader().isReading());
    stop();
    EXPECT_FALSE(component->getLyraReader().isReading());
    EXPECT_FALSE(component->getLyraReader().hasDevice());
    for (const char *name : {"STUDIO_HID", "STUDIO_HID_DEVICES", "STUDIO_HID_FEED"})
        unsetenv(name);
}

} // namespace
