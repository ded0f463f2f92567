// The window system module is loaded when a run first needs pixels or windows, not before; and a
// run whose module cannot be loaded says so and goes on without windows.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/debugoutput/debug_output.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/surface/surface.h"
#include "platform/window/event_loop.h"
#include "platform/window/window.h"
#include "tests/support/program_run.h"
#include "tests/support/temporary_folder.h"

using namespace platform;

namespace {

constexpr Colour MODULE_TEST_RED = Colour::rgb(0xFF0000);
constexpr Colour MODULE_TEST_BLUE = Colour::rgb(0x0000FF);

bool libraryLoaded(const char *name) {
    ModuleHandle handle = findLoadedLibrary(name);
    if (handle != nullptr)
        unloadLibrary(handle);
    return handle != nullptr;
}

void forgetDisplays() {
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
}

// What a run that prints song information touches, none of which needs the window system.
void useWhatARunWithoutWindowsUses() {
    Surface none;
    Surface moved = std::move(none);
    Surface copied = moved;
    copied = Surface(0, 8, 32); // no pixels to make
    copied.fill(MODULE_TEST_RED);
    EXPECT_TRUE(copied.isNull());
    EXPECT_EQ(copied.lock().pixels, nullptr);
    EXPECT_EQ(copied.pixel(0, 0), (Colour{0, 0, 0, 0}));
    EXPECT_TRUE(copied.encodePng().empty());

    EXPECT_FALSE(eventLoopRunning());
    EXPECT_FALSE(onEventLoopThread());
    bool ran = false;
    postToEventLoop([&ran] { ran = true; });
    processPendingEvents();
    processEventsFor(1);
    quitEventLoop(3);
    EXPECT_EQ(runEventLoop(), 0);
    shutdownEventLoop();
    EXPECT_FALSE(ran) << "a call posted with no event loop is dropped";

    EXPECT_EQ(Window::findTopLevel("STUDIO"), nullptr);
    EXPECT_EQ(Window::pointerCapture(), nullptr);
    EXPECT_EQ(Window::atScreenPoint({1, 1}), nullptr);
    EXPECT_EQ(Window::primaryScreenSize(), (Size{0, 0}));
    EXPECT_FALSE(initEventLoop()) << "no display to open";
}

TEST(WindowModule, IsLoadedOnlyWhenASurfaceFirstHasPixels) {
    forgetDisplays();
    useWhatARunWithoutWindowsUses();
    EXPECT_FALSE(libraryLoaded("libplatform_qt.so"));
    EXPECT_FALSE(libraryLoaded("libQt6Gui.so.6"));
    EXPECT_FALSE(libraryLoaded("libQt6Core.so.6"));

    Surface surface(5, 4, 32);
    ASSERT_FALSE(surface.isNull());
    EXPECT_TRUE(libraryLoaded("libplatform_qt.so"));
    EXPECT_TRUE(libraryLoaded("libQt6Gui.so.6"));
    surface.fill(MODULE_TEST_RED);
    surface.fillRect({1, 1, 3, 3}, MODULE_TEST_BLUE);
    Surface copy = surface;
    copy.fill(MODULE_TEST_BLUE);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 5; x++) {
            bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(surface.pixel(x, y), inside ? MODULE_TEST_BLUE : MODULE_TEST_RED) << x << "," << y;
        }
    EXPECT_EQ(copy.pixel(0, 0), MODULE_TEST_BLUE) << "a copy has pixels of its own";
    std::vector<uint8_t> png = surface.encodePng();
    Surface decoded = Surface::decodePng(png.data(), png.size());
    EXPECT_EQ(decoded.pixel(2, 2), MODULE_TEST_BLUE);
}

// The checks of a run whose libplatform.so has no module beside it.
void expectNoWindowsNorPixels() {
    std::string debugText;
    setDebugOutputCapture(
        [](const char *text, void *context) { *static_cast<std::string *>(context) += text; }, &debugText);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_FALSE(initEventLoop());
    EXPECT_FALSE(initEventLoop());
    EXPECT_TRUE(Surface(4, 4, 32).isNull());
    const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(Surface::decodePng(pngSignature, sizeof pngSignature).isNull());
    EXPECT_TRUE(Surface::loadPng("/nonexistent/picture.png").isNull());
    EXPECT_EQ(Surface::measureText("Ag", 12), (Size{0, 0}));
    EXPECT_FALSE(eventLoopRunning());
    setDebugOutputCapture(nullptr, nullptr);
    // The reason is told once, on one line with the file looked for.
    EXPECT_NE(debugText.find("libplatform_qt.so"), std::string::npos) << debugText;
    EXPECT_EQ(std::count(debugText.begin(), debugText.end(), '\n'), 1) << debugText;
    EXPECT_FALSE(libraryLoaded("libQt6Gui.so.6"));
    EXPECT_DEATH({ Window window{WindowOptions{}}; }, "libplatform_qt\\.so.*cannot be loaded");
}

TEST(WindowModule, ARunWhoseModuleIsMissingGoesOnWithoutWindows) {
    if (std::getenv("WINDOW_MODULE_TEST_WITHOUT_MODULE") != nullptr) {
        expectNoWindowsNorPixels();
        return;
    }
    // libplatform.so looks for the module in its own folder: a copy of it in a folder of its own
    // finds none. The test runs itself again on that copy.
    support::TemporaryFolder folder("window-module");
    std::filesystem::path binFolder =
        std::filesystem::path(modulePathOf(reinterpret_cast<const void *>(&initEventLoop))).parent_path();
    for (const char *library : {"libplatform.so", "libplatform_core.so"})
        std::filesystem::copy_file(binFolder / library, folder.path(library));
    support::ProgramRun run;
    run.program = std::filesystem::read_symlink("/proc/self/exe").string();
    run.arguments = {"--gtest_filter=WindowModule.ARunWhoseModuleIsMissingGoesOnWithoutWindows"};
    run.environment = support::environmentWithout("LD_LIBRARY_PATH");
    run.environment["LD_LIBRARY_PATH"] = folder.folder().string();
    run.environment["WINDOW_MODULE_TEST_WITHOUT_MODULE"] = "1";
    support::ProgramResult result = support::runProgram(run);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

} // namespace
