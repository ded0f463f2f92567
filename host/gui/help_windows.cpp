/*
 * Builds the texts and the dialogs of the help windows. The show functions hand showOnce a name, a
 * size and a fill function, and fill runs only when openDialogOnce gives a dialog to fill. The
 * shortcut list is gathered by walking the menu bar, so it follows the menus as they are when the
 * text is made, with a few fixed lines added for other keys. The about text is HTML, put together
 * from library versions and the sound font's path and licence.
 */
#include "host/gui/help_windows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <sndfile.h>
#include <sqlite3.h>

#include "host/gui/dialog_once.h"
#include "host/gui/manual_page.h"
#include "host/playback/sdl_audio_library.h"
#include "platform/midi/builtin_synth.h"

namespace host {

namespace {

// The shown window with the name, or a new one filled by fill.
void showOnce(QWidget &parent, const char *name, const QString &title, const QSize &size,
              const std::function<void(QDialog &, QVBoxLayout &)> &fill) {
    QDialog *dialog = openDialogOnce(parent, name, title);
    if (dialog == nullptr)
        return;
    // The cast is unchecked: openDialogOnce must give the dialog a QVBoxLayout. Since fill runs
    // before this call returns, the callers' lambdas may capture their arguments by reference.
    fill(*dialog, *static_cast<QVBoxLayout *>(dialog->layout()));
    showWithCloseButton(*dialog, size);
}

// Goes down into submenus with their titles added to path. With the path "File > " and the action
// "Add &files..." on Ctrl+O, the line is "Ctrl+O", a tab and "File > Add files...". Entries
// without a shortcut, separators among them, give no line.
void addShortcuts(const QMenu &menu, const QString &path, QStringList &lines) {
    for (QAction *action : menu.actions()) {
        QString text = action->text().remove('&');
        if (action->menu() != nullptr)
            addShortcuts(*action->menu(), path + text + " > ", lines);
        else if (!action->shortcut().isEmpty())
            lines << action->shortcut().toString(QKeySequence::NativeText) + "\t" + path + text;
    }
}

// A font's licence as its Debian package gives it, by the font's file name.
QString soundFontLicence(const std::string &font) {
    std::error_code code;
    // A symbolic link is followed to the real file, so a font reached through a link of another
    // name still finds its licence. When the path cannot be resolved, for example because the file
    // is missing, the name is taken from the path as given.
    std::string name = std::filesystem::canonical(font, code).filename().string();
    if (code)
        name = std::filesystem::path(font).filename().string();
    if (name == "TimGM6mb.sf2")
        return "TimGM6mb, GNU GPL version 2 (Debian package timgm6mb-soundfont)";
    if (name == "FluidR3_GM.sf2")
        return "Fluid (R3) General MIDI, MIT licence (Debian package fluid-soundfont-gm)";
    return QString::fromStdString(name) + ", under the licence its makers give it";
}

QString htmlEscaped(const std::string &text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

QString keyboardShortcutsText(const QMenuBar &menus) {
    QStringList lines;
    for (QAction *action : menus.actions())
        if (action->menu() != nullptr)
            addShortcuts(*action->menu(), action->text().remove('&') + " > ", lines);
    // These keys are not gathered from the menus, so a change to them must be made here by hand.
    lines << "Enter\tPlaylist: play the chosen song"
          << "Escape\tFilter field: empty it and go back to the playlist"
          << "F1 \u2013 F4\tPianocorder Control window: QuickMove the playing song"
          << "F11, F12\tPianocorder Control window: X-10 switching";
    return lines.join('\n');
}

QString aboutText(const std::string &soundFont) {
    std::string font = soundFont;
    if (font.empty()) {
        // The first candidate is named as the font; with no candidate, font stays empty and the
        // text says "none installed".
        std::vector<std::string> installed = platform::soundFontCandidates();
        if (!installed.empty())
            font = installed.front();
    }
    QString text;
    text += "<h2>studio " STUDIO_VERSION_TEXT "</h2>";
    text += "<p>Plays player-piano songs on a Marantz Pianocorder piano, through MIDI, the Superscan "
            "display, a piano roll, X-10 power switching and a Lyra remote.</p>";
    text += "<p>Copyright the studio developers, all rights reserved. It comes with no warranty. The "
            "libraries and the sound font below are used under their own licences.</p>";
    text += "<p><b>Libraries</b><br>";
    // qVersion, sf_version_string and sqlite3_libversion answer for the library loaded at run
    // time, which may be newer than the headers studio was built with.
    text += "Qt " + QString(qVersion()) + " (GNU LGPL version 3)<br>";
    text += QString::fromStdString(sdlVersionText()) + " (zlib licence)<br>";
    text += htmlEscaped(sf_version_string()) + " (GNU LGPL version 2.1 or later)<br>";
    text += QString("SQLite ") + sqlite3_libversion() + " (public domain)<br>";
    text += "FluidSynth (GNU LGPL version 2.1 or later)<br>";
    text += "RtMidi (MIT licence)<br>";
    text += "pugixml (MIT licence)<br>";
    text += "hidapi (BSD licence)</p>";
    text += "<p><b>Sound font</b><br>";
    // Path and licence line are both escaped, since both can hold the font's file name and a & or
    // < in it would be read as markup.
    text += font.empty() ? QString("none installed")
                         : htmlEscaped(font) + "<br>" + soundFontLicence(font).toHtmlEscaped();
    text += "</p>";
    return text;
}

void showKeyboardShortcuts(QWidget &parent, const QMenuBar &menus) {
    showOnce(parent, "KeyboardShortcuts", "Keyboard shortcuts", QSize(560, 480),
             [&menus](QDialog &, QVBoxLayout &layout) {
                 auto *list = new QPlainTextEdit(keyboardShortcutsText(menus));
                 list->setReadOnly(true);
                 // The second column starts past the width of a long key name plus 24 pixels, so
                 // the commands line up after shorter keys too.
                 list->setTabStopDistance(list->fontMetrics().horizontalAdvance("Ctrl+Shift+O") + 24);
                 layout.addWidget(list);
             });
}

void showManualPage(QWidget &parent) {
    showOnce(parent, "ManualPage", "studio manual", QSize(720, 640), [](QDialog &, QVBoxLayout &layout) {
        auto *page = new QPlainTextEdit(QString::fromStdString(manualPageText(manualPageSource())));
        page->setReadOnly(true);
        page->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        page->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout.addWidget(page);
    });
}

void showAbout(QWidget &parent, const std::string &soundFont) {
    showOnce(parent, "AboutStudio", "About studio", QSize(480, 420),
             [&soundFont](QDialog &, QVBoxLayout &layout) {
                 auto *label = new QLabel(aboutText(soundFont));
                 label->setWordWrap(true);
                 label->setTextInteractionFlags(Qt::TextSelectableByMouse);
                 layout.addWidget(label);
                 layout.addStretch(1);
             });
}

} // namespace host
