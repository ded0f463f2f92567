// Message-box routing: the answer log for tests, else the installed handler, else the console form.
#include "platform/messagebox/message_box.h"

#include "platform/messagebox/message_box_backends.h"

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// Each box goes through one function, which copies out the registered callbacks, tells the
// observer and then takes the answer from a single backend. The setters and that copying share one
// mutex, so a callback is read together with the context it was registered with. The button list
// for a set of flags also decides which default answers are possible.
std::mutex handlerLock;
MessageBoxHandler installedHandler = nullptr;
void *installedContext = nullptr;
MessageBoxObserver installedObserver = nullptr;
void *observerContext = nullptr;

} // namespace

int showMessageBox(const char *text, const char *caption, unsigned flags) {
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "";
    MessageBoxObserver observer;
    MessageBoxHandler handler;
    void *observing, *context;
    {
        // The lock covers the copying alone: a callback may show another box or call a setter,
        // which would deadlock if this non-recursive mutex were still held. A callback replaced
        // meanwhile can still get one call, so its context must outlive that.
        std::lock_guard<std::mutex> guard(handlerLock);
        observer = installedObserver;
        observing = observerContext;
        handler = installedHandler;
        context = installedContext;
    }
    if (observer != nullptr)
        observer(text, caption, flags, observing);
    const char *logPath = std::getenv("STUDIO_MESSAGEBOX_LOG");
    if (logPath != nullptr && logPath[0] != 0)
        return logMessageBox(logPath, text, caption, flags);
    if (handler != nullptr)
        return handler(text, caption, flags, context);
    return consoleMessageBox(text, caption, flags);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler, void *context) {
    std::lock_guard<std::mutex> guard(handlerLock);
    MessageBoxHandler previous = installedHandler;
    installedHandler = handler;
    installedContext = handler != nullptr ? context : nullptr;
    return previous;
}

MessageBoxObserver setMessageBoxObserver(MessageBoxObserver observer, void *context, void **previousContext) {
    std::lock_guard<std::mutex> guard(handlerLock);
    MessageBoxObserver previous = installedObserver;
    // Read before the overwrite below, so the caller gets the old pair and can restore it.
    if (previousContext != nullptr)
        *previousContext = observerContext;
    installedObserver = observer;
    observerContext = observer != nullptr ? context : nullptr;
    return previous;
}

std::vector<int> messageBoxButtons(unsigned flags) {
    switch (flags & 0xF) {
    case MESSAGEBOX_OKCANCEL:
        return {ANSWER_OK, ANSWER_CANCEL};
    case MESSAGEBOX_YESNOCANCEL:
        return {ANSWER_YES, ANSWER_NO, ANSWER_CANCEL};
    case MESSAGEBOX_YESNO:
        return {ANSWER_YES, ANSWER_NO};
    default:
        // Unlisted sets get a lone OK, so the list is never empty and buttons[0] exists.
        return {ANSWER_OK};
    }
}

int defaultMessageBoxAnswer(unsigned flags) {
    std::vector<int> buttons = messageBoxButtons(flags);
    // DEFBUTTON2 = 0x100, DEFBUTTON3 = 0x200 ...; a default past the last button is the first one.
    size_t index = (flags >> 8) & 0xF;
    // For 0x104 (yes/no, second button) the index is 1 and the answer ANSWER_NO; for 0x204 index 2
    // is past the end, giving ANSWER_YES.
    return index < buttons.size() ? buttons[index] : buttons[0];
}

} // namespace platform
