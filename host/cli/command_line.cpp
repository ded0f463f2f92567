// Command-line splitting and option parsing.
#include "host/cli/command_line.h"

namespace host {

std::vector<std::string> splitCommandLine(const std::string &text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            current += '"';
            inArgument = true;
            i++;
        } else if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

namespace {

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool takeValue(const std::vector<std::string> &arguments, size_t &index, const std::string &attached,
               bool hasAttached, std::string &value) {
    if (hasAttached) {
        value = attached;
        return true;
    }
    if (index + 1 >= arguments.size())
        return false;
    value = arguments[++index];
    return true;
}

} // namespace

ParseResult parseOptions(const std::vector<std::string> &arguments) {
    ParseResult parsed;
    Options &options = parsed.options;
    bool explicitCommand = false;
    bool optionsEnded = false;
    auto setCommand = [&](Command command) {
        if (explicitCommand && options.command != command) {
            parsed.error = "--help, --version, --settings and --info cannot be combined";
            return false;
        }
        options.command = command;
        explicitCommand = true;
        return true;
    };
    for (size_t i = 0; i < arguments.size() && parsed.error.empty(); i++) {
        const std::string &argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::string attached;
        bool hasAttached = false;
        size_t equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            attached = argument.substr(equals + 1);
            hasAttached = true;
        }
        auto needValue = [&](std::string &target) {
            if (!takeValue(arguments, i, attached, hasAttached, target))
                parsed.error = "option " + name + " needs a value";
        };
        if (name == "-h" || name == "--help") {
            setCommand(Command::help);
        } else if (name == "--version") {
            setCommand(Command::version);
        } else if (name == "--settings") {
            setCommand(Command::listSettings);
        } else if (name == "--info") {
            if (setCommand(Command::info))
                needValue(options.infoFile);
        } else if (name == "-o" || name == "--output") {
            needValue(options.output);
            if (parsed.error.empty() && options.output.empty())
                parsed.error = "option " + name + " needs a value";
        } else if (name == "--set") {
            std::string assignment;
            needValue(assignment);
            if (!parsed.error.empty())
                break;
            size_t split = assignment.find('=');
            if (split == std::string::npos || split == 0)
                parsed.error = "--set needs NAME=VALUE, not \"" + assignment + "\"";
            else
                options.settings.emplace_back(assignment.substr(0, split), assignment.substr(split + 1));
        } else if (name == "--profile") {
            needValue(options.profile);
            if (parsed.error.empty() && options.profile.empty())
                parsed.error = "option --profile needs a folder";
        } else if (name == "--realtime") {
            options.realtime = true;
        } else if (name == "-q" || name == "--quiet") {
            options.quiet = true;
        } else if (name == "-v" || name == "--verbose") {
            options.verbose = true;
        } else {
            parsed.error = "unknown option " + argument + " (see --help)";
        }
    }
    if (parsed.error.empty() && options.command == Command::info && !options.inputs.empty())
        parsed.error = "--info takes one file and no others";
    if (parsed.error.empty() && options.command == Command::listSettings && !options.inputs.empty())
        parsed.error = "--settings takes no files";
    if (parsed.error.empty() && options.quiet && options.verbose)
        parsed.error = "-q and -v cannot be combined";
    return parsed;
}

std::string usageText() {
    return "Usage: studio [options] FILE|FOLDER...\n"
           "       studio convert SONG -o OUTPUT, studio decode RECORDING -o SONG.pc (see their --help)\n"
           "Plays the files, and the songs in the folders, as one playlist.\n"
           "\n"
           "Options:\n"
           "  -o, --output OUT    where the sound goes: audio (the sound card), null, or a .wav or\n"
           "                      .flac file to write (default: the \"Output\" setting, else audio)\n"
           "      --set NAME=VALUE  change a setting and keep it (may be given more than once)\n"
           "      --settings      list every setting with its type and value\n"
           "      --info FILE     show what is known about a song\n"
           "      --profile DIR   keep settings and song data in DIR\n"
           "                      (default: $STUDIO_PROFILE, $XDG_CONFIG_HOME/studio or ~/.config/studio)\n"
           "      --realtime      with -o null, take as long as the music\n"
           "  -q, --quiet         show errors only\n"
           "  -v, --verbose       show details of what happens\n"
           "  -h, --help          show this text\n"
           "      --version       show the version\n";
}

} // namespace host
