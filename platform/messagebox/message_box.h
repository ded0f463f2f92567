// Message boxes: text, caption, flags and the user's answer.
#pragma once

#include "platform/platform_api.h"

namespace platform {

// Button sets and icons, with the values of the Windows message-box flags.
enum MessageBoxFlags : unsigned {
    MESSAGEBOX_OK = 0x0,
    MESSAGEBOX_OKCANCEL = 0x1,
    MESSAGEBOX_YESNOCANCEL = 0x3,
    MESSAGEBOX_YESNO = 0x4,
    MESSAGEBOX_ICONERROR = 0x10,
    MESSAGEBOX_ICONQUESTION = 0x20,
    MESSAGEBOX_ICONWARNING = 0x30,
    MESSAGEBOX_ICONINFORMATION = 0x40,
    MESSAGEBOX_DEFBUTTON2 = 0x100,
    MESSAGEBOX_DEFBUTTON3 = 0x200,
    MESSAGEBOX_TASKMODAL = 0x2000,
};

// Answers, with the values of the Windows button identifiers.
enum MessageBoxAnswer : int {
    ANSWER_OK = 1,
    ANSWER_CANCEL = 2,
    ANSWER_YES = 6,
    ANSWER_NO = 7,
};

// A handler shows the box and returns the answer. The host installs one (terminal or window).
using MessageBoxHandler = int (*)(const char *text, const char *caption, unsigned flags, void *context);

// Shows a box and returns the answer. With STUDIO_MESSAGEBOX_LOG set, the box is appended to that
// file as "<caption>\t<text>" (CR and LF written as \r and \n) and answered by
// STUDIO_MESSAGEBOX_ANSWER (ok|cancel|yes|no) or else the default button. Otherwise the installed
// handler shows it; without one, the console form "[<caption>] <text>" goes to stderr and the
// default button answers.
PLATFORM_API int showMessageBox(const char *text, const char *caption, unsigned flags);

// Installs (or with nullptr removes) the handler. Returns the previous one.
PLATFORM_API MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler, void *context);

// An observer hears of every box before it is shown or logged, on the thread that shows it (the
// host learns this way that a converter reported a problem with the song it plays).
using MessageBoxObserver = void (*)(const char *text, const char *caption, unsigned flags, void *context);

// Installs (or with nullptr removes) the observer. Returns the previous one and its context.
PLATFORM_API MessageBoxObserver setMessageBoxObserver(MessageBoxObserver observer, void *context,
                                                      void **previousContext = nullptr);

// The answer of the default button for a set of flags.
PLATFORM_API int defaultMessageBoxAnswer(unsigned flags);

// The answer STUDIO_MESSAGEBOX_ANSWER (ok|cancel|yes|no) gives a box with these flags; 0 when it
// is not set or names no button the box shows.
PLATFORM_API int presetMessageBoxAnswer(unsigned flags);

} // namespace platform
