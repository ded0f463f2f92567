/*
 * Shows the platform's message boxes as Qt boxes and turns the pressed button back into the
 * platform's answer code. The constructor registers the static show with this object as its
 * context; show passes the request to showHere, directly on the event-loop thread or by a blocking
 * queued call from another one. The flags choose the buttons in bits 0 to 3, the icon in bits 4 to
 * 7 and the default button in bits 8 to 11. The last text is shared between threads, so it is read
 * and written under the lock.
 */
#include "host/gui/gui_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <vector>

#include "platform/messagebox/message_box.h"
#include "platform/window/event_loop.h"

namespace host {

GuiMessageBoxes::GuiMessageBoxes(QWidget *owner) : owner(owner) {
    platform::setMessageBoxHandler(show, this);
}

GuiMessageBoxes::~GuiMessageBoxes() {
    platform::setMessageBoxHandler(nullptr, nullptr);
}

void GuiMessageBoxes::detach() {
    platform::setMessageBoxHandler(nullptr, nullptr);
}

std::string GuiMessageBoxes::lastText() const {
    std::lock_guard<std::mutex> guard(lock);
    return last;
}

int GuiMessageBoxes::show(const char *text, const char *caption, unsigned flags, void *context) {
    auto *boxes = static_cast<GuiMessageBoxes *>(context);
    {
        // The lock covers the copy and is let go before the box opens: exec runs an event loop of
        // its own, and a lastText call from there would wait for ever on a lock this thread still
        // held.
        std::lock_guard<std::mutex> guard(boxes->lock);
        boxes->last = text != nullptr ? text : "";
    }
    if (platform::onEventLoopThread())
        return boxes->showHere(text, caption, flags);
    // Another thread waits for the answer; the event loop never waits for that thread.
    int answer = platform::defaultMessageBoxAnswer(flags);
    // The captured references stay good because this thread blocks until showHere has returned. A
    // blocking call to the calling thread itself would deadlock, which is why the event-loop
    // thread takes the direct way above.
    QMetaObject::invokeMethod(
        qApp, [&] { answer = boxes->showHere(text, caption, flags); }, Qt::BlockingQueuedConnection);
    return answer;
}

int GuiMessageBoxes::showHere(const char *text, const char *caption, unsigned flags) {
    using platform::MessageBoxFlags;
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromUtf8(caption != nullptr ? caption : ""));
    box.setText(QString::fromUtf8(text != nullptr ? text : ""));
    switch (flags & 0xF0) {
    case platform::MESSAGEBOX_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case platform::MESSAGEBOX_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case platform::MESSAGEBOX_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case platform::MESSAGEBOX_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    // The order matters: the default index counts along it, and the last entry is the answer to
    // Escape.
    std::vector<Choice> choices;
    switch (flags & 0xF) {
    case platform::MESSAGEBOX_OKCANCEL:
        choices = {{QMessageBox::Ok, platform::ANSWER_OK}, {QMessageBox::Cancel, platform::ANSWER_CANCEL}};
        break;
    case platform::MESSAGEBOX_YESNOCANCEL:
        choices = {{QMessageBox::Yes, platform::ANSWER_YES},
                   {QMessageBox::No, platform::ANSWER_NO},
                   {QMessageBox::Cancel, platform::ANSWER_CANCEL}};
        break;
    case platform::MESSAGEBOX_YESNO:
        choices = {{QMessageBox::Yes, platform::ANSWER_YES}, {QMessageBox::No, platform::ANSWER_NO}};
        break;
    default:
        choices = {{QMessageBox::Ok, platform::ANSWER_OK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &choice : choices)
        buttons |= choice.button;
    box.setStandardButtons(buttons);
    // DEFBUTTON2, DEFBUTTON3 ...: the default of a destructive question is the button that keeps
    // the file, so Enter never deletes.
    size_t defaultIndex = (flags >> 8) & 0xF;
    // An index of 1 in a yes/no box makes No the default; an index of 2 there is past the two
    // choices and falls back to Yes.
    if (defaultIndex >= choices.size())
        defaultIndex = 0;
    box.setDefaultButton(choices[defaultIndex].button);
    if (choices.size() > 1)
        box.setEscapeButton(choices.back().button);
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice &choice : choices)
        if (choice.button == pressed)
            return choice.answer;
    // Closed without a button: as Escape does, cancel or no where offered.
    return choices.size() > 1 ? choices.back().answer : platform::ANSWER_OK;
}

} // namespace host
