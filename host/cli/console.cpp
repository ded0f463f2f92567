// Terminal output of the host; a status line in progress is cleared before other text.
#include "host/cli/console.h"

#include <algorithm>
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

namespace {

// On a terminal a long message is broken at spaces into lines that fit its width (continuation
// lines indented), so that no line wraps under the status line and gets overwritten.
std::string fittedToTerminal(const std::string &text) {
    if (!isatty(STDERR_FILENO))
        return text;
    const size_t width = static_cast<size_t>(std::max(terminalColumns(), 20));
    std::string fitted;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string rest = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string indent;
        while (rest.size() + indent.size() > width) {
            size_t room = width - indent.size();
            size_t cut = rest.rfind(' ', room);
            if (cut == std::string::npos || cut == 0)
                cut = room;
            fitted += indent + rest.substr(0, cut) + "\n";
            rest = rest.substr(cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
            indent = "  ";
        }
        fitted += indent + rest;
        if (end == std::string::npos)
            break;
        fitted += "\n";
        start = end + 1;
    }
    return fitted;
}

} // namespace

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
    std::fprintf(stderr, "%s\n", fittedToTerminal(text).c_str());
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
