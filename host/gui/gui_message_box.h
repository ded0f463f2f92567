// Message boxes of the windowed mode: Qt message boxes over the main window, shown on the
// event-loop thread also when another thread (the playback thread) asks for one. The last box's
// text stays for the status line.
#pragma once

#include <QWidget>
#include <mutex>
#include <string>

namespace host {

class GuiMessageBoxes {
  public:
    // Installs the handler; when this object goes, boxes take the console form.
    explicit GuiMessageBoxes(QWidget *owner);
    ~GuiMessageBoxes();
    GuiMessageBoxes(const GuiMessageBoxes &) = delete;
    GuiMessageBoxes &operator=(const GuiMessageBoxes &) = delete;

    std::string lastText() const;
    // From here on boxes take the console form (at shutdown, when the window may no longer answer).
    void detach();

  private:
    static int show(const char *text, const char *caption, unsigned flags, void *context);
    int showHere(const char *text, const char *caption, unsigned flags);

    QWidget *owner;
    mutable std::mutex lock;
    std::string last;
};

} // namespace host
