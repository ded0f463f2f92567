// studio's windowed mode run in the test's own process, on Qt's offscreen platform, with the
// real kernel and components and virtual MIDI ports, while a script of a person's steps runs on
// the window thread: clicks on the toolbar icons, drags of sliders, closing the window.
#pragma once

#include <QPoint>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "tests/support/temporary_folder.h"

class QDockWidget;
class QWidget;

namespace guisession {

// One step: it acts once ready answers true (checked every 10 ms); what names it in failures.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Note-on messages of the virtual MIDI log, with the time they were seen, read as they come.
class MidiNoteTimes {
  public:
    explicit MidiNoteTimes(std::string path) : path(std::move(path)) {}
    // Reads the lines written since the last call; each note-on is noted at secondsNow.
    void poll(double secondsNow);
    const std::vector<double> &times() const { return seen; }
    // The note-ons seen between the two times.
    std::vector<double> between(double from, double to) const;

  private:
    std::string path;
    long offset = 0;
    std::string partial;
    std::vector<double> seen;
};

class WindowedSession {
  public:
    WindowedSession();
    ~WindowedSession();

    std::string path(const std::string &name) const { return folder.path(name); }

    // Runs studio with the arguments (its profile is the session's) and plays the steps in
    // order; every 10 ms tick first calls everyTick. When the steps are not done within
    // limitSeconds, the window is closed and unfinished() names the step that was waiting.
    // Answers studio's exit code.
    int run(const std::vector<std::string> &arguments, std::vector<Step> steps,
            std::function<void()> everyTick = {}, int limitSeconds = 60);
    const std::string &unfinished() const { return stalledAt; }
    const std::string &errors() const { return errorText; }

    // Seconds since run began.
    double seconds() const;

  private:
    support::TemporaryFolder folder{"studio-gui-session"};
    std::chrono::steady_clock::time_point begun;
    std::string stalledAt;
    std::string errorText;
};

// What a person sees and touches in the running windowed mode.
platform::Window *mainWindow();
// The status line's text, or empty without a main window.
std::string statusText();
// The toolbar's icon at the index (the creators' order), or null.
platform::Window *toolbarIcon(int index);
// The dock panel titled with the name when it is shown, else null.
QDockWidget *shownDock(const std::string &title);
// The innermost platform window at a point of a widget, or null.
platform::Window *windowAt(QWidget &widget, QPoint point);

// A press and release at the client point, the pointer having moved there first.
void click(platform::Window &window, platform::Point point);
void clickCentre(platform::Window &window);
// A press at from, moves in steps to to, and the release there.
void drag(platform::Window &window, platform::Point from, platform::Point to);

} // namespace guisession
