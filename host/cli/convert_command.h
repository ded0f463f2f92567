// "studio convert IN -o OUT": a song converted by the player component's song tools service (MIDI
// or ESEQ to a Pianocorder song, a Pianocorder song to MIDI). Also the reach of that service, which
// the decode command shares.
#pragma once

#include "host/api/service_registry.h"
#include "host/cli/console.h"
#include "host/cli/taken_service.h"
#include "runtime/song_tool_codes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct ConvertRequest {
    std::string input;
    std::string output;
    int tempoPercent = 100;
    int transpose = 0;
    uint16_t pianoChannels = 0; // --piano-channels, as a mask (runtime/piano_channels.h)
    bool help = false;
};

// When the first argument is "convert": takes the command's own arguments out of arguments (the
// general options such as --profile and -q stay for the main parser) and answers true; error is set
// when they are wrong. Answers false, leaving arguments alone, for any other command line.
bool takeConvertCommand(std::vector<std::string> &arguments, ConvertRequest &request, std::string &error);

std::string convertUsageText();

// Runs the request through the song tools service; answers the exit status.
int runConvertCommand(ServiceRegistry &services, Console &console, const ConvertRequest &request);

// The song tools service of a loaded component, taken for one call and given back afterwards.
class SongTools {
  public:
    explicit SongTools(ServiceRegistry &services) : taken(services, SONG_TOOLS_SERVICE_TYPE) {}

    Dispatchable *service() const { return taken.get(); }
    // The service's summary of its last call, or why it failed.
    std::string resultText() const;

  private:
    TakenService taken;
};

// The steps both commands share: the usage text on --help; else the service found, call made with
// it (answering a SongToolsResult), and its summary or error shown. Answers the exit status.
int runSongTool(ServiceRegistry &services, Console &console, bool help, const std::string &usage,
                const std::function<int32_t(Dispatchable *service)> &call);

// The shape both commands share: WORD INPUT -o OUTPUT, options of their own, and the general
// options (-q, -v, --profile, --set), which are left in arguments for the main parser.
struct ToolArguments {
    std::string input;
    std::string output;
    bool help = false;
    std::vector<std::pair<std::string, std::string>> values; // own options with a value, in order
    std::vector<std::string> flags;                          // own options without one
};

// False, leaving arguments alone, when the first argument is not word.
bool takeToolCommand(std::vector<std::string> &arguments, const std::string &word,
                     const std::vector<std::string> &valueOptions,
                     const std::vector<std::string> &flagOptions, ToolArguments &parsed, std::string &error);

// A --piano-channels list as a channel mask, or error.
bool parsePianoChannelsOption(const std::string &text, uint16_t &mask, std::string &error);

// A whole decimal number within minimum..maximum, or error.
bool parseWholeNumber(const std::string &text, const std::string &option, int minimum, int maximum,
                      int &value, std::string &error);

} // namespace host
