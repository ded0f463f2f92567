// The dock panel that holds a component window's container in the main window. The window fills
// the dock, which starts at the window's suggested size, keeps its minimum size and grows with the
// main window. A window much wider than high (the LED console) docks along the bottom, across
// the whole main window, and keeps the shape it suggests as the main window's width changes; the
// others dock at the right. A floating dock stays above the main window and on its screen.
#pragma once

#include <functional>
#include <string>

#include <QDockWidget>

class QMainWindow;

namespace host {

class ComponentDock : public QDockWidget {
  public:
    // content has its suggested size and its minimum size already.
    ComponentDock(QMainWindow &main, QWidget *content, const std::string &name,
                  const std::string &objectName);
    // Adds the dock to main in its area at its suggested size.
    void place();

    // The dock area for a window of that suggested size.
    static Qt::DockWidgetArea areaFor(QSize suggested);
    QSize suggestedSize() const { return suggested; }
    // The height a bottom dock's window takes at width: the shape it suggests.
    int heightAtWidth(int width) const;
    // The dock's size when it floats within room: its window's suggested size (a strip's shape),
    // no larger than room unless its minimum is.
    QSize floatingSize(QSize room) const;
    // Gives a docked strip the height of its shape again, once the main window's layout has run.
    void keepShape();
    // Moves the floating dock into the available area of its screen and above the main window.
    void keepFloatingInPlace();

    // The user closed the dock.
    std::function<void()> onUserClose;

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QMainWindow &main;
    QSize suggested;
    int followedWidth = 0; // the main window's width the bottom dock's height was last set for
};

} // namespace host
