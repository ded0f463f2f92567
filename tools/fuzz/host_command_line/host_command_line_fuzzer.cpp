// Feeds arbitrary text to the kernel's command-line splitter and option reader, and checks the
// options a valid command line gives against what the session relies on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/cli/command_line.h"

namespace {

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "host_command_line_fuzzer: %s\n", what);
        std::abort();
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> arguments = host::splitCommandLine(text);

    size_t total = 0;
    bool anyQuote = text.find('"') != std::string::npos;
    for (const std::string &argument : arguments) {
        total += argument.size();
        // Only a quoted part can hold blanks or be empty.
        if (!anyQuote) {
            require(!argument.empty(), "an empty argument without quotes");
            for (char c : argument)
                require(!isBlank(c), "a blank inside an unquoted argument");
        }
    }
    require(total <= text.size(), "the arguments hold more than the text");

    host::ParseResult parsed = host::parseOptions(arguments);
    if (!parsed.error.empty())
        return 0;
    const host::Options &options = parsed.options;
    for (const auto &[name, value] : options.settings)
        require(!name.empty() && name.find('=') == std::string::npos, "--set gave a bad name");
    require(!(options.quiet && options.verbose), "-q and -v together");
    require(options.inputs.size() <= arguments.size(), "more inputs than arguments");
    if (options.command == host::Command::info)
        require(!options.inputs.empty(), "--info without files");
    if (options.command == host::Command::listSettings)
        require(options.inputs.empty(), "--settings with files");
    return 0;
}
