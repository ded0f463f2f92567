/*
 * Gathers what is known of one song and shows it as rows of label and value in a dialog.
 * songInformation joins the playlist's row with two fields read through the playback core;
 * songInformationLines turns the result into text without any widgets, and showSongInformation
 * lays that text out. A row with a problem takes the short way through both: nothing more is read,
 * and only the file and the problem are listed.
 */
#include "host/gui/song_information_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>

#include "host/cli/info_listing.h"
#include "host/gui/dialog_once.h"
#include "host/playback/track_info.h"

namespace host {

namespace {

std::string orUnknown(const std::string &text) {
    return text.empty() ? "(unknown)" : text;
}

} // namespace

SongInformation songInformation(WindowedParts &parts, const std::string &path) {
    SongInformation song{parts.describe(path), "", ""};
    TrackInfo info(path);
    bool answered = false;
    // The problem is tested first, so a song already known to be bad is not read again. When the
    // read fails, both fields stay empty and are listed as "(unknown)".
    if (song.row.problem.empty() && parts.core.readInfo(path, info, answered)) {
        song.pianist = info.field("pianist");
        song.sourceRoll = info.field("source roll");
    }
    return song;
}

std::vector<std::pair<std::string, std::string>> songInformationLines(const std::string &path,
                                                                      const SongInformation &information) {
    const SongRow &song = information.row;
    std::vector<std::pair<std::string, std::string>> lines{{"File", path}};
    if (!song.problem.empty()) {
        lines.push_back({"Problem", song.problem});
        return lines;
    }
    // Without a title, /music/roll.mid is listed as "(no title) roll.mid".
    lines.push_back({"Title", song.title.empty()
                                  ? "(no title) " + std::filesystem::path(path).filename().string()
                                  : song.title});
    lines.push_back({"Composer", orUnknown(song.composer)});
    lines.push_back({"Pianist", orUnknown(information.pianist)});
    lines.push_back({"Source roll", orUnknown(information.sourceRoll)});
    lines.push_back({"Length", lengthText(song.lengthMs)});
    lines.push_back({"Format", orUnknown(song.format)});
    return lines;
}

void showSongInformation(QWidget &parent, const std::string &path, const SongInformation &information) {
    QDialog *dialog = openDialogOnce(
        parent, "SongInformation:" + QString::fromStdString(path),
        "Song information \u2013 " + QString::fromStdString(std::filesystem::path(path).filename().string()));
    if (dialog == nullptr)
        return;
    auto *form = new QFormLayout;
    for (const auto &[label, value] : songInformationLines(path, information)) {
        auto *text = new QLabel(QString::fromStdString(value));
        // A label left to itself guesses the format, and a title with tags in it would be drawn as
        // rich text.
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        form->addRow(QString::fromStdString(label) + ":", text);
    }
    // The cast is unchecked: it relies on openDialogOnce giving the dialog a QVBoxLayout.
    static_cast<QVBoxLayout *>(dialog->layout())->addLayout(form);
    showWithCloseButton(*dialog, QSize(440, dialog->sizeHint().height()));
}

} // namespace host
