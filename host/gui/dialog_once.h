// Small windows of the main window that stand once: asked again, the open one comes to the front.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace host {

// A new window of the parent named name, deleted when closed, with a vertical layout to fill;
// nullptr when one of that name is open already (it was brought to the front).
QDialog *openDialogOnce(QWidget &parent, const QString &name, const QString &title);

// The Close button under what the window holds, then the window shown at size.
void showWithCloseButton(QDialog &dialog, const QSize &size);

} // namespace host
