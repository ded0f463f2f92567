// Terminal output of the host; a status line in progress is cleared before other text.
#include "host/cli/console.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

int terminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void Console::drawStatus(const std::string &text) {
    // Erase the old line in place: carriage return, then clear to the end of the line.
    std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
    statusText = text;
}

void Console::line(const std::string &text) {
    std::lock_guard<std::mutex> guard(lock);
    std::string shown = statusText;
    if (!shown.empty())
        std::fputs("\r\x1b[K", stderr);
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!shown.empty())
        drawStatus(shown);
    std::fflush(stderr);
}

void Console::error(const std::string &text) {
    line("studio: " + text);
}

void Console::note(const std::string &text) {
    if (verbosity != Verbosity::quiet)
        line(text);
}

void Console::detail(const std::string &text) {
    if (verbosity == Verbosity::verbose)
        line(text);
}

void Console::print(const std::string &text) {
    std::lock_guard<std::mutex> guard(lock);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void Console::status(const std::string &text) {
    std::lock_guard<std::mutex> guard(lock);
    if (text.empty()) {
        if (!statusText.empty())
            std::fputs("\r\x1b[K", stderr);
        statusText.clear();
    } else {
        drawStatus(text);
    }
    std::fflush(stderr);
}

} // namespace host
