// The windowed mode's threads together, for ThreadSanitizer: while a song plays on the playback
// thread, the window thread seeks it, opens the control window from its icon, drags its tempo
// slider and closes it, through the icon once and through its dock's close button once.
#include "tests/host/gui/windowed_session.h"

#include <QDockWidget>
#include <QSlider>
#include <gtest/gtest.h>

#include "tests/support/song_bytes.h"
#include "tests/support/temporary_folder.h"

namespace {

using guisession::Step;

// Twenty seconds of a chord a second.
support::Bytes chordSong() {
    using support::operator+;
    support::Bytes events = support::setTempo(0, 1000000);
    // The chord sounds for 240 ticks and rests for 240, so chords start 480 ticks apart; the first
    // one starts at tick 0.
    for (int beat = 0; beat < 20; beat++)
        events = events + support::shortEvent(beat == 0 ? 0 : 240, {0x90, 60, 90}) +
                 support::shortEvent(0, {0x90, 64, 90}) + support::shortEvent(240, {0x80, 60, 0}) +
                 support::shortEvent(0, {0x80, 64, 0});
    return support::midiSong(events);
}

// Finds the slider by its tooltip among all sliders below the main window. The answer is null
// while there is no main window or no such slider.
QSlider *positionSlider() {
    platform::Window *main = guisession::mainWindow();
    if (main == nullptr)
        return nullptr;
    for (QSlider *slider : static_cast<QWidget *>(main->nativeHandle())->findChildren<QSlider *>())
        if (slider->toolTip() == "Position")
            return slider;
    return nullptr;
}

// Moves the position slider as a drag of its handle does: pressed, moved, let go.
void seekTo(int milliseconds) {
    // The slider is dereferenced unchecked, so call this only while the main window is up. Setting
    // the down state on and off makes Qt emit the pressed and released signals around the change
    // of value.
    QSlider &slider = *positionSlider();
    slider.setSliderDown(true);
    slider.setValue(milliseconds);
    slider.setSliderDown(false);
}

TEST(WindowedSessionThreads, SeeksAndControlWindowsWhileASongPlays) {
    guisession::WindowedSession session;
    support::TemporaryFolder songs{"studio-gui-song"};
    std::string song = songs.write("chords.mid", chordSong());
    auto controlDock = [] { return guisession::shownDock("Pianocorder Control"); };
    auto clickIcon = [] { guisession::clickCentre(*guisession::toolbarIcon(0)); };
    // One mark serves all the timed steps. A wait counts from the latest markNow, and a step that
    // does not call it leaves the older mark in force.
    double mark = 0;
    auto after = [&](double seconds) {
        // The inner lambda copies seconds, because the parameter is gone by the time the step is
        // checked.
        return [&mark, &session, seconds] { return session.seconds() >= mark + seconds; };
    };
    auto markNow = [&] { mark = session.seconds(); };
    // Stays -1 when the script never gets past the seek, so the last expectation fails then too.
    int seekedTo = -1;

    // The status text is tested first: it is empty without a main window, so the position slider
    // is only looked up once the window exists.
    std::vector<Step> steps = {
        {"the song plays",
         [] { return guisession::statusText().rfind("Playing", 0) == 0 && positionSlider()->isEnabled(); },
         markNow},
        {"the position slider seeks", after(0.3),
         [&] {
             seekTo(8000);
             markNow();
         }},
        {"the song goes on from there", [] { return positionSlider()->value() >= 8000; },
         [&] { seekedTo = positionSlider()->value(); }},
        {"the icon is there", [] { return guisession::toolbarIcon(0) != nullptr; }, clickIcon},
        {"the control window opens", [&] { return controlDock() != nullptr; },
         [&] {
             QWidget &content = *controlDock()->widget();
             platform::Window *slider = guisession::windowAt(content, QPoint(content.width() / 2, 42));
             // A failed ASSERT leaves only this lambda. It keeps the null window from being used
             // below, but the script itself plays on.
             ASSERT_NE(slider, nullptr);
             int width = slider->clientRect().width();
             // Drags from the middle to three quarters of the width, for example from x 50 to 75
             // on a slider 100 wide, so the release stays inside it.
             guisession::drag(*slider, {width / 2, 7}, {width * 3 / 4, 7});
             markNow();
         }},
        {"the icon closes it", after(0.5), clickIcon},
        {"it is gone", [&] { return controlDock() == nullptr; }, [&] { seekTo(2000); }},
        {"the icon opens it again", after(0.1), clickIcon},
        {"it is open again", [&] { return controlDock() != nullptr; }, markNow},
        {"its dock's close button closes it", after(0.5), [&] { controlDock()->close(); }},
        {"it is gone again", [&] { return controlDock() == nullptr; },
         [] { guisession::mainWindow()->requestClose(); }},
    };
    // No everyTick is given here; the empty default is skipped on each tick.
    int exitCode = session.run({"--gui", "-o", "null", "--midi-out", "Test Synth", song}, steps);
    EXPECT_EQ(exitCode, 0) << session.errors();
    EXPECT_EQ(session.unfinished(), "") << session.errors();
    EXPECT_GE(seekedTo, 8000);
}

} // namespace
