// Command-line splitting and option parsing.
#include "host/cli/command_line.h"

#include "runtime/live_adjustment_codes.h"
#include "runtime/piano_channels.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace host {

// Splits at whitespace outside double quotes. Quotes are dropped and join what they touch, so a"
// b"c becomes the one argument "a bc"; an unclosed quote runs to the end of the text. inArgument
// tells an empty quoted argument, which is kept, from no argument at all.
std::vector<std::string> splitCommandLine(const std::string &text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        // A backslash is special just before a double quote, where the pair adds a literal quote
        // without opening or closing quoting. Elsewhere it stays in the text, as in C:\songs.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            current += '"';
            inArgument = true;
            i++;
        } else if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && !quoted) {
            // In a run of separators the first one ends the argument and the others find
            // inArgument false, so no empty arguments appear.
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no separator after it to push it.
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

namespace {

// Accepts a whole decimal number with an optional sign. value may be written even when the answer
// is false ("5x" leaves 5 in it), so callers must test the result first.
bool parseInteger(const std::string &text, long &value) {
    if (text.empty())
        return false;
    size_t used = 0;
    try {
        // stol throws both for text without digits and for a number too large for long; either way
        // the text is refused.
        value = std::stol(text, &used, 10);
    } catch (...) {
        return false;
    }
    // stol skips leading whitespace and stops at the first character it cannot use, so " 5" and
    // "5x" both have to be refused here.
    return used == text.size() && !std::isspace(static_cast<unsigned char>(text[0]));
}

// An option's value as an integer within low..high, or a message saying what it takes.
bool rangedValue(const std::string &option, const std::string &text, long low, long high, const char *what,
                 long &value, std::string &error) {
    // Both ends of the range are allowed.
    if (parseInteger(text, value) && value >= low && value <= high)
        return true;
    error = option + " takes " + what + " from " + std::to_string(low) + " to " + std::to_string(high) +
            ", not \"" + text + "\"";
    return false;
}

enum class Takes { nothing, value };

// One row per option. shortName is 0 when there is no short form. Parser::apply chooses its branch
// by longName, so a new option needs a row here and a branch there; a row alone would be accepted
// and do nothing.
struct OptionSpec {
    const char *longName;
    char shortName;
    Takes takes;
};

// clang-format off
const OptionSpec OPTION_SPECS[] = {
    {"--help", 'h', Takes::nothing},     {"--version", 0, Takes::nothing},
    {"--settings", 0, Takes::nothing},   {"--info", 0, Takes::nothing},
    {"--list-ports", 0, Takes::nothing}, {"--output", 'o', Takes::value},
    {"--set", 0, Takes::value},          {"--profile", 0, Takes::value},
    {"--realtime", 0, Takes::nothing},   {"--quiet", 'q', Takes::nothing},
    {"--verbose", 'v', Takes::nothing},  {"--tempo", 0, Takes::value},
    {"--transpose", 0, Takes::value},    {"--volume", 0, Takes::value},
    {"--midi-out", 0, Takes::value},     {"--no-midi", 0, Takes::nothing},
    {"--midi-in", 0, Takes::value},      {"--gap", 0, Takes::value},
    {"--half-speed", 0, Takes::nothing}, {"--interface", 0, Takes::nothing},
    {"--format", 0, Takes::value},       {"--rate", 0, Takes::value},
    {"--cd", 0, Takes::nothing},         {"--start", 0, Takes::value},
    {"--end", 0, Takes::value},          {"--preview", 0, Takes::value},
    {"--copy-to", 0, Takes::value},      {"--move-to", 0, Takes::value},
    {"--delete", 0, Takes::nothing},     {"--gui", 0, Takes::nothing},
    {"--open", 0, Takes::value},         {"--snapshot", 0, Takes::value},
    {"--snapshot-at", 0, Takes::value},  {"--quit-after-song", 0, Takes::nothing},
    {"--preferences", 0, Takes::nothing}, {"--yes", 'y', Takes::nothing},
    {"--piano-channels", 0, Takes::value},
};
// clang-format on

const OptionSpec *findLong(const std::string &name) {
    // The name must match in full; abbreviations such as --vol are unknown options.
    for (const OptionSpec &spec : OPTION_SPECS)
        if (name == spec.longName)
            return &spec;
    return nullptr;
}

const OptionSpec *findShort(char name) {
    for (const OptionSpec &spec : OPTION_SPECS)
        if (spec.shortName == name)
            return &spec;
    return nullptr;
}

// The pause after a song is the setting's seconds and two more that the player always adds.
constexpr long GAP_ADDED_SECONDS = 2;
// The limit on --gap as typed, with the added seconds included, so the stored setting is at most
// 3598.
constexpr long GAP_MOST_SECONDS = 3600;

// Collects options into the ParseResult it was given and reports problems through its error text
// instead of throwing. apply handles one option at a time, in command-line order; what depends on
// other options waits for finish, which must be called once after the last one. It holds
// references, so the ParseResult must outlive it.
class Parser {
  public:
    explicit Parser(ParseResult &parsed) : parsed(parsed), options(parsed.options) {}

    // Applies one option; name is its long form, shown as `given` in messages.
    void apply(const OptionSpec &spec, const std::string &given, const std::string &value) {
        // Branches compare the long name, so -o and --output take the same path. Some branches
        // still store their value after setting an error; parseOptions then stops reading and
        // finish returns at once, so the first message is kept.
        std::string name = spec.longName;
        std::string &error = parsed.error;
        long number = 0;
        if (name == "--help") {
            setCommand(Command::help);
        } else if (name == "--version") {
            setCommand(Command::version);
        } else if (name == "--settings") {
            setCommand(Command::listSettings);
        } else if (name == "--info") {
            setCommand(Command::info);
        } else if (name == "--list-ports") {
            setCommand(Command::listPorts);
        } else if (name == "--copy-to" || name == "--move-to") {
            setCommand(name == "--copy-to" ? Command::copyTo : Command::moveTo);
            if (value.empty())
                error = "option " + name + " needs a folder";
            options.destination = value;
        } else if (name == "--delete") {
            setCommand(Command::deleteFiles);
        } else if (name == "--yes") {
            options.yes = true;
        } else if (name == "--output") {
            if (value.empty())
                error = "option " + given + " needs a value";
            options.output = value;
        } else if (name == "--set") {
            // The split is at the first equals sign, so the value may contain more of them: A=b=c
            // sets A to "b=c". An empty value is allowed, an empty name is not. Repeated settings
            // are appended, unlike those that go through runValue.
            size_t split = value.find('=');
            if (split == std::string::npos || split == 0)
                error = "--set needs NAME=VALUE, not \"" + value + "\"";
            else
                options.settings.emplace_back(value.substr(0, split), value.substr(split + 1));
        } else if (name == "--profile") {
            if (value.empty())
                error = "option --profile needs a folder";
            options.profile = value;
        } else if (name == "--realtime") {
            options.realtime = true;
        } else if (name == "--quiet") {
            options.quiet = true;
        } else if (name == "--verbose") {
            options.verbose = true;
        } else if (name == "--tempo") {
            // The number is written out again rather than copied from the text, so "+90" is stored
            // as "90".
            if (rangedValue(given, value, LIVE_TEMPO_MIN, LIVE_TEMPO_MAX, "a percentage", number, error))
                runValue("TempoPercent", std::to_string(number));
        } else if (name == "--transpose") {
            if (rangedValue(given, value, -LIVE_TRANSPOSE_LIMIT, LIVE_TRANSPOSE_LIMIT, "half steps", number,
                            error))
                runValue("TransposeOffset", std::to_string(number));
        } else if (name == "--volume") {
            if (rangedValue(given, value, -LIVE_VOLUME_LIMIT, LIVE_VOLUME_LIMIT, "a volume offset", number,
                            error))
                runValue("VolumeOffset", std::to_string(number));
        } else if (name == "--midi-out") {
            if (value.empty())
                error = "--midi-out needs a port name (see --list-ports); --no-midi turns MIDI output off";
            // Remembered separately because --no-midi writes the same setting, which would hide
            // from finish that both options were given.
            midiOutGiven = true;
            runValue("MIDIOutDevName", value);
        } else if (name == "--preview") {
            if (value != "mixed" && value != "apart")
                error = "--preview needs mixed (piano and band on both channels) or apart (the piano in "
                        "place of the tape signal)";
            runValue("SynthPreview", value);
        } else if (name == "--piano-channels") {
            // The mask is needed just to check the text; the setting stores the channels as typed.
            uint16_t mask = 0;
            if (!parsePianoChannels(value, mask))
                error =
                    "--piano-channels takes MIDI channels 1 to 16 such as 1,3-4,10, not \"" + value + "\"";
            runValue(PIANO_CHANNELS_SETTING, value);
        } else if (name == "--no-midi") {
            noMidi = true;
            runValue("MIDIOutDevName", "");
        } else if (name == "--midi-in") {
            if (value.empty())
                error = "--midi-in needs a port name (see --list-ports)";
            // Choosing an input port also switches MIDI input on, since the port name and the
            // enabling are separate settings.
            runValue("MIDIInDevName", value);
            runValue("EnableMIDIIn", "1");
        } else if (name == "--gap") {
            // The user gives the whole pause and the setting gets what is left after the added
            // seconds: --gap 5 stores 3, and the minimum of 2 stores 0.
            if (rangedValue(given, value, GAP_ADDED_SECONDS, GAP_MOST_SECONDS, "seconds", number, error))
                runValue("SongDelaySeconds", std::to_string(number - GAP_ADDED_SECONDS));
        } else if (name == "--half-speed") {
            runValue("HalfSpeed", "1");
        } else if (name == "--interface") {
            runValue("UseHW", "1");
        } else if (name == "--format") {
            // Kept as text until finish, because the accepted words depend on --info, which may
            // come later on the command line.
            format = value;
        } else if (name == "--rate") {
            if (!parseInteger(value, number) || (number != 44100 && number != 48000 && number != 96000))
                error = "--rate takes 44100, 48000 or 96000, not \"" + value + "\"";
            // finish treats a rate of 0 as not given, which none of the accepted rates can be
            // confused with.
            options.sampleRate = static_cast<int>(number);
        } else if (name == "--cd") {
            options.cd = true;
        } else if (name == "--start" || name == "--end") {
            // parseTime answers -1 for text it cannot read. finish likewise takes a negative start
            // or end as not given.
            long ms = parseTime(value);
            if (ms < 0)
                error = name + " takes a time such as 75, 1:15 or 0:01:15.5, not \"" + value + "\"";
            (name == "--start" ? options.startMs : options.endMs) = ms;
        } else if (name == "--gui") {
            options.gui = true;
        } else if (name == "--open") {
            if (value.empty())
                error = "--open needs a window name, such as \"Pianocorder Control\"";
            options.openWindows.push_back(value);
        } else if (name == "--snapshot") {
            if (value.empty())
                error = "--snapshot needs a folder";
            options.snapshotFolder = value;
        } else if (name == "--snapshot-at") {
            readSnapshotTimes(value);
        } else if (name == "--quit-after-song") {
            options.quitAfterSong = true;
        } else if (name == "--preferences") {
            options.preferences = true;
        }
    }

    // "T1,T2,...": song times in seconds, each 0 or more.
    void readSnapshotTimes(const std::string &value) {
        // Times are appended, so a second --snapshot-at adds to the first. "1,2.5,10" adds three
        // times, while "1," is refused because the item after the comma is empty.
        size_t start = 0;
        do {
            size_t end = value.find(',', start);
            std::string item =
                value.substr(start, end == std::string::npos ? std::string::npos : end - start);
            char *rest = nullptr;
            double seconds = std::strtod(item.c_str(), &rest);
            // Testing *rest refuses trailing text such as "5s". The comparison is written as
            // !(seconds >= 0) so that it also catches NaN, which strtod can return, and the upper
            // bound keeps out infinity.
            if (item.empty() || rest == nullptr || *rest != 0 || !(seconds >= 0) || seconds > 1e7) {
                parsed.error =
                    "--snapshot-at takes song times in seconds such as 1,2.5,10, not \"" + value + "\"";
                return;
            }
            options.snapshotAt.push_back(seconds);
            // After the last item end is npos, which ends the loop; otherwise reading goes on just
            // past the comma.
            start = end == std::string::npos ? end : end + 1;
        } while (start != std::string::npos);
    }

    // The checks that need the whole command line.
    void finish() {
        // An error from an earlier option is kept and nothing more is checked. The chain below
        // reports the first conflict it meets, so its order decides which message the user sees;
        // --format is read last in it, after the command is known to be usable.
        std::string &error = parsed.error;
        if (!error.empty())
            return;
        bool playing = options.command == Command::play;
        if (options.command == Command::info && options.inputs.empty())
            error = "--info needs files or folders to describe";
        else if (isFileCommand(options.command) && options.inputs.empty())
            error = "--copy-to, --move-to and --delete need the files to work on";
        else if ((options.command == Command::listSettings || options.command == Command::listPorts) &&
                 !options.inputs.empty())
            error = std::string(options.command == Command::listSettings ? "--settings" : "--list-ports") +
                    " takes no files";
        else if (options.yes && !isFileCommand(options.command))
            error = "--yes answers the questions of --copy-to, --move-to and --delete";
        else if (options.quiet && options.verbose)
            error = "-q and -v cannot be combined";
        else if (noMidi && midiOutGiven)
            error = "--midi-out and --no-midi cannot be combined";
        else if (!format.empty())
            readFormat();
        // The chain or readFormat may have set an error, which the --cd checks would otherwise
        // overwrite.
        if (!error.empty())
            return;
        if (options.cd) {
            // A CD fixes the rate, so a different --rate is refused rather than silently replaced.
            if (options.sampleRate != 0 && options.sampleRate != 44100)
                error = "--cd writes 44100 Hz audio; leave out --rate or give --rate 44100";
            else if (!playing || options.output.size() < 5 ||
                     strcasecmp(options.output.c_str() + options.output.size() - 4, ".wav") != 0)
                error = "--cd needs -o FILE.wav (the CUE sheet is written beside it)";
            // Set even without --rate, so the last step of finish passes the CD rate on as a run
            // setting.
            options.sampleRate = 44100;
        }
        if (error.empty() && (options.startMs >= 0 || options.endMs >= 0)) {
            // "One song" here means exactly one input on the command line.
            if (options.inputs.size() != 1 || !playing)
                error = "--start and --end take one song";
            else if (options.endMs >= 0 && options.endMs <= options.startMs)
                error = "--end must come after --start";
        }
        // These options make sense with a window alone, so any of them without --gui is refused.
        // The checks after that also require the snapshot folder and the snapshot times to be
        // given together, and --gui to be used for playing.
        bool windowOptions = !options.openWindows.empty() || !options.snapshotFolder.empty() ||
                             !options.snapshotAt.empty() || options.quitAfterSong || options.preferences;
        if (error.empty() && windowOptions && !options.gui)
            error = "--open, --preferences, --snapshot, --snapshot-at and --quit-after-song need --gui";
        else if (error.empty() && options.snapshotFolder.empty() != options.snapshotAt.empty())
            error = "--snapshot and --snapshot-at go together";
        else if (error.empty() && options.gui && !playing)
            error =
                "--gui plays songs; it cannot be combined with --help, --settings, --info or --list-ports";
        // Done last, when --cd has settled the rate and no check has failed. With a rate of 0 the
        // setting is left out of runSettings altogether.
        if (error.empty() && options.sampleRate != 0)
            runValue(OUTPUT_SAMPLE_RATE_SETTING, std::to_string(options.sampleRate));
    }

  private:
    // Giving the same command twice is accepted; a second, different one is an error and leaves
    // the first in place. explicitCommand is needed because the first command option also differs
    // from the initial command, which must not count as a conflict.
    void setCommand(Command command) {
        if (explicitCommand && options.command != command) {
            parsed.error =
                "--help, --version, --settings, --list-ports, --info, --copy-to, --move-to and --delete "
                "cannot be combined";
            return;
        }
        options.command = command;
        explicitCommand = true;
    }

    // Keeps one entry per setting, the last value winning: --midi-out A --midi-out B leaves just
    // B. This is also how --no-midi replaces a port name instead of adding a second entry.
    void runValue(const std::string &setting, const std::string &value) {
        for (auto &entry : options.runSettings)
            if (entry.first == setting) {
                entry.second = value;
                return;
            }
        options.runSettings.emplace_back(setting, value);
    }

    // The same option names the report layout with --info and the audio file type otherwise. For
    // audio it needs an output folder, where there is no file name whose ending could tell the
    // type.
    void readFormat() {
        if (options.command == Command::info) {
            if (format == "text")
                options.infoFormat = InfoFormat::text;
            else if (format == "json")
                options.infoFormat = InfoFormat::json;
            else if (format == "tsv")
                options.infoFormat = InfoFormat::tsv;
            else
                parsed.error = "--format with --info takes text, json or tsv, not \"" + format + "\"";
        } else if (format == "wav" || format == "flac") {
            if (!isOutputFolder(options.output))
                parsed.error = "--format wav|flac is for an output folder (-o DIR/); a file's name ends in "
                               ".wav or .flac";
            options.flac = format == "flac";
        } else {
            parsed.error =
                "--format takes wav or flac (or text, json, tsv with --info), not \"" + format + "\"";
        }
    }

    // options refers to the options inside parsed, so both members write to the one result.
    ParseResult &parsed;
    Options &options;
    bool explicitCommand = false;
    bool noMidi = false;
    bool midiOutGiven = false;
    std::string format;
};

} // namespace

// Reads [[h:]m:]s with an optional fraction and returns milliseconds, or -1 for anything else.
// Fields are taken from the left, the total being multiplied by 60 before the next is added:
// 1:15.5 gives 1, then 75, then 75 * 1000 + 500 = 75500.
long parseTime(const std::string &text) {
    long total = 0;
    size_t position = 0;
    int fields = 0;
    while (true) {
        size_t end = text.find(':', position);
        std::string field =
            text.substr(position, end == std::string::npos ? std::string::npos : end - position);
        bool last = end == std::string::npos;
        long whole = 0;
        double fraction = 0;
        // A fraction is looked for in the last field alone; a dot in an earlier field fails the
        // digits check below.
        if (last) {
            size_t dot = field.find('.');
            if (dot != std::string::npos) {
                std::string digits = field.substr(dot + 1);
                // One to three digits, so a fraction cannot be finer than a millisecond.
                if (digits.empty() || digits.size() > 3 ||
                    digits.find_first_not_of("0123456789") != std::string::npos)
                    return -1;
                fraction = std::stod("0." + digits);
                field = field.substr(0, dot);
            }
        }
        // Nine digits at most keep stol from overflowing, and the digits check keeps it from
        // throwing. The check also refuses signs, spaces, and the empty fields of "1::05" or ".5".
        if (field.empty() || field.size() > 9 || field.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        // The first field may be 60 or more, so 90:00 is an hour and a half. Later fields need
        // exactly two digits, so 1:5 is refused.
        whole = std::stol(field);
        // Minutes and seconds after a colon stay below 60.
        if (fields > 0 && (whole >= 60 || field.size() != 2))
            return -1;
        total = total * 60 + whole;
        fields++;
        if (last) {
            // The count includes the field just read, so 1:00:00:00 has four and is refused.
            if (fields > 3)
                return -1;
            // The added half rounds to the nearest millisecond; a decimal fraction times 1000 can
            // land just below the whole number meant, and the cast would cut it down by one.
            return total * 1000 + static_cast<long>(fraction * 1000 + 0.5);
        }
        position = end + 1;
    }
}

// The commands for which finish requires inputs and permits --yes.
bool isFileCommand(Command command) {
    return command == Command::copyTo || command == Command::moveTo || command == Command::deleteFiles;
}

// The trailing slash alone decides; the disk is not consulted. "out/" counts as a folder, "out"
// does not, and neither does a single "/".
bool isOutputFolder(const std::string &output) {
    return output.size() > 1 && output.back() == '/';
}

// Moves a subcommand word that follows options to the front: -q convert a.mid becomes convert -q
// a.mid. Option values are stepped over with the same table parseOptions uses, so in "-o convert"
// the word is a file name and stays put. No errors are reported here; a wrong option is left for
// parseOptions.
void putSubcommandFirst(std::vector<std::string> &arguments) {
    static const char *const SUBCOMMANDS[] = {"convert", "decode"};
    size_t i = 0;
    // Past the leading options and their values, to the first word.
    while (i < arguments.size()) {
        const std::string &argument = arguments[i];
        // "--", a lone "-" and an empty argument end the search like any plain word; as none of
        // them is a subcommand, the list is then left alone.
        if (argument == "--" || argument.size() < 2 || argument[0] != '-')
            break;
        if (argument[1] == '-') {
            // Without an equals sign find gives npos, and substr takes the whole argument. An
            // unknown option is assumed to take no value.
            const OptionSpec *spec = findLong(argument.substr(0, argument.find('=')));
            bool valueFollows =
                spec != nullptr && spec->takes == Takes::value && argument.find('=') == std::string::npos;
            i += valueFollows ? 2 : 1;
            continue;
        }
        bool valueFollows = false;
        // The first letter that takes a value ends the cluster. In -qo it is the last letter, so
        // the next argument is its value; in -onull the rest of the argument is the value and
        // nothing follows.
        for (size_t k = 1; k < argument.size(); k++) {
            const OptionSpec *spec = findShort(argument[k]);
            if (spec != nullptr && spec->takes == Takes::value) {
                valueFollows = k + 1 == argument.size();
                break;
            }
        }
        i += valueFollows ? 2 : 1;
    }
    // With i at 0 the first argument is already the word. i can pass the end by one when the last
    // option lacks its value, hence >= rather than ==.
    if (i == 0 || i >= arguments.size())
        return;
    for (const char *word : SUBCOMMANDS)
        if (arguments[i] == word) {
            // Rotating this range moves the word to the front while the options before it keep
            // their order and values.
            std::rotate(arguments.begin(), arguments.begin() + static_cast<long>(i),
                        arguments.begin() + static_cast<long>(i) + 1);
            return;
        }
}

// Options and inputs may be mixed in any order. Reading stops at the first error, which the caller
// finds in the result's error text; the options gathered so far are returned with it and may be
// incomplete.
ParseResult parseOptions(const std::vector<std::string> &arguments) {
    ParseResult parsed;
    Options &options = parsed.options;
    Parser parser(parsed);
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size() && parsed.error.empty(); i++) {
        const std::string &argument = arguments[i];
        // An empty argument and a lone "-" are inputs too. After "--" everything is, which allows
        // file names that start with a dash.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument[1] == '-') {
            // --name, --name=VALUE or --name VALUE
            size_t equals = argument.find('=');
            std::string name = argument.substr(0, equals);
            const OptionSpec *spec = findLong(name);
            if (spec == nullptr) {
                parsed.error = "unknown option " + name + " (see --help)";
                break;
            }
            std::string value;
            if (spec->takes == Takes::value) {
                // The next argument is taken as the value whatever it looks like, so --transpose
                // -3 works. Advancing i keeps it from being read again as an option. "--name="
                // passes an empty value, and the option's own branch decides whether that is
                // acceptable.
                if (equals != std::string::npos)
                    value = argument.substr(equals + 1);
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else {
                    parsed.error = "option " + name + " needs a value";
                    break;
                }
            } else if (equals != std::string::npos) {
                // Refused rather than ignored, so --quiet=0 is not mistaken for --quiet.
                parsed.error = "option " + name + " takes no value";
                break;
            }
            parser.apply(*spec, name, value);
            continue;
        }
        // Short options, combined (-qv) and with an attached value (-onull).
        for (size_t k = 1; k < argument.size() && parsed.error.empty(); k++) {
            // Messages name the letter the user typed, not the whole cluster or the long form.
            std::string given = std::string("-") + argument[k];
            const OptionSpec *spec = findShort(argument[k]);
            if (spec == nullptr) {
                parsed.error = "unknown option " + given + " (see --help)";
                break;
            }
            if (spec->takes == Takes::nothing) {
                parser.apply(*spec, given, "");
                continue;
            }
            // Everything after the letter is the value, so -qofile sets quiet and then output to
            // "file". An equals sign is not special here: -o=x gives "=x". The break below is
            // needed because the remaining letters belong to the value.
            std::string value;
            if (k + 1 < argument.size())
                value = argument.substr(k + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else {
                parsed.error = "option " + given + " needs a value";
                break;
            }
            parser.apply(*spec, given, value);
            break;
        }
    }
    // Also called after an error, where it returns at once and leaves the message as it is.
    parser.finish();
    return parsed;
}

} // namespace host
