/*
 * Takes the "convert" command line apart and runs it through the song tools service, and holds the
 * parsing and service steps that the decode command reuses. takeToolCommand separates the
 * command's own arguments from the general options, and takeConvertCommand then turns the option
 * texts into numbers. Failures travel as text in error, where empty means all is well so far, so
 * callers must pass it in empty. runSongTool later prints the usage, or takes the service, makes
 * the call and turns the outcome into an exit status.
 */
#include "host/cli/convert_command.h"

#include "host/kernel/interrupt.h"
#include "runtime/dispatchcall.h"
#include "runtime/piano_channels.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Options every command keeps for the main parser.
bool isGeneralOption(const std::string &argument) {
    // Takes the bare name, without any "=value", so that "--profile=DIR" is recognised like
    // "--profile DIR".
    return argument == "-q" || argument == "--quiet" || argument == "-v" || argument == "--verbose" ||
           argument == "--profile" || argument == "--set";
}

} // namespace

bool parseWholeNumber(const std::string &text, const std::string &option, int minimum, int maximum,
                      int &value, std::string &error) {
    char *end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol on "" stops at the terminator and looks like a full
    // parse of 0. A rest such as the "x" in "80x" fails on *end, and a number too big for long
    // sets errno, which is why it was cleared above. On failure value keeps what it held.
    if (text.empty() || *end != 0 || errno != 0 || number < minimum || number > maximum) {
        error = "option " + option + " takes a whole number from " + std::to_string(minimum) + " to " +
                std::to_string(maximum) + ", not \"" + text + "\"";
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool parsePianoChannelsOption(const std::string &text, uint16_t &mask, std::string &error) {
    if (parsePianoChannels(text, mask))
        return true;
    error = "option --piano-channels takes MIDI channels 1 to 16 such as 1,3-4,10, not \"" + text + "\"";
    return false;
}

// A return of true only means that the command was this one; error still has to be checked. By
// then arguments holds nothing but the general options collected so far, also when an error ended
// the loop early.
bool takeToolCommand(std::vector<std::string> &arguments, const std::string &word,
                     const std::vector<std::string> &valueOptions,
                     const std::vector<std::string> &flagOptions, ToolArguments &parsed, std::string &error) {
    if (arguments.empty() || arguments[0] != word)
        return false;
    auto known = [](const std::vector<std::string> &names, const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> general;
    for (size_t i = 1; i < arguments.size() && error.empty(); i++) {
        const std::string &argument = arguments[i];
        size_t equals = argument.find('=');
        // Only arguments that begin with "--" are split, at their first "=": "--tempo=80" gives
        // the name "--tempo", while a song called "a=b.mid" stays whole.
        std::string name = argument.rfind("--", 0) == 0 && equals != std::string::npos
                               ? argument.substr(0, equals)
                               : argument;
        // The value is the text after "=", or else the next argument, which is consumed by
        // advancing the loop's index. That argument is taken even when it starts with a dash, so
        // "--transpose -3" works.
        auto value = [&]() -> std::string {
            if (name != argument)
                return argument.substr(equals + 1);
            if (i + 1 >= arguments.size()) {
                error = "option " + name + " needs a value";
                return "";
            }
            return arguments[++i];
        };
        if (name == "-h" || name == "--help") {
            parsed.help = true;
        } else if (name == "-o" || name == "--output") {
            parsed.output = value();
        } else if (known(valueOptions, name)) {
            std::string text = value();
            parsed.values.emplace_back(name, text);
        } else if (known(flagOptions, name)) {
            parsed.flags.push_back(name);
        } else if (isGeneralOption(name)) {
            general.push_back(argument);
            // The separate form puts both halves into general, next to each other, so that the
            // value is not mistaken for the input here. The joined form already carries its value.
            // If the value is missing, the option is passed on alone.
            if ((name == "--profile" || name == "--set") && name == argument && i + 1 < arguments.size())
                general.push_back(arguments[++i]);
        } else if (!argument.empty() && argument[0] == '-') {
            error = "unknown option " + argument + " for " + word + " (see studio " + word + " --help)";
        } else if (parsed.input.empty()) {
            parsed.input = argument;
        } else {
            error = word + " takes one input, not also \"" + argument + "\"";
        }
    }
    // A request for help is complete without input or output, so it skips this check.
    if (error.empty() && !parsed.help && (parsed.input.empty() || parsed.output.empty()))
        error = word + " needs an input and -o OUTPUT (see studio " + word + " --help)";
    arguments = general;
    return true;
}

bool takeConvertCommand(std::vector<std::string> &arguments, ConvertRequest &request, std::string &error) {
    ToolArguments parsed;
    if (!takeToolCommand(arguments, "convert", {"--tempo", "--transpose", "--piano-channels"}, {}, parsed,
                         error))
        return false;
    request.input = parsed.input;
    request.output = parsed.output;
    request.help = parsed.help;
    for (const auto &[name, value] : parsed.values) {
        // Stops at the first error, whether from the split above or from an earlier option, so a
        // later bad value cannot replace its message. Values are applied in order: with "--tempo
        // 80 --tempo 90" the request ends with 90.
        if (!error.empty())
            break;
        if (name == "--tempo")
            parseWholeNumber(value, name, 10, 200, request.tempoPercent, error);
        else if (name == "--piano-channels")
            parsePianoChannelsOption(value, request.pianoChannels, error);
        else
            parseWholeNumber(value, name, -12, 12, request.transpose, error);
    }
    return true;
}

std::string convertUsageText() {
    return "Usage: studio convert SONG -o OUTPUT [--tempo PERCENT] [--transpose HALFSTEPS]\n"
           "                      [--piano-channels LIST]\n"
           "Converts a MIDI or ESEQ song to a Pianocorder song (OUTPUT ending in .pc): the frames\n"
           "the piano would receive. Converts a Pianocorder song to a MIDI file (OUTPUT ending in .mid).\n"
           "\n"
           "  --tempo PERCENT       10 to 200 (default 100)\n"
           "  --transpose HALFSTEPS -12 to 12 (default 0)\n"
           "  --piano-channels LIST the MIDI channels the piano plays whatever their programs,\n"
           "                        such as 1,3-4 (default: the channels with a piano program)\n"
           "  -q, -v, --profile DIR, --set NAME=VALUE as for playing\n";
}

std::string SongTools::resultText() const {
    const char *text =
        dispatchCall<const char *>(service(), SongToolsCode::resultText, static_cast<const char *>(nullptr));
    // A null answer becomes an empty text, since a std::string must not be built from a null
    // pointer. runSongTool relies on this to notice that there is no message.
    return text != nullptr ? text : "";
}

int runSongTool(ServiceRegistry &services, Console &console, bool help, const std::string &usage,
                const std::function<int32_t(Dispatchable *service)> &call) {
    // Help comes before the service is looked up, so the usage can be shown without the component
    // being loaded.
    if (help) {
        console.print(usage);
        return EXIT_OK;
    }
    SongTools tools(services);
    if (tools.service() == nullptr) {
        console.error("no component offers the song tools (is klavex.zoc installed?)");
        return EXIT_FAILED;
    }
    InterruptGuard interrupts;
    auto result = static_cast<SongToolsResult>(call(tools.service()));
    // Checked before the result, so an interrupted run ends with 128 plus the signal number
    // whatever the call answered; SIGINT, which is 2, gives 130.
    if (interrupted()) {
        console.error("Interrupted; no output was changed that is not whole.");
        return 128 + interruptSignal();
    }
    if (result == SongToolsResult::ok) {
        console.note(tools.resultText());
        return EXIT_OK;
    }
    std::string text = tools.resultText();
    console.error(text.empty() ? "the song tools did not answer" : text);
    // A bad request gets status 2, so that scripts can tell wrong usage from a conversion or
    // decoding that failed, which gets 1.
    return result == SongToolsResult::badRequest ? EXIT_USAGE : EXIT_FAILED;
}

int runConvertCommand(ServiceRegistry &services, Console &console, const ConvertRequest &request) {
    // The lambda and the c_str pointers refer to request, which is enough because runSongTool
    // makes the call before it returns. A pianoChannels of 0 means that no list was given.
    return runSongTool(services, console, request.help, convertUsageText(), [&](Dispatchable *service) {
        return dispatchCall<int32_t>(
            service, SongToolsCode::convert, static_cast<int32_t>(SongToolsResult::badRequest),
            request.input.c_str(), request.output.c_str(), static_cast<int32_t>(request.tempoPercent),
            static_cast<int32_t>(request.transpose), static_cast<int32_t>(request.pianoChannels));
    });
}

} // namespace host
