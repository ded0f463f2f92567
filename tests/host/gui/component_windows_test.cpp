// The host's side of the component windows with the player's real window creators: toolbar icons
// that open and close their windows by GUID, the window at a point, tooltips through the host's
// service, and the open windows kept for the next start.
#include "host/gui/component_window_host.h"

#include <gtest/gtest.h>

#include "host/api/cfg_registry.h"
#include "host/api/host_api.h"
#include "host/api/host_cfg_item.h"
#include "host/api/host_service_factory.h"
#include "host/gui/tooltip_service.h"
#include "klavex/accessories/control/control_window.h"
#include "klavex/accessories/control/gizmel_icon.h"
#include "klavex/accessories/control/window_creator.h"
#include "klavex/settings/settings.h"
#include "platform/window/event_loop.h"
#include "platform/window/input_simulation.h"
#include "runtime/servicei.h"
#include "tests/support/temporary_folder.h"

namespace {

using host::ComponentWindowHost;
using host::SettingsSection;

// Drives a ComponentWindowHost with real window creators and toolbar icons, using simulated
// pointer and timer input. Window code reaches the host through the global api pointer, and
// GuiSystem passes window toggles and the end of tooltips on to the objects under test. The window
// host is given the service registry, where the fixture has registered the creators, and the
// settings store, where the names of the open windows are kept. Clicks and closes are followed by
// a run of the pending events before their results are checked.
struct GuiSystem : host::WindowSystem {
    ComponentWindowHost *windows = nullptr;
    host::TooltipService *tooltips = nullptr;
    bool toggleWindow(const GUID &guid) override { return windows->toggle(guid); }
    // Only the end of a tooltip has work to do here: it clears the text that TooltipTest reads
    // back.
    void beginTooltip() override {}
    void endTooltip() override { tooltips->hide(); }
    void *mainWindowHandle() override { return nullptr; }
};

class ComponentWindowsTest : public testing::Test {
  protected:
    // Wires the parts from the inside out. The factories are registered before the window host is
    // made, and the window system goes in last, when both pointers in system are set, because its
    // overrides use them unchecked.
    void SetUp() override {
        for (auto &item : hostItems)
            cfgItems.addHostItem(item.get());
        api = &hostApi;
        for (Dispatchable *factory : std::initializer_list<Dispatchable *>{
                 &tooltipFactory, &controlIcon, &rollIcon, &controlContent, &rollContent, &consoleContent})
            services.registerFactory(factory);
        windows = std::make_unique<ComponentWindowHost>(services, settings);
        system.windows = windows.get();
        system.tooltips = &tooltips;
        hostApi.setWindowSystem(&system);
    }
    // Takes the window system out first, so that closing windows cannot call back into a window
    // host that is being destroyed. The events left over run before the instances are counted, so
    // that work queued by the closing is done by then. api is cleared last, so window code run by
    // those events still finds a host.
    void TearDown() override {
        hostApi.setWindowSystem(nullptr);
        windows.reset();
        icons.clear();
        platform::processPendingEvents();
        EXPECT_EQ(services.outstandingInstances(), 0);
        api = nullptr;
    }

    // The icon windows in the toolbar strip, in the creators' order.
    std::vector<platform::Window *> makeIcons() {
        std::vector<platform::Window *> containers = windows->makeIcons(strip);
        // Lays the containers side by side, 44 wide at a step of 48, so the second spans 48 to 92
        // and each icon has a screen point of its own.
        for (size_t i = 0; i < containers.size(); i++)
            containers[i]->setRect({static_cast<int>(i) * 48, 0, static_cast<int>(i) * 48 + 44, 34});
        platform::processPendingEvents();
        for (platform::Window *container : containers)
            icons.push_back(platform::Window::atScreenPoint(container->clientToScreen({20, 15})));
        return icons;
    }
    // The window must belong to a GizmelIcon, because the result of the cast is used straight
    // away.
    static GizmelIcon &iconOf(platform::Window *window) {
        return *dynamic_cast<GizmelIcon *>(BaseWnd::fromOsWindow(window));
    }
    // Runs the pending events after the release, so what the click set off is done when this
    // returns.
    static void click(platform::Window *window) {
        platform::simulatePointerMove(*window, {20, 15});
        platform::simulatePointerPress(*window, {20, 15});
        platform::simulatePointerRelease(*window, {20, 15});
        platform::processPendingEvents();
    }
    std::string rememberedWindows() const {
        return settings.get(SettingsSection::privateConfiguration, host::OPEN_WINDOWS_SETTING)
            .value_or("<none>");
    }
    // Searches the open windows by type, so the result is null while the control window is closed.
    ControlWindow *controlWindow() const {
        for (const auto &open : windows->openWindows())
            if (auto *control = dynamic_cast<ControlWindow *>(open->window))
                return control;
        return nullptr;
    }

    // Members are destroyed in reverse order, so what others refer to comes first: the folder
    // before the settings file in it, the settings before the items and the host API, the services
    // before the tooltip factory.
    support::TemporaryFolder folder{"studio-gui"};
    host::SettingsStore settings{folder.path("settings.txt")};
    host::ServiceRegistry services;
    host::CfgRegistry cfgItems;
    host::MetadataStore metadata;
    host::XmlFiles xmlFiles{folder.folder().string()};
    host::FileTypes fileTypes;
    host::TextPool texts;
    host::Console console{host::Verbosity::quiet};
    // Ownership stays here; cfgItems is handed plain pointers in SetUp.
    std::vector<std::unique_ptr<host::HostCfgItem>> hostItems = host::makeHostCfgItems(settings);
    host::HostApiObject hostApi{{services, cfgItems, settings, metadata, xmlFiles, fileTypes, texts, console,
                                 folder.folder().string()}};
    host::TooltipService tooltips;
    host::HostServiceFactory tooltipFactory{ServiceType::ttip, "Tooltips", INVALID_GUID, &tooltips, services};
    // A window's icon and its content come from separate factories under the same service type and
    // name. makeIcons has to tell them apart: of the five window creators registered, it makes
    // windows for the two icon creators only.
    SingleServiceFactory<ControlIconCreator> controlIcon{ServiceType::wndc, CONTROL_WINDOW.name};
    SingleServiceFactory<PianoRollIconCreator> rollIcon{ServiceType::wndc, PIANO_ROLL_WINDOW.name};
    SingleServiceFactory<ControlWindowCreator> controlContent{ServiceType::wndc, CONTROL_WINDOW.name};
    // A creator that answers for its GUID but makes no window yet.
    SingleServiceFactory<ContentCreator> rollContent{ServiceType::wndc, PIANO_ROLL_WINDOW.name,
                                                     new ContentCreator(PIANO_ROLL_WINDOW, nullptr)};
    SingleServiceFactory<SuperscanWindowCreator> consoleContent{ServiceType::wndc, SUPERSCAN_WINDOW.name};
    // Below where the windows open (top-level at 0, 0 without a placement).
    platform::Window strip{{nullptr, "strip", "", {0, 400, 200, 440}}};
    // Held by pointer so that TearDown can destroy it while the factories and api are still in
    // place.
    std::unique_ptr<ComponentWindowHost> windows;
    GuiSystem system;
    std::vector<platform::Window *> icons;
};

TEST_F(ComponentWindowsTest, IconClicksOpenAndCloseTheWindowAndItsStateIsKept) {
    ASSERT_EQ(makeIcons().size(), 2u);
    ASSERT_NE(icons[0], nullptr);
    EXPECT_EQ(iconOf(icons[0]).getTargetGuid(), CONTROL_WINDOW.guid);

    click(icons[0]);
    ASSERT_TRUE(windows->isOpen(CONTROL_WINDOW.guid));
    EXPECT_TRUE(iconOf(icons[0]).isActive());
    EXPECT_FALSE(iconOf(icons[1]).isActive());
    EXPECT_EQ(rememberedWindows(), "Pianocorder Control");
    // The window fills a container of its suggested size.
    ControlWindow *control = controlWindow();
    ASSERT_NE(control, nullptr);
    const auto &open = *windows->openWindows()[0];
    EXPECT_EQ(open.container->caption(), "Pianocorder Control");
    EXPECT_EQ(open.container->clientRect(), (platform::Rect{0, 0, 350, 200}));
    EXPECT_EQ(control->getOsWindow()->rect(), open.container->clientRect());
    EXPECT_EQ(controlContent.getSingleService()->windowCount(), 1);

    click(icons[0]);
    EXPECT_FALSE(windows->isOpen(CONTROL_WINDOW.guid));
    EXPECT_FALSE(iconOf(icons[0]).isActive());
    EXPECT_EQ(rememberedWindows(), "");
    // The creator's own count shows that the window was given back, not merely hidden.
    EXPECT_EQ(controlContent.getSingleService()->windowCount(), 0);
}

// The console sets its size preferences when it is initialised, from the screen's width.
TEST_F(ComponentWindowsTest, AWindowOpensAtTheSizeItSuggestsOnceMade) {
    ASSERT_TRUE(windows->open(SUPERSCAN_WINDOW.guid));
    // Repeats the expected sum in whole numbers for whatever screen the test runs on: a width of
    // 1600 gives 1568, and a tenth of that gives a height of 156.
    const int width = platform::Window::primaryScreenSize().width * 98 / 100;
    ASSERT_GT(width, 0);
    const auto &open = *windows->openWindows()[0];
    EXPECT_EQ(open.container->clientRect(), (platform::Rect{0, 0, width, width / 10}));
    auto *console = dynamic_cast<BaseWnd *>(open.window);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->getOsWindow()->rect(), open.container->clientRect());
}

TEST_F(ComponentWindowsTest, AWindowItsCreatorDoesNotMakeStaysClosed) {
    makeIcons();
    click(icons[1]);
    EXPECT_FALSE(windows->isOpen(PIANO_ROLL_WINDOW.guid));
    EXPECT_FALSE(iconOf(icons[1]).isActive());
    EXPECT_FALSE(windows->openByName("No Such Window"));
    EXPECT_EQ(rememberedWindows(), "<none>");
}

TEST_F(ComponentWindowsTest, ClosingTheContainerClosesTheWindowAndTellsTheIcon) {
    makeIcons();
    // Opened by name and not by a click, yet the icon turns active: the icons follow the window's
    // state, whoever opened it.
    ASSERT_TRUE(windows->openByName("Pianocorder Control"));
    EXPECT_TRUE(iconOf(icons[0]).isActive());
    windows->openWindows()[0]->container->requestClose();
    platform::processPendingEvents();
    // A second round handles events that were queued while the first one ran.
    platform::processPendingEvents();
    EXPECT_FALSE(windows->isOpen(CONTROL_WINDOW.guid));
    EXPECT_FALSE(iconOf(icons[0]).isActive());
}

TEST_F(ComponentWindowsTest, RememberedWindowsOpenAtTheNextStart) {
    settings.set(SettingsSection::privateConfiguration, host::OPEN_WINDOWS_SETTING, "Pianocorder Control");
    // The icons are made before the windows reopen, so that the icon is there to be told.
    makeIcons();
    windows->reopenRemembered();
    EXPECT_TRUE(windows->isOpen(CONTROL_WINDOW.guid));
    EXPECT_TRUE(iconOf(icons[0]).isActive());
    // Shutting down closes the window but keeps it remembered.
    windows->freezeRemembered();
    windows->close(CONTROL_WINDOW.guid);
    EXPECT_EQ(rememberedWindows(), "Pianocorder Control");
}

TEST_F(ComponentWindowsTest, DraggingTheTempoSliderChangesTheLiveTempo) {
    ASSERT_TRUE(windows->open(CONTROL_WINDOW.guid));
    platform::processPendingEvents();
    // This value is global and outlasts the test, so it starts from a known 100 and is put back to
    // 100 at the end.
    liveTempoPercent = 100;
    ControlWindow *control = controlWindow();
    ASSERT_NE(control, nullptr);
    control->setTempoRange(10, 200);
    platform::Window &slider = *control->tempoSliderWnd().getOsWindow();
    int middle = slider.clientRect().width() / 2;
    platform::simulatePointerMove(slider, {middle, 7});
    platform::simulatePointerPress(slider, {middle, 7});
    // Drags 40 pixels past the right edge with the button down; the tempo stops at 200, the upper
    // end of the range set above.
    platform::simulatePointerMove(slider, {slider.clientRect().width() + 40, 7});
    platform::simulatePointerRelease(slider, {slider.clientRect().width() + 40, 7});
    EXPECT_EQ(liveTempoPercent.load(), 200);
    liveTempoPercent = 100;
}

TEST_F(ComponentWindowsTest, WindowAtPointFindsComponentWindowsOnly) {
    makeIcons();
    HostPoint overIcon{icons[0]->clientToScreen({20, 15}).x, icons[0]->clientToScreen({20, 15}).y};
    // The point at 150 is past the second icon, which ends at 92, but still inside the strip,
    // which is 200 wide. It hits a real window that is no component window, so the answer is null.
    HostPoint overStrip{strip.clientToScreen({150, 20}).x, strip.clientToScreen({150, 20}).y};
    EXPECT_EQ(hostApi.windowAtPoint(&overIcon), static_cast<Dispatchable *>(&iconOf(icons[0])));
    EXPECT_EQ(hostApi.windowAtPoint(&overStrip), nullptr);
    EXPECT_EQ(hostApi.windowAtPoint(nullptr), nullptr);
}

// Pairs the text written to the setting with the tip expected while the pointer rests; with "0"
// the same steps must show nothing.
struct TooltipCase {
    const char *enabled;
    const char *shown;
};

class TooltipTest : public ComponentWindowsTest, public testing::WithParamInterface<TooltipCase> {};

TEST_P(TooltipTest, RestingOnASliderShowsItsTipUntilItsTimeIsUp) {
    // Written before the window opens, so the test holds whether the setting is read at opening or
    // when the timer fires.
    settings.set(SettingsSection::settings, "Enable tooltips", GetParam().enabled);
    ASSERT_TRUE(windows->open(CONTROL_WINDOW.guid));
    platform::processPendingEvents();
    platform::Window &slider = *controlWindow()->tempoSliderWnd().getOsWindow();
    platform::simulatePointerMove(slider, {30, 7});
    // Timers are fired by hand, so the test does not wait: the first brings up the tip after the
    // pointer move, the second takes it away.
    platform::simulateTimer(slider, 1601);
    EXPECT_EQ(tooltips.shownText(), GetParam().shown);
    platform::simulateTimer(slider, 1602);
    EXPECT_EQ(tooltips.shownText(), "");
}

INSTANTIATE_TEST_SUITE_P(EnableTooltips, TooltipTest,
                         testing::Values(TooltipCase{"1", "Adjusts the Pianocorder playback tempo"},
                                         TooltipCase{"0", ""}));

} // namespace
