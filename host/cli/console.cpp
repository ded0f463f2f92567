// Terminal output of the host; a status line in progress is cleared before other text.
#include "host/cli/console.h"

#include <cstdio>

namespace host {

void Console::writeLine(const std::string &text) {
    std::lock_guard<std::mutex> guard(lock);
    if (statusLength > 0) {
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(statusLength), "");
        statusLength = 0;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void Console::error(const std::string &text) {
    writeLine("studio: " + text);
}

void Console::note(const std::string &text) {
    if (verbosity != Verbosity::quiet)
        writeLine(text);
}

void Console::detail(const std::string &text) {
    if (verbosity == Verbosity::verbose)
        writeLine(text);
}

void Console::print(const std::string &text) {
    std::lock_guard<std::mutex> guard(lock);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void Console::status(const std::string &text) {
    std::lock_guard<std::mutex> guard(lock);
    int padding = statusLength > text.size() ? static_cast<int>(statusLength - text.size()) : 0;
    std::fprintf(stderr, "\r%s%*s", text.c_str(), padding, "");
    if (text.empty())
        std::fputs("\r", stderr);
    statusLength = text.size();
    std::fflush(stderr);
}

} // namespace host
