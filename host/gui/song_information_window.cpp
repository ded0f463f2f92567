#include "host/gui/song_information_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>

#include "host/cli/info_listing.h"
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
    QString name = "SongInformation:" + QString::fromStdString(path);
    if (auto *open = parent.findChild<QDialog *>(name, Qt::FindDirectChildrenOnly)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dialog = new QDialog(&parent);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Song information \u2013 " +
                           QString::fromStdString(std::filesystem::path(path).filename().string()));
    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    for (const auto &[label, value] : songInformationLines(path, information)) {
        auto *text = new QLabel(QString::fromStdString(value));
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        form->addRow(QString::fromStdString(label) + ":", text);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(440, dialog->sizeHint().height());
    dialog->show();
}

} // namespace host
