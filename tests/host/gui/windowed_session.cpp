/*
 * Plays a script of GUI steps against the real kernel inside the test's process. A session points
 * the environment at its own temporary folder; run then starts a 10 ms timer and hands the thread
 * to hosttest::runKernel, and the timer's lambda plays the steps until the kernel returns. The
 * lookup functions search the live widgets afresh on each call and turn Qt positions into platform
 * windows, which the click and drag functions feed with simulated pointer events. The MIDI log is
 * read separately, piece by piece, by polling.
 */
#include "tests/host/gui/windowed_session.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/window/event_loop.h"
#include "platform/window/input_simulation.h"
#include "tests/host/host_fixture.h"

namespace guisession {

namespace {

QWidget *widgetOf(platform::Window *window) {
    return window != nullptr ? static_cast<QWidget *>(window->nativeHandle()) : nullptr;
}

} // namespace

// Opens the file anew on each call and goes on from the byte where the last call stopped. Until
// the log exists the call does nothing, so polling may start before the kernel does.
void MidiNoteTimes::poll(double secondsNow) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    file.seekg(offset);
    std::ostringstream fresh;
    fresh << file.rdbuf();
    std::string text = fresh.str();
    offset += static_cast<long>(text.size());
    // A read can end in the middle of a line, so the tail waits here until its newline arrives in
    // a later call.
    partial += text;
    size_t end;
    while ((end = partial.find('\n')) != std::string::npos) {
        std::string line = partial.substr(0, end);
        partial.erase(0, end + 1);
        unsigned status = 0, note = 0, velocity = 0;
        size_t tab = line.find('\t');
        // The message is the three hex bytes after the first tab. "91 28 64" counts, since the
        // mask drops the channel, while "90 3C 00" does not: a note-on with velocity 0 means
        // note-off in MIDI.
        if (tab != std::string::npos &&
            std::sscanf(line.c_str() + tab + 1, "%2x %2x %2x", &status, &note, &velocity) == 3 &&
            (status & 0xF0) == 0x90 && velocity > 0)
            seen.push_back(secondsNow);
    }
}

// The start is included and the end is not, so an event on the border of two adjoining ranges is
// counted once.
std::vector<double> MidiNoteTimes::between(double from, double to) const {
    std::vector<double> part;
    for (double time : seen)
        if (time >= from && time < to)
            part.push_back(time);
    return part;
}

WindowedSession::WindowedSession() {
    // Qt picks its platform when the application object is created, so this must be set before run
    // calls initEventLoop.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("STUDIO_MIDI", "virtual", 1);
    setenv("STUDIO_MIDI_OUTS", "Test Synth", 1);
    setenv("STUDIO_MIDI_LOG", path("midi.log").c_str(), 1);
    setenv("STUDIO_MESSAGEBOX_LOG", path("message-boxes.log").c_str(), 1);
    unsetenv("STUDIO_PROFILE");
}

WindowedSession::~WindowedSession() {
    for (const char *name : {"STUDIO_MIDI", "STUDIO_MIDI_OUTS", "STUDIO_MIDI_LOG", "STUDIO_MESSAGEBOX_LOG"})
        unsetenv(name);
}

double WindowedSession::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

int WindowedSession::run(const std::vector<std::string> &arguments, std::vector<Step> steps,
                         std::function<void()> everyTick, int limitSeconds) {
    const char *bin = std::getenv("STUDIO_BIN_DIR");
    // The event loop must exist before the timer below, which takes the application instance as
    // its parent.
    if (bin == nullptr || !platform::initEventLoop()) {
        stalledAt = "the start: STUDIO_BIN_DIR is not set or there is no window system";
        return -1;
    }
    begun = std::chrono::steady_clock::now();
    size_t next = 0;
    bool closing = false;
    // A child of the application, so it goes with the event loop the windowed mode ends.
    auto *ticker = new QTimer(QCoreApplication::instance());
    // The lambda holds references to run's own locals and parameters, so it must not fire once run
    // has returned.
    QObject::connect(ticker, &QTimer::timeout, [&] {
        if (everyTick)
            everyTick();
        // Several steps can pass in one tick when each finds its condition already met.
        while (next < steps.size() && steps[next].ready()) {
            if (steps[next].act)
                steps[next].act();
            next++;
        }
        // The limit covers the whole run, not each step. The closing flag keeps later ticks from
        // asking for the close again while the window is still going down.
        if (next < steps.size() && !closing && seconds() > limitSeconds) {
            stalledAt = steps[next].what;
            closing = true;
            if (platform::Window *main = mainWindow())
                main->requestClose();
            else
                platform::quitEventLoop(1);
        }
    });
    ticker->start(10);
    std::vector<std::string> all = {"--profile", path("profile")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    hosttest::RunResult result = hosttest::runKernel(bin, all);
    errorText = result.err;
    // The kernel can also end by itself before the script is done; a step already named by the
    // time limit is kept.
    if (next < steps.size() && stalledAt.empty())
        stalledAt = steps[next].what;
    return result.exitCode;
}

platform::Window *mainWindow() {
    return platform::Window::findTopLevel("STUDIO");
}

std::string statusText() {
    QWidget *main = widgetOf(mainWindow());
    QStatusBar *bar = main != nullptr ? main->findChild<QStatusBar *>() : nullptr;
    QLabel *label = bar != nullptr ? bar->findChild<QLabel *>() : nullptr;
    return label != nullptr ? label->text().toStdString() : "";
}

platform::Window *toolbarIcon(int index) {
    QWidget *strip = widgetOf(platform::Window::findTopLevel("STUDIO.toolbar"));
    if (strip == nullptr || !strip->isVisible())
        return nullptr;
    QList<QWidget *> icons = strip->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Sorted by position, so index 0 is the leftmost icon whatever order the children are held in.
    std::sort(icons.begin(), icons.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    if (index < 0 || index >= icons.size())
        return nullptr;
    QWidget *icon = icons[index];
    return windowAt(*icon, icon->rect().center());
}

QDockWidget *shownDock(const std::string &title) {
    QWidget *main = widgetOf(mainWindow());
    if (main == nullptr)
        return nullptr;
    for (QDockWidget *dock : main->findChildren<QDockWidget *>())
        if (dock->windowTitle().toStdString() == title && dock->isVisible())
            return dock;
    return nullptr;
}

platform::Window *windowAt(QWidget &widget, QPoint point) {
    QPoint screen = widget.mapToGlobal(point);
    return platform::Window::atScreenPoint({screen.x(), screen.y()});
}

void click(platform::Window &window, platform::Point point) {
    platform::simulatePointerMove(window, point);
    platform::simulatePointerPress(window, point);
    platform::simulatePointerRelease(window, point);
}

void clickCentre(platform::Window &window) {
    click(window, {window.clientRect().width() / 2, window.clientRect().height() / 2});
}

void drag(platform::Window &window, platform::Point from, platform::Point to) {
    platform::simulatePointerMove(window, from);
    platform::simulatePointerPress(window, from);
    constexpr int STEPS = 8;
    // Multiplying before dividing makes the last step land exactly on the target: from x 50 to 140
    // the first move goes to 61 and the eighth to 140.
    for (int step = 1; step <= STEPS; step++)
        platform::simulatePointerMove(
            window, {from.x + (to.x - from.x) * step / STEPS, from.y + (to.y - from.y) * step / STEPS});
    platform::simulatePointerRelease(window, to);
}

} // namespace guisession
