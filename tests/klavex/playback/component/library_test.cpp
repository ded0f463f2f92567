// The built player component library as the host loads it: its exports, its lifecycle through
// the dispatch convention, and the preference layouts it ships.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "tests/klavex/playback/component/recording_host.h"

namespace {

// When STUDIO_BIN_DIR is unset this returns an empty path, so the paths built on it become
// relative to the working directory and the existence and parse checks in the tests report what
// they tried to open.
std::filesystem::path binFolder() {
    const char *bin = std::getenv("STUDIO_BIN_DIR");
    return bin != nullptr ? std::filesystem::path(bin) : std::filesystem::path();
}

// Loads the component with dlopen for each test and unloads it afterwards, so a test works only
// through the three resolved entry points and the objects they hand out. A fatal assertion in
// SetUp skips the test body but still runs TearDown, which therefore has to cope with a
// half-finished setup.
class KlavexLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::path library = binFolder() / "zocs" / "klavex.zoc";
        ASSERT_TRUE(std::filesystem::exists(library)) << library;
        // The process id keeps test processes running side by side from sharing a scratch folder
        // and seeing each other's boxes.log.
        folder = std::filesystem::temp_directory_path() / ("klavex-library-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Both variables are set before dlopen so that code running while the library loads
        // already sees them. TearDown takes the mere existence of this log as a sign that a box
        // was raised.
        setenv("STUDIO_MESSAGEBOX_LOG", (folder / "boxes.log").c_str(), 1);
        setenv("STUDIO_MESSAGEBOX_ANSWER", "cancel", 1);
        // RTLD_NOW makes an unresolved symbol fail here, with dlerror naming it, instead of at
        // some later call. RTLD_LOCAL keeps the library's symbols out of the global scope, so the
        // exports are looked up through the handle.
        handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        getVersion = reinterpret_cast<int (*)()>(dlsym(handle, "ZOC_getVersion"));
        init = reinterpret_cast<int (*)(void *)>(dlsym(handle, "ZOC_init"));
        enumComponent = reinterpret_cast<Dispatchable *(*)(int)>(dlsym(handle, "ZOC_enumComponent"));
        ASSERT_NE(getVersion, nullptr);
        ASSERT_NE(init, nullptr);
        ASSERT_NE(enumComponent, nullptr);
    }

    void TearDown() override {
        // Unloading comes before the log check so that a box raised by the library's destructors
        // is caught too. The handle is null when SetUp stopped before or at dlopen.
        if (handle != nullptr)
            dlclose(handle);
        EXPECT_FALSE(std::filesystem::exists(folder / "boxes.log")) << "an assertion box was raised";
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    void *handle = nullptr;
    // These point into the loaded library and are valid only until TearDown calls dlclose.
    int (*getVersion)() = nullptr;
    int (*init)(void *) = nullptr;
    Dispatchable *(*enumComponent)(int) = nullptr;
};

TEST_F(KlavexLibraryTest, LifecycleAsTheHostDrivesIt) {
    EXPECT_EQ(getVersion(), 7);
    // The dlopen handle given to init is the value that getModuleHandle must return below.
    EXPECT_EQ(init(handle), 1);
    Dispatchable *client = enumComponent(0);
    ASSERT_NE(client, nullptr);
    // A different index must yield the same client object, not null or a second instance.
    EXPECT_EQ(enumComponent(5), client);
    EXPECT_EQ(dispatchCall<void *>(client, ComponentClientCode::getModuleHandle, nullptr), handle);
    EXPECT_STREQ(dispatchCall<const char *>(client, ComponentClientCode::getName, nullptr),
                 "VANTOR Pianocorder Support");

    RecordingHost host;
    // Seeded before onCreate so the component has a stored tempo to load; the same value is
    // expected back after shutdown.
    host.settings["TempoPercent"] = "90";
    HostItem playlist;
    // Starts at "0" so that the "1" checked further down proves the component changed it.
    playlist.values["Enqueue as default action"] = "0";
    host.playlistItem = &playlist;
    // The cast makes the dispatched argument a HostApi pointer rather than a RecordingHost
    // pointer. The host is passed by address, so it has to stay alive through deregisterServices
    // and onDestroy.
    dispatchSend(client, ComponentClientCode::registerServices, static_cast<HostApi *>(&host));
    dispatchSend(client, ComponentClientCode::onCreate);
    dispatchCall<int32_t>(client, ComponentClientCode::onNotify, 0, int32_t{58115}, int32_t{0}, int32_t{0},
                          int32_t{0}, int32_t{0});
    dispatchCall<int32_t>(client, ComponentClientCode::onNotify, 0, int32_t{58117}, int32_t{0}, int32_t{0},
                          int32_t{0}, int32_t{0});

    // Fatal, because the next line indexes the first element. The 49 attributes expected there
    // equal the number of settings the layout test below assigns to pages.
    ASSERT_EQ(host.cfgItems.size(), 1u);
    EXPECT_EQ(dispatchCall<int32_t>(host.cfgItems[0], CfgItemCode::getNumAttributes, -1), 49);
    EXPECT_EQ(host.prefsPages.size(), 7u);
    EXPECT_EQ(host.extensions.size(), 3u);
    ASSERT_EQ(host.xmlFiles.size(), 1u);
    EXPECT_EQ(host.xmlFiles[0], "zocs/xml/pianocorder/pianocorder-prefs.xml");
    EXPECT_EQ(playlist.values["Enqueue as default action"], "1");

    // The metadata service is offered and answers as declared.
    Dispatchable *metaDataFactory = nullptr;
    for (Dispatchable *factory : host.registered)
        if (dispatchCall<int32_t>(factory, ServiceFactoryCode::getServiceType, 0) == ServiceType::mtdt)
            metaDataFactory = factory;
    ASSERT_NE(metaDataFactory, nullptr);
    EXPECT_STREQ(dispatchCall<const char *>(metaDataFactory, ServiceFactoryCode::getServiceName, nullptr),
                 "MetaData Service");
    Dispatchable *metaData =
        dispatchCall<Dispatchable *>(metaDataFactory, ServiceFactoryCode::getInterface, nullptr);
    ASSERT_NE(metaData, nullptr);
    EXPECT_STREQ(dispatchCall<const char *>(metaData, 50, nullptr), "klavex");
    EXPECT_EQ(dispatchCall<int32_t>(metaData, 10, 0, "transposeoffset", int32_t{2}), 1);
    // The interface goes back to the factory that supplied it, while its service is still
    // registered.
    EXPECT_EQ(dispatchCall<int32_t>(metaDataFactory, ServiceFactoryCode::releaseInterface, 0, metaData), 1);

    // The live tempo that was loaded is stored back on the way out.
    host.settings.erase("TempoPercent");
    dispatchSend(client, ComponentClientCode::deregisterServices);
    dispatchSend(client, ComponentClientCode::onDestroy);
    EXPECT_EQ(host.settings["TempoPercent"], "90");
    // Compared by count: there must be as many deregistrations as registrations.
    EXPECT_EQ(host.deregistered.size(), host.registered.size());
}

// Every item setting is edited on exactly one registered page, by a control that fits its type.
TEST(KlavexPreferenceLayouts, EverySettingOnOnePage) {
    // This test reads the shipped XML directly and needs neither the fixture nor a loaded library.
    std::filesystem::path file = binFolder() / "zocs" / "xml" / "pianocorder" / "pianocorder-prefs.xml";
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_file(file.c_str());
    ASSERT_TRUE(parsed) << file << ": " << parsed.description();

    const std::set<std::string> pageIds = {
        "vantor.preferences.pianocorder",
        "vantor.preferences.pianocorder.midisettings",
        "vantor.preferences.pianocorder.mididevices",
        "vantor.preferences.pianocorder.syncsettings",
        "vantor.preferences.pianocorder.superscansettings",
        "vantor.preferences.pianocorder.x10settings",
        "vantor.preferences.pianocorder.quickmove",
    };
    // Setting -> page where it belongs.
    std::map<std::string, std::string> expectedPage = {
        {"Datarate", "vantor.preferences.pianocorder"},
        {"Volume", "vantor.preferences.pianocorder"},
        {"HandleMIDIFiles", "vantor.preferences.pianocorder"},
        {"UseHW", "vantor.preferences.pianocorder"},
        {"HalfSpeed", "vantor.preferences.pianocorder"},
        {"ThermalProtection", "vantor.preferences.pianocorder"},
        {"RememberSongPrefs", "vantor.preferences.pianocorder"},
        {"SwapChannels", "vantor.preferences.pianocorder"},
        {"ForceSoftPedal", "vantor.preferences.pianocorder"},
        {"MIDImin", "vantor.preferences.pianocorder.midisettings"},
        {"MIDImax", "vantor.preferences.pianocorder.midisettings"},
        {"PCMIDIOut", "vantor.preferences.pianocorder.midisettings"},
        {"MIDITuningOffset", "vantor.preferences.pianocorder.midisettings"},
        {"MIDIInDevName", "vantor.preferences.pianocorder.mididevices"},
        {"MIDIOutDevName", "vantor.preferences.pianocorder.mididevices"},
        {"SynthSoundFont", "vantor.preferences.pianocorder.mididevices"},
        {"SynthGain", "vantor.preferences.pianocorder.mididevices"},
        {"EnableMIDIIn", "vantor.preferences.pianocorder.mididevices"},
        {"DisplaySyncOffset", "vantor.preferences.pianocorder.syncsettings"},
        {"MIDISyncOffset", "vantor.preferences.pianocorder.syncsettings"},
        {"SongDelaySeconds", "vantor.preferences.pianocorder.syncsettings"},
        {"SuperscanUserMsg", "vantor.preferences.pianocorder.superscansettings"},
        {"SuperscanMode", "vantor.preferences.pianocorder.superscansettings"},
        {"X10PortNum", "vantor.preferences.pianocorder.x10settings"},
        {"X10HouseCode", "vantor.preferences.pianocorder.x10settings"},
        {"EnableX10", "vantor.preferences.pianocorder.x10settings"},
        {"EnableSSX10", "vantor.preferences.pianocorder.x10settings"},
        {"X10UnitCode", "vantor.preferences.pianocorder.x10settings"},
        {"X10SSUnitCode", "vantor.preferences.pianocorder.x10settings"},
    };
    for (int channel = 1; channel <= 16; channel++)
        expectedPage["mutech" + std::to_string(channel)] = "vantor.preferences.pianocorder.midisettings";
    for (int folder = 1; folder <= 4; folder++)
        expectedPage["QuickMoveDir" + std::to_string(folder)] = "vantor.preferences.pianocorder.quickmove";
    // 29 entries listed above, 16 mute channels and 4 folders make 49. A key listed twice would
    // collapse in the map and show up here as a lower count.
    ASSERT_EQ(expectedPage.size(), 49u);

    // Kept as text because option values are compared as exact strings; the leading space in " 2"
    // and " 1" is significant. Add an entry when a setting gains a ranged control or a list of
    // choices.
    const std::map<std::string, std::string> defaults = {
        {"MIDImin", "35"},
        {"MIDImax", "90"},
        {"Datarate", "4500"},
        {"Volume", "230"},
        {"DisplaySyncOffset", "1477"},
        {"MIDISyncOffset", "500"},
        {"MIDITuningOffset", "0"},
        {"SynthGain", "100"},
        {"SongDelaySeconds", " 2"},
        {"X10PortNum", "0"},
        {"X10HouseCode", "0"},
        {"X10UnitCode", " 1"},
        {"X10SSUnitCode", " 1"},
        {"SuperscanMode", "1"},
    };

    std::set<std::string> seenPages;
    std::map<std::string, int> controlsPerSetting;
    // Only direct children of the root element are visited. If the root is missing, pugixml
    // returns a null node and the loop does nothing, which the page comparison at the end then
    // reports.
    for (pugi::xml_node page : document.child("preferences").children("page")) {
        std::string id = page.attribute("id").value();
        EXPECT_TRUE(pageIds.count(id)) << "unknown page " << id;
        EXPECT_TRUE(seenPages.insert(id).second) << "page twice: " << id;
        // The leading dot limits the XPath search to this page, and the query matches elements of
        // any name at any depth that carry a setting attribute.
        for (pugi::xpath_node control : page.select_nodes(".//*[@setting]")) {
            std::string setting = control.node().attribute("setting").value();
            controlsPerSetting[setting]++;
            auto expected = expectedPage.find(setting);
            if (expected == expectedPage.end()) {
                // Non-fatal, so one run lists every unknown setting; the continue avoids using the
                // end iterator.
                ADD_FAILURE() << "control for unknown setting " << setting;
                continue;
            }
            EXPECT_EQ(id, expected->second) << setting;
            // A ranged control or a list of choices must admit the setting's default.
            pugi::xml_node node = control.node();
            auto knownDefault = defaults.find(setting);
            const std::string defaultText = knownDefault != defaults.end() ? knownDefault->second : "";
            // Applies only when both limits are present. For MIDImin, with default 35, min must be
            // at most 35 and max at least 35. atoi skips leading blanks, so " 2" is read as 2.
            if (node.attribute("min") && node.attribute("max")) {
                int value = std::atoi(defaultText.c_str());
                EXPECT_LE(node.attribute("min").as_int(), value) << setting;
                EXPECT_GE(node.attribute("max").as_int(), value) << setting;
            }
            // Here the match is on text, not number: SongDelaySeconds needs an option whose value
            // is " 2", and one with "2" would not count.
            if (node.child("option")) {
                bool found = false;
                for (pugi::xml_node option : node.children("option"))
                    found = found || defaultText == option.attribute("value").value();
                EXPECT_TRUE(found) << setting << " offers no choice for its default '" << defaultText << "'";
            }
        }
    }
    // Unknown pages were already reported in the loop; this also catches expected pages that the
    // file lacks.
    EXPECT_EQ(seenPages, pageIds);
    // Indexing creates a zero entry for a setting without a control, so a missing one fails as 0
    // and one offered twice, on the same page or on two, fails as 2.
    for (const auto &[setting, page] : expectedPage)
        EXPECT_EQ(controlsPerSetting[setting], 1) << setting;
}

} // namespace
