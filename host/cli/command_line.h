// The kernel's command line: splitting the launcher's joined text and reading the options.
#pragma once

#include <string>
#include <vector>

namespace host {

// Splits the text the launcher joined: blanks separate arguments; a double-quoted part belongs to
// one argument, and inside it \" stands for a quote.
std::vector<std::string> splitCommandLine(const std::string &text);

enum class Command { play, help, version, listSettings, info };

struct Options {
    Command command = Command::play;
    std::vector<std::string> inputs;                           // files and folders to play
    std::string output;                                        // -o: "audio", "null" or a file path
    std::vector<std::pair<std::string, std::string>> settings; // --set NAME=VALUE, in order
    std::string infoFile;                                      // --info FILE
    std::string profile;                                       // --profile DIR
    bool realtime = false;
    bool quiet = false;
    bool verbose = false;
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line is valid
};

ParseResult parseOptions(const std::vector<std::string> &arguments);

// The text of --help.
std::string usageText();

} // namespace host
