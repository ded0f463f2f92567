// The file dialogs as Qt file dialogs, modal to the owner window. The folder picker is Qt's own
// (not the desktop's) dialog, so that the check box can sit below its file list.
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QStringList>

#include "platform/window/qt_window_backend.h"
#include "platform/window/qt_window_state.h"

namespace platform {

namespace {

// Turns each request into a Qt dialog, runs it until the user closes it, and hands the outcome
// back as plain strings. Callers ask dialogsAvailable first, since a dialog needs the application
// object and must run on the event loop's thread. Both dialogs live on the stack, so their results
// are read before the function returns. An empty starting folder is replaced by the current
// directory.
QWidget *ownerWidget(Window *owner) {
    return owner != nullptr ? owner->state().widget.data() : nullptr;
}

QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Songs (*.pc;*.fil)\0*.pc;*.fil\0\0" as Qt's name filters "Songs (*.pc *.fil)".
QStringList nameFilters(const char *filter) {
    QStringList filters;
    // Each round takes two texts. In "Songs\0*.pc\0\0" the description is at 0, the patterns are
    // at 6 and the next entry is at 11, where the zero byte ends the loop.
    for (const char *entry = filter; entry != nullptr && entry[0] != 0;) {
        const char *description = entry;
        const char *patterns = description + std::strlen(description) + 1;
        // A description without patterns ends the list here, because stepping on would read beyond
        // its closing zero byte.
        if (patterns[0] == 0)
            break;
        QString shown = QString::fromUtf8(description);
        int open = shown.lastIndexOf('(');
        // Cuts the patterns off the description, as they are added again below. A description that
        // begins with its only "(" is kept whole, so the label is not left empty.
        if (open > 0)
            shown = shown.left(open).trimmed();
        QString globs = QString::fromUtf8(patterns).replace(';', ' ').simplified();
        filters << shown + " (" + globs + ")";
        entry = patterns + std::strlen(patterns) + 1;
    }
    return filters;
}

} // namespace

bool QtWindowBackend::dialogsAvailable() {
    return QApplication::instance() != nullptr && onEventLoopThread();
}

FolderChoice QtWindowBackend::chooseFolder(const FolderRequest &request) {
    QFileDialog dialog(
        ownerWidget(request.owner), fromUtf8(request.title),
        fromUtf8(request.startFolder.empty() ? QDir::currentPath().toStdString() : request.startFolder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    QCheckBox *checkBox = nullptr;
    if (request.checkBoxText != nullptr) {
        // The dialog is the check box's parent and deletes it, so nothing here frees it.
        checkBox = new QCheckBox(QString::fromUtf8(request.checkBoxText), &dialog);
        checkBox->setChecked(request.checked);
        // Rows count from 0, so rowCount() names a new row below the existing ones, and the box
        // spans all columns.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(checkBox, grid->rowCount(), 0, 1, grid->columnCount());
    }
    FolderChoice choice;
    choice.chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (choice.chosen)
        choice.folder = dialog.selectedFiles().first().toStdString();
    // Read after a cancel too, so the caller learns the last state of the box.
    choice.checked = checkBox != nullptr ? checkBox->isChecked() : request.checked;
    return choice;
}

std::string QtWindowBackend::chooseSaveFile(const SaveRequest &request) {
    QFileDialog dialog(ownerWidget(request.owner));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.askToReplace)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(
        fromUtf8(request.initialFolder.empty() ? QDir::currentPath().toStdString() : request.initialFolder));
    QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(fromUtf8(request.defaultExtension));
    if (!request.defaultFileName.empty())
        dialog.selectFile(fromUtf8(request.defaultFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

} // namespace platform
