// The console form of a message box, used when no handler is installed.
#include "platform/messagebox/message_box.h"
#include "platform/messagebox/message_box_backends.h"

#include <cstdio>

namespace platform {

int consoleMessageBox(const char *text, const char *caption, unsigned flags) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    std::fflush(stderr);
    return defaultMessageBoxAnswer(flags);
}

} // namespace platform
