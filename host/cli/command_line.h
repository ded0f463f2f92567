// The kernel's command line: splitting the launcher's joined text and reading the options.
#pragma once

#include "host/cli/usage_text.h"

#include <string>
#include <utility>
#include <vector>

namespace host {

// Splits the text the launcher joined: blanks separate arguments; a double-quoted part belongs to
// one argument, and inside it \" stands for a quote.
std::vector<std::string> splitCommandLine(const std::string &text);

enum class Command { play, help, version, listSettings, info, listPorts, copyTo, moveTo, deleteFiles };

enum class InfoFormat { text, json, tsv };

using NamedValues = std::vector<std::pair<std::string, std::string>>;

struct Options {
    Command command = Command::play;
    std::vector<std::string> inputs; // files and folders to play or describe
    std::string output;      // -o: "audio", "null", a .wav or .flac file, a folder ending in '/', or "-"
    NamedValues settings;    // --set NAME=VALUE, in order: kept in the profile
    NamedValues runSettings; // --tempo, --midi-out ...: setting values for this run only
    std::string profile;     // --profile DIR
    std::string destination; // --copy-to DIR, --move-to DIR
    InfoFormat infoFormat = InfoFormat::text;
    bool flac = false;  // --format flac: the files written into an output folder
    int sampleRate = 0; // --rate; 0 leaves the converter's own rate
    bool cd = false;    // --cd: one 44.1 kHz file for the playlist and its CUE sheet
    long startMs = -1;  // --start: where the song's audio begins
    long endMs = -1;    // --end: where it ends
    bool realtime = false;
    // The windowed mode: --gui, the component windows to open by name (--open), where and at
    // which song times (seconds) the open windows are written as pictures (--snapshot,
    // --snapshot-at), and --quit-after-song.
    bool gui = false;
    std::vector<std::string> openWindows;
    std::string snapshotFolder;
    std::vector<double> snapshotAt;
    bool quitAfterSong = false;
    bool preferences = false; // --preferences: the preferences window opens at start
    bool quiet = false;
    bool verbose = false;
    bool yes = false; // --yes: the file commands' questions are answered yes
};

// The setting names that the one-run options change.
inline constexpr const char *OUTPUT_SAMPLE_RATE_SETTING = "OutputSampleRate";

struct ParseResult {
    Options options;
    std::string error; // empty when the command line is valid
};

// Options before a subcommand are its own: "-q convert IN -o OUT" becomes "convert -q IN -o OUT".
// Any other command line is left as it is.
void putSubcommandFirst(std::vector<std::string> &arguments);

ParseResult parseOptions(const std::vector<std::string> &arguments);

// "SS", "M:SS" or "H:MM:SS", each with optional ".fraction"; -1 when the text is none of these.
long parseTime(const std::string &text);

// --copy-to, --move-to and --delete.
bool isFileCommand(Command command);

// True when the output names a folder to write one file per song into.
bool isOutputFolder(const std::string &output);

} // namespace host
