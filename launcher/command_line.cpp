// Joining the program's arguments into the kernel's command line.
#include "launcher/command_line.h"

#include <cstring>

namespace {

bool needsQuotes(const char *argument) {
    return argument[0] == 0 || std::strpbrk(argument, " \t\n\r\"") != nullptr;
}

} // namespace

std::string joinCommandLine(int argc, const char *const *argv) {
    std::string line;
    for (int i = 0; i < argc; i++) {
        const char *argument = argv[i] != nullptr ? argv[i] : "";
        if (i > 0)
            line += ' ';
        if (!needsQuotes(argument)) {
            line += argument;
            continue;
        }
        // The kernel reads \" as a quote, so backslashes that end the argument follow the
        // closing quote instead of preceding it.
        size_t length = std::strlen(argument);
        size_t end = length;
        while (end > 0 && argument[end - 1] == '\\')
            end--;
        line += '"';
        for (size_t k = 0; k < end; k++) {
            if (argument[k] == '"')
                line += '\\';
            line += argument[k];
        }
        line += '"';
        line.append(argument + end, length - end);
    }
    return line;
}
