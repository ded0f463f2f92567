// Joins arbitrary argument lists as the launcher does and splits the text as the kernel does:
// the kernel must get back exactly the arguments the program was started with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/cli/command_line.h"
#include "launcher/command_line.h"

namespace {

void printArguments(const char *label, const std::vector<std::string> &arguments) {
    std::fprintf(stderr, "%s (%zu):", label, arguments.size());
    for (const std::string &argument : arguments) {
        std::fputs(" [", stderr);
        for (unsigned char c : argument)
            std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        std::fputs("]", stderr);
    }
    std::fputs("\n", stderr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Program arguments cannot hold a NUL, so NUL bytes divide the input into arguments; an
    // empty input is a start without arguments.
    std::vector<std::string> arguments;
    if (size > 0) {
        arguments.emplace_back();
        for (size_t i = 0; i < size; i++) {
            if (data[i] == 0)
                arguments.emplace_back();
            else
                arguments.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<const char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());

    std::string line = joinCommandLine(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> split = host::splitCommandLine(line);
    if (split != arguments) {
        printArguments("joined", arguments);
        std::fprintf(stderr, "line: %s\n", line.c_str());
        printArguments("split back", split);
        std::abort();
    }
    return 0;
}
