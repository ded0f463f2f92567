/*
 * Runs the program with its window, from the start to the exit code. runWindowedMode first tries
 * to hand its songs to an instance already open, then makes the output, the window, its services
 * and the component windows, and enters the event loop. A timer on that loop follows the output
 * choice, polls the playback starter, shows problems and refreshes the window. After the loop the
 * state is saved and the playback ended, and only then are the objects they use taken down.
 */
#include "host/gui/windowed_mode.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "host/api/host_service_factory.h"
#include "host/cli/settings_commands.h"
#include "host/gui/component_window_host.h"
#include "host/gui/gui_message_box.h"
#include "host/gui/instance_handoff.h"
#include "host/gui/main_window.h"
#include "host/gui/mpris_service.h"
#include "host/gui/platform_widget.h"
#include "host/gui/playback_starter.h"
#include "host/gui/playlist_files.h"
#include "host/gui/playlist_rows.h"
#include "host/gui/preferences/preferences_window.h"
#include "host/gui/screen_fit.h"
#include "host/gui/status_messages.h"
#include "host/gui/tooltip_service.h"
#include "host/gui/window_output.h"
#include "host/kernel/interrupt.h"
#include "host/playback/batch_render.h"
#include "platform/messagebox/message_box.h"
#include "platform/surface/surface.h"
#include "platform/window/event_loop.h"

namespace host {

namespace {

constexpr const char *MAIN_STATE_SETTING = "MainWindowState";
constexpr const char *MAIN_GEOMETRY_SETTING = "MainWindowGeometry";
// Twenty refreshes a second; also about the longest a problem or an interrupt waits to be noticed.
constexpr int REFRESH_MILLISECONDS = 50;
constexpr int ICON_SPACING = 48;
constexpr const char *OTHER_OUTPUTS = "\n\nAnother output (a WAV or FLAC file, or none) can be chosen under "
                                      "File > Preferences... > Output.";

// Ends the event loop when the main window is closed.
struct MainFrame : platform::WindowProcedure {
    // The window is not destroyed here, only the loop ends: runWindowedMode still reads the
    // frame's place and the docks' state afterwards.
    void windowEvent(platform::Window &, const platform::WindowEvent &event) override {
        if (event.type == platform::WindowEventType::closeRequest)
            platform::quitEventLoop(0);
    }
};

// Passes the API object's requests on to objects that live in runWindowedMode. It owns none of
// them, so the API object must let go of it before they are destroyed.
class GuiWindowSystem : public WindowSystem {
  public:
    GuiWindowSystem(ComponentWindowHost &windows, TooltipService &tooltips, platform::Window &frame)
        : windows(windows), tooltips(tooltips), frame(frame) {}
    bool toggleWindow(const GUID &guid) override { return windows.toggle(guid); }
    // Nothing is prepared at the start of a bracket: the text comes with the tooltip service's own
    // message, and only the end has something to take away.
    void beginTooltip() override {}
    void endTooltip() override { tooltips.hide(); }
    void *mainWindowHandle() override { return &frame; }

  private:
    ComponentWindowHost &windows;
    TooltipService &tooltips;
    platform::Window &frame;
};

// Reads "left,top,width,height" as runWindowedMode writes it on leaving: "100,50,960,600" becomes
// the corners 100,50 and 1060,650. Fewer than four numbers, or a size below 200 by 150 or above
// 10000 either way, gives the default place. The position is not checked here, as the frame is
// fitted to the screen later.
platform::Rect rememberedGeometry(SettingsStore &settings) {
    platform::Rect rect{60, 60, 60 + 960, 60 + 600};
    std::string text =
        settings.get(SettingsSection::privateConfiguration, MAIN_GEOMETRY_SETTING).value_or("");
    int left, top, width, height;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &left, &top, &width, &height) == 4 && width >= 200 &&
        height >= 150 && width <= 10000 && height <= 10000)
        rect = {left, top, left + width, top + height};
    return rect;
}

// %g leaves out trailing zeros, so file names stay short: 2.0 gives "2" and 2.5 gives "2.5".
std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// Every open window as a picture: the main window as "studio", the others by their names.
void writeSnapshots(const std::string &folder, const std::string &at, platform::Window &frame,
                    const ComponentWindowHost &windows, Console &console) {
    // The code is not looked at: a folder that could not be made shows itself when the pictures
    // cannot be written.
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    auto write = [&](const platform::Window &window, const std::string &name) {
        std::string path = folder + "/" + name + "-" + at + ".png";
        if (!window.grab().savePng(path))
            console.error("cannot write " + path);
    };
    write(frame, "studio");
    for (const auto &window : windows.openWindows())
        write(*window->container, window->name);
    // The preferences window is a plain Qt widget and not a platform::Window, so write cannot take
    // it. Nothing is saved when it is not open.
    if (QWidget *preferences = preferencesWindowOf(widgetOf(frame)))
        if (std::string path = folder + "/preferences-" + at + ".png";
            !preferences->grab().save(QString::fromStdString(path)))
            console.error("cannot write " + path);
}

// The playlist kept between runs, beside the settings; none for settings kept in memory.
std::string keptPlaylistPath(const SettingsStore &settings) {
    if (settings.filePath().empty())
        return {};
    return (std::filesystem::path(settings.filePath()).parent_path() / "playlist.m3u8").string();
}

} // namespace

// Answers the exit code: 0 after a handover, 1 without a display, 2 when the output cannot be
// used. A run of the window ends with 0, with 1 after a problem with a song or the output, or with
// 128 plus the signal that interrupted it.
int runWindowedMode(WindowedParts parts, const WindowedOptions &options) {
    // One window per profile: a window open already comes to the front and takes the songs.
    if (options.mayHandOver && !options.socketPath.empty() && options.snapshotFolder.empty() &&
        !options.quitAfterSong && !options.preferences && options.open.empty() &&
        handToRunningInstance(options.socketPath, options.inputs)) {
        parts.console.note(options.inputs.empty() ? "The open studio window was brought to the front."
                                                  : "The songs went to the open studio window.");
        return 0;
    }
    // The playlist names every song's format, also where the converter gives none.
    parts.describe = [describe = parts.describe, &types = parts.fileTypes](const std::string &path) {
        // This calls the captured earlier function. Going through parts.describe would call this
        // lambda again without end.
        SongRow row = describe(path);
        if (row.format.empty() && row.problem.empty())
            row.format = types.formatOf(path);
        return row;
    };
    if (!platform::initEventLoop()) {
        parts.console.error("no display for the window (set DISPLAY, or QT_QPA_PLATFORM=offscreen)");
        return 1;
    }
    // The output given with -o, else the one chosen in the preferences, else the host's output
    // setting (the sound card).
    auto chosenOutput = [&parts, &options] {
        if (options.outputGiven)
            return options.output;
        std::string chosen =
            parts.settings.get(SettingsSection::settings, WINDOW_OUTPUT_SETTING).value_or("");
        std::string why;
        // A stored name that is no output is passed over, so a bad setting does not keep the
        // window from opening.
        if (!chosen.empty() && namesAnOutput(chosen, why))
            return chosen;
        return options.output.empty() ? std::string("audio") : options.output;
    };
    WindowOutput output(options.startMs, options.endMs,
                        [&parts] { parts.core.pressButton(CoreButton::stop); });
    std::string error;
    if (!output.use(options.outputGiven ? options.output : chosenOutput(), error)) {
        parts.console.error(error);
        // From initEventLoop on, each way out has to shut the loop down again.
        platform::shutdownEventLoop();
        return 2;
    }
    ProgressBar progress(parts.console, false);
    // Declared outside the block below, which bounds the lives of the window's objects: they are
    // gone at its closing brace, before the event loop is shut down.
    int exitCode = 0;
    {
        MainFrame frameProcedure;
        platform::Window frame({nullptr, "STUDIO", "studio", rememberedGeometry(parts.settings), false},
                               &frameProcedure);
        QWidget *frameWidget = widgetOf(frame);
        auto *layout = new QVBoxLayout(frameWidget);
        layout->setContentsMargins(0, 0, 0, 0);
        // The frame's widget is the parent of the layout and of the main window and deletes them
        // with itself, so neither is deleted by hand.
        auto *main = new MainWindow(parts, frameWidget);
        layout->addWidget(main);
        // Must come before the StatusMessages, which takes over the handler it finds installed and
        // passes the boxes on to it with this context.
        GuiMessageBoxes boxes(frameWidget);
        // Every problem is shown in the window as well as on standard error: the window may have
        // been started without a terminal.
        StatusMessages messages(&boxes);
        // The listener may be called on the playback thread, so it only stores the problem; the
        // ticker shows it later through showProblems.
        parts.core.setProblemListener(
            [&messages](const PlaybackCore::Problem &problem) { messages.report(problem); });
        int inputProblems = 0;
        // These problems are counted here because the playback's outcome, collected at the end,
        // does not cover them; one is enough for the exit code 1.
        main->onInputProblem = [&](const std::string &problem) {
            messages.report(problem);
            inputProblems++;
        };
        // Keeps the texts for the whole run, so the same failure at a later Play brings no second
        // box.
        std::set<std::string> boxedProblems;
        auto showProblems = [&] {
            for (const PlaybackCore::Problem &problem : messages.take()) {
                if (!problem.entry.empty())
                    main->markProblem(problem.entry, problem.text);
                // A problem that ends the playback gets a box, once; posted, so the box never
                // runs inside this refresh.
                if (problem.endsPlayback && boxedProblems.insert(problem.text).second)
                    QTimer::singleShot(0, frameWidget, [text = problem.text + OTHER_OUTPUTS] {
                        platform::showMessageBox(text.c_str(), "Playback stopped",
                                                 platform::MESSAGEBOX_ICONERROR);
                    });
            }
        };

        TooltipService tooltips;
        HostServiceFactory tooltipFactory(ServiceType::ttip, "Tooltips", INVALID_GUID, &tooltips,
                                          parts.services);
        // The service and its factory are locals, so the factory has to be deregistered before
        // this block ends.
        parts.services.registerFactory(&tooltipFactory);

        platform::Window iconStrip({nullptr, "STUDIO.toolbar", "", {0, 0, ICON_SPACING, 36}, false});
        // Declared empty ahead of the placement, whose callbacks refer to it, and filled once the
        // placement it is made with is complete.
        std::unique_ptr<ComponentWindowHost> windows;
        ComponentWindowHost::Placement placement;
        placement.place = [&](platform::Window &container, const std::string &name, const GUID &guid,
                              platform::Size minimum) {
            QWidget *content = widgetOf(container);
            // A negative minimum counts as none, since Qt takes no negative sizes.
            content->setMinimumSize(std::max(minimum.width, 0), std::max(minimum.height, 0));
            content->resize(container.rect().width(), container.rect().height());
            main->addDock(content, name, guidText(guid), [&windows, guid] {
                // Closing is posted because it removes the dock: that must not happen while the
                // dock's own callback is still running.
                platform::postToEventLoop([&windows, guid] {
                    if (windows)
                        windows->close(guid);
                });
            });
        };
        placement.remove = [&](platform::Window &container) { main->removeDock(widgetOf(container)); };
        windows = std::make_unique<ComponentWindowHost>(parts.services, parts.settings, placement);
        GuiWindowSystem system(*windows, tooltips, frame);
        parts.api.setWindowSystem(&system);

        std::vector<platform::Window *> icons = windows->makeIcons(iconStrip);
        for (size_t i = 0; i < icons.size(); i++) {
            platform::Rect rect = icons[i]->rect();
            // Each icon keeps its size and gets a slot of 48 pixels with a margin of 2: the third
            // one (i = 2) starts at 98.
            icons[i]->setRect({static_cast<int>(i) * ICON_SPACING + 2, 1,
                               static_cast<int>(i) * ICON_SPACING + 2 + rect.width(), 1 + rect.height()});
        }
        // Three icons make the strip 144 wide. Without icons it still gets one slot, as a width of
        // 0 would leave nothing to lay out.
        iconStrip.setRect({0, 0, std::max<int>(1, static_cast<int>(icons.size())) * ICON_SPACING, 36});
        // A platform window has no size hint of its own: the toolbar takes the strip's size.
        widgetOf(iconStrip)->setFixedSize(iconStrip.rect().width(), iconStrip.rect().height());
        main->iconBar().addWidget(widgetOf(iconStrip));
        iconStrip.show();

        main->addInputs(options.inputs);
        windows->reopenRemembered();
        for (const std::string &name : options.open)
            if (!windows->openByName(name))
                parts.console.error("no window named \"" + name + "\" can be opened");
        // Comes after the windows are reopened, because Qt can only put docks back that already
        // exist.
        if (auto state = parts.settings.get(SettingsSection::privateConfiguration, MAIN_STATE_SETTING))
            main->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*state)));
        // The remembered (or default) place, fitted to the screen and to what the controls need.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            platform::Rect remembered = frame.rect();
            QRect wanted(remembered.left, remembered.top, remembered.width(), remembered.height());
            // Docks that do not fit on the screen beside the controls go into tabs or float.
            QSize needed = main->fitDocksToScreen(screen->availableGeometry(), wanted.width())
                               .expandedTo(frameWidget->minimumSizeHint());
            QRect fitted = fittedToScreen(wanted, needed, screen->availableGeometry());
            // QRect::right() is one less than left plus width, so the far edges are worked out
            // from the size: left 60 and width 960 give 1020.
            frame.setRect({fitted.left(), fitted.top(), fitted.left() + fitted.width(),
                           fitted.top() + fitted.height()});
        }
        // Shown only now, with docks and place settled, so the window does not jump after it
        // appears.
        frame.show();
        if (options.preferences)
            openPreferencesWindow(parts, frameWidget);

        PlaybackStarter starter(parts.core, output.sink(), progress);
        // Another output chosen in the preferences is played to from the next Play on.
        auto followOutputChoice = [&] {
            std::string wanted = chosenOutput();
            // The choice waits while a playback is under way, because use() closes and replaces
            // the sink that it writes to.
            if (wanted == output.name() || parts.core.status() != 0)
                return;
            // The playback that ended is collected while its sink still exists. The starter refers
            // to the old sink until setSink below gives it the new one.
            starter.collect();
            std::string why;
            // A reason can come with a true answer as well: the new output is then in use, but the
            // file of the one before could not be written out. Both cases are reported.
            if (!output.use(wanted, why) || !why.empty())
                messages.report(why);
            starter.setSink(output.sink());
        };
        main->onPlay = [&] {
            // While a playback is under way, Play is only a button press for the core; the starter
            // is used when the core is idle.
            if (parts.core.status() != 0) {
                parts.core.pressButton(CoreButton::play);
            } else {
                // Cleared before the output is followed, so that a problem met with the new output
                // stays in the status line.
                messages.clearLatest();
                followOutputChoice();
                starter.playFrom(-1);
            }
        };
        main->onPlayEntry = [&](int entry) {
            messages.clearLatest();
            followOutputChoice();
            starter.playFrom(entry);
        };
        // Comes before the kept playlist is loaded below, so the songs of the last run are listed
        // but do not start by themselves.
        if (parts.playlist.count() > 0)
            starter.playFrom(-1);
        // Without songs on the command line, the playlist of the last run comes back (not playing).
        KeptPlaylist keptPlaylist(keptPlaylistPath(parts.settings));
        if (options.inputs.empty())
            main->addInputs(keptPlaylist.keptSongs());
        auto keepPlaylist = [&] {
            if (std::string problem;
                !keptPlaylist.keep(main->playlistView(), parts.playlist.revision(), problem))
                parts.console.error("cannot keep the playlist: " + problem);
        };
        MprisService mpris(main->player(), parts,
                           {[&](const std::string &path) {
                                // The count before adding is the index of the first new entry:
                                // with 5 songs in the list it is entry 5. If the file added
                                // nothing, the count is unchanged and nothing is started.
                                int first = parts.playlist.count();
                                main->addInputs({path});
                                if (parts.playlist.count() > first)
                                    starter.playFrom(first);
                            },
                            [&] {
                                frameWidget->raise();
                                frameWidget->activateWindow();
                            },
                            [&] { platform::quitEventLoop(0); }});
        // Songs from a second studio join the playlist, or take its place and play, as the
        // playlist option "Enqueue as default action" says.
        std::unique_ptr<InstanceListener> listener;
        if (!options.socketPath.empty())
            listener =
                std::make_unique<InstanceListener>(options.socketPath, [&](std::vector<std::string> inputs) {
                    // Raising does not bring back a minimized window, so that state is taken off
                    // first.
                    frameWidget->setWindowState(frameWidget->windowState() & ~Qt::WindowMinimized);
                    frameWidget->raise();
                    frameWidget->activateWindow();
                    // A second start without songs only brings the window to the front and leaves
                    // the playlist alone.
                    if (inputs.empty())
                        return;
                    // Without the setting the value counts as "0", and the songs replace the
                    // playlist.
                    bool enqueue = parts.settings.get(SettingsSection::settings, "Enqueue as default action")
                                       .value_or("0") == "1";
                    if (!enqueue) {
                        // Stopped before the list is cleared, so the playback is not left running
                        // on entries that are taken away.
                        parts.core.stop();
                        main->clearPlaylist();
                    }
                    main->addInputs(inputs);
                    if (!enqueue || parts.core.status() == 0)
                        starter.playFrom(-1);
                });

        std::vector<double> times = options.snapshotAt;
        // In ascending order a single index is enough to know which pictures are still to be
        // taken.
        std::sort(times.begin(), times.end());
        size_t nextSnapshot = 0;
        auto begun = std::chrono::steady_clock::now();
        // Ctrl+C or a termination request closes the window as its close button does, so the
        // window's state is kept and the socket taken away.
        InterruptGuard interrupts;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // Looked at first, so that an interrupt ends the loop without another round of work.
            if (interrupted()) {
                // The shell's custom for a run ended by a signal: SIGINT, number 2, gives 130.
                exitCode = 128 + interruptSignal();
                platform::quitEventLoop(0);
                return;
            }
            followOutputChoice();
            starter.poll();
            showProblems();
            main->refresh(outputDescription(output.name()), messages.line());
            mpris.update();
            keepPlaylist();
            int state = parts.core.status();
            bool started = starter.everStarted();
            if (!options.snapshotFolder.empty() && nextSnapshot < times.size()) {
                // Song time while a song plays; without songs, the time since the start.
                double now =
                    started ? parts.core.positionMs() / 1000.0
                            : std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
                // Catches up on several times passed within one tick: for 1 and 1.02 with the song
                // at 1.03, both pictures are taken. Once a song has played and the core is idle
                // again, no more follow.
                while (nextSnapshot < times.size() && (state != 0 || !started) &&
                       now >= times[nextSnapshot]) {
                    writeSnapshots(options.snapshotFolder, secondsText(times[nextSnapshot]), frame, *windows,
                                   parts.console);
                    nextSnapshot++;
                }
            }
            // After a song, the run ends as soon as the core is idle. If none ever started, it
            // waits until the snapshot times are used up; with no times given, it does not wait at
            // all.
            if (options.quitAfterSong && state == 0 && (started || nextSnapshot >= times.size()))
                platform::quitEventLoop(0);
        });
        ticker.start(REFRESH_MILLISECONDS);
        platform::runEventLoop();
        // Events are processed again further down, and a ticker left running would poll and
        // refresh in the middle of the shutdown.
        ticker.stop();
        // Catches a change made to the playlist since the last tick.
        keepPlaylist();
        // Taken away before events run again, so that songs from a second instance cannot start a
        // playback while this one is ending.
        listener.reset();

        // Saved while the docks are still there; they go with the component windows below.
        parts.settings.set(SettingsSection::privateConfiguration, MAIN_STATE_SETTING,
                           main->saveState().toBase64().toStdString());
        platform::Rect rect = frame.rect();
        parts.settings.set(SettingsSection::privateConfiguration, MAIN_GEOMETRY_SETTING,
                           std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                               std::to_string(rect.width()) + "," + std::to_string(rect.height()));
        // The playback thread may wait for a box on this thread: new boxes go to the console, and
        // one already asked for is answered while the playback ends.
        boxes.detach();
        // The status may stay other than 0 for a while after the stop, so events are run in steps
        // of 20 ms until the playback has ended.
        parts.core.stop();
        while (parts.core.status() != 0)
            platform::processEventsFor(20);
        PlaybackCore::Outcome outcome = starter.collect();
        // The listener refers to the messages object, which is gone at the end of this block.
        parts.core.setProblemListener(nullptr);
        // As on the command line: a song that could not be played, or was cut short as damaged,
        // or an output that failed, ends the run with 1.
        if (exitCode == 0 &&
            (outcome.failed > 0 || outcome.cutShort > 0 || outcome.sinkFailed || inputProblems > 0))
            exitCode = 1;
        // Closed by hand because the destructor drops the reason. A file that could not be written
        // out gives 1 even where an interrupt had set another code.
        if (std::string why; !output.close(why)) {
            parts.console.error(why);
            exitCode = 1;
        }
        windows->freezeRemembered();
        // The API object lets go of the window system before the windows it passes requests to are
        // destroyed.
        parts.api.setWindowSystem(nullptr);
        // The component windows go while the tooltip service is still registered and the main
        // window can still take their docks away.
        windows.reset();
        parts.services.deregisterFactory(&tooltipFactory);
    }
    // Runs what the end of the window left in the queue while there is still an event loop to run
    // it.
    platform::processPendingEvents();
    platform::shutdownEventLoop();
    return exitCode;
}

} // namespace host
