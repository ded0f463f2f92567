/*
 * Keeps a dialog single by its object name: the parent's direct children are searched first, and
 * deletion on close frees the name again.
 */
#include "host/gui/dialog_once.h"

#include <QDialogButtonBox>

namespace host {

QDialog *openDialogOnce(QWidget &parent, const QString &name, const QString &title) {
    if (auto *open = parent.findChild<QDialog *>(name, Qt::FindDirectChildrenOnly)) {
        open->raise();
        open->activateWindow();
        return nullptr;
    }
    auto *dialog = new QDialog(&parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    new QVBoxLayout(dialog);
    return dialog;
}

void showWithCloseButton(QDialog &dialog, const QSize &size) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so its click arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::close);
    dialog.layout()->addWidget(buttons);
    dialog.resize(size);
    dialog.show();
}

} // namespace host
