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
        line += '"';
        for (const char *c = argument; *c != 0; c++) {
            if (*c == '"')
                line += '\\';
            line += *c;
        }
        line += '"';
    }
    return line;
}
