// The windowed mode's costs, with the real kernel and components in this process on Qt's
// offscreen platform:
// - from the kernel's start (settings, components, windows) to the first paint of the main window;
// - the whole studio program started with --gui --quit-after-song and no songs: from its start
//   (libraries loaded) through the first paint to the first tick of the window (50 ms later at
//   the most), when it ends, and its end: an upper bound of what a person waits for the window;
// - the processor time while a MIDI song plays with no component window open and with all three
//   (the control window, the piano roll and the console): the window thread's own
//   ("window_thread_percent", of one core) and the whole program's ("process_percent", which
//   counts the converter on the playback thread).
// The windows are on Qt's offscreen platform; with STUDIO_GUI_BENCH_PLATFORM=xcb (and DISPLAY
// naming an X server such as Xvfb) they are real windows.
#include "tests/endtoend/studio_run.h"
#include "tests/host/gui/windowed_session.h"

#include "bench/studio_bench_main.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sys/resource.h>

#include "platform/window/event_loop.h"

namespace {

// The platform the benchmark's windows are on: offscreen unless told otherwise.
void choosePlatform() {
    if (const char *platform = std::getenv("STUDIO_GUI_BENCH_PLATFORM");
        platform != nullptr && platform[0] != 0)
        setenv("QT_QPA_PLATFORM", platform, 1);
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Notes the time of the first paint of the main window, then closes it.
class FirstPaintWatch : public QObject {
  public:
    explicit FirstPaintWatch(guisession::WindowedSession &session) : session(session) {}
    double paintedAt = -1;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (paintedAt < 0 && event->type() == QEvent::Paint) {
            platform::Window *main = guisession::mainWindow();
            auto *widget = qobject_cast<QWidget *>(watched);
            if (main != nullptr && widget != nullptr &&
                widget->window() == static_cast<QWidget *>(main->nativeHandle())) {
                paintedAt = session.seconds();
                main->requestClose();
            }
        }
        return false;
    }

  private:
    guisession::WindowedSession &session;
};

void startToFirstPaint(benchmark::State &state) {
    for (auto _ : state) {
        guisession::WindowedSession session;
        choosePlatform();
        platform::initEventLoop();
        FirstPaintWatch watch(session);
        qApp->installEventFilter(&watch);
        int exitCode = session.run({"--gui"}, {}, {}, 20);
        if (exitCode != 0 || watch.paintedAt < 0) {
            state.SkipWithError(("the window did not paint: " + session.errors()).c_str());
            return;
        }
        state.SetIterationTime(watch.paintedAt);
    }
}
BENCHMARK(startToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void programWithWindow(benchmark::State &state) {
    studiorun::StudioSession session;
    session.env("QT_QPA_PLATFORM", "offscreen");
    for (auto _ : state) {
        studiorun::StudioResult result = session.run({"--gui", "--quit-after-song"}, 30);
        if (result.exitCode != 0) {
            state.SkipWithError(("studio failed: " + result.err).c_str());
            return;
        }
        state.SetIterationTime(result.seconds);
    }
}
BENCHMARK(programWithWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// state.range(0): the number of component windows open (0, or 3).
void cpuWhilePlaying(benchmark::State &state) {
    constexpr double MEASURED_SECONDS = 8;
    const bool allWindows = state.range(0) == 3;
    for (auto _ : state) {
        guisession::WindowedSession session;
        choosePlatform();
        double windowCpu = 0, processCpu = 0, from = -1, wall = 0;
        std::vector<guisession::Step> steps = {
            {"the song plays with its windows open",
             [&] {
                 return guisession::statusText().rfind("Playing", 0) == 0 &&
                        (!allWindows || (guisession::shownDock("Pianocorder Control") != nullptr &&
                                         guisession::shownDock("Piano Roll View") != nullptr &&
                                         guisession::shownDock("Superscan Display Console") != nullptr));
             },
             [&] {
                 from = session.seconds();
                 windowCpu = -cpuSeconds(RUSAGE_THREAD);
                 processCpu = -cpuSeconds(RUSAGE_SELF);
             }},
            {"the song has played a while", [&] { return session.seconds() >= from + MEASURED_SECONDS; },
             [&] {
                 windowCpu += cpuSeconds(RUSAGE_THREAD);
                 processCpu += cpuSeconds(RUSAGE_SELF);
                 wall = session.seconds() - from;
                 guisession::mainWindow()->requestClose();
             }},
        };
        std::vector<std::string> arguments = {"--gui", "-o", "null", "--midi-out", "Test Synth"};
        if (allWindows)
            for (const char *name : {"Pianocorder Control", "Piano Roll View", "Superscan Display Console"})
                arguments.insert(arguments.end(), {"--open", name});
        arguments.push_back(std::string(STUDIO_EXAMPLES_DIR) + "/minuet.mid");
        int exitCode = session.run(arguments, steps, {}, 60);
        if (exitCode != 0 || !session.unfinished().empty()) {
            state.SkipWithError(
                ("the song did not play: " + session.unfinished() + session.errors()).c_str());
            return;
        }
        state.SetIterationTime(wall);
        state.counters["window_thread_percent"] = 100 * windowCpu / wall;
        state.counters["process_percent"] = 100 * processCpu / wall;
    }
}
BENCHMARK(cpuWhilePlaying)
    ->ArgName("windows")
    ->Arg(0)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    return runStudioBenchmarks(argc, argv, STUDIO_BUILD_BIN_DIR);
}
