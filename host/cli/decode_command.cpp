/*
 * Takes the "decode" command line apart and runs the song tools decoder with a progress bar, using
 * the parsing and service steps shared with the convert command. The service receives a progress
 * object along with the request and reports percentages to it while it works. The answer to each
 * report says whether to go on, which is how an interrupt reaches the decoder.
 */
#include "host/cli/decode_command.h"

#include "host/cli/convert_command.h"
#include "host/cli/progress_bar.h"
#include "host/kernel/interrupt.h"
#include "runtime/dispatchcall.h"
#include "runtime/song_tool_codes.h"

namespace host {

namespace {

constexpr long PROGRESS_SCALE = 10; // percent to the progress bar's units

// Receives the decoder's progress and draws it; asks the decoder to stop once interrupted.
class DecodeProgress final : public Dispatchable {
  public:
    explicit DecodeProgress(ProgressBar &bar) : bar(bar) {}
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        if (message != SongToolsProgressCode::percent)
            return 0;
        // A report of 42 percent becomes 420 of the 1000 units that start was given as the total.
        // The answer is 1 to continue and 0 to stop.
        bar.update(dispatchArgument<int32_t>(arguments, argumentCount, 0) * PROGRESS_SCALE);
        dispatchResult(result, int32_t{interrupted() ? 0 : 1});
        return 1;
    }
    virtual ~DecodeProgress() = default;

  private:
    ProgressBar &bar;
};

} // namespace

bool takeDecodeCommand(std::vector<std::string> &arguments, DecodeRequest &request, std::string &error) {
    ToolArguments parsed;
    if (!takeToolCommand(arguments, "decode", {}, {"--half-speed"}, parsed, error))
        return false;
    request.recording = parsed.input;
    request.output = parsed.output;
    request.help = parsed.help;
    // "--half-speed" is the only flag passed to takeToolCommand, so a list that is not empty means
    // it was given.
    request.halfSpeed = !parsed.flags.empty();
    return true;
}

std::string decodeUsageText() {
    return "Usage: studio decode RECORDING -o SONG.pc|SONG.mid [--half-speed]\n"
           "Reads the Pianocorder frames of a recorded tape signal (WAV or FLAC) back into a song.\n"
           "Several songs on one recording, separated by silence or by a pause of blank frames, become\n"
           "numbered files (SONG-1.pc, SONG-2.pc ...). Frames that cannot be read become blank frames\n"
           "and are counted. The recording may come through a pipe (/dev/stdin); one that ends before\n"
           "its header says is decoded as far as it goes, with exit status 1.\n"
           "\n"
           "  --half-speed  the recording was made with the setting HalfSpeed on\n"
           "  -q, -v, --profile DIR, --set NAME=VALUE as for playing\n";
}

int runDecodeCommand(ServiceRegistry &services, Console &console, const DecodeRequest &request,
                     bool progressShown) {
    // The bar is declared before the progress object that refers to it, and both outlive the call
    // below.
    ProgressBar bar(console, progressShown && !request.help);
    DecodeProgress progress(bar);
    int32_t flags = request.halfSpeed ? SongToolsDecodeFlag::halfSpeed : 0;
    return runSongTool(services, console, request.help, decodeUsageText(), [&](Dispatchable *service) {
        // Started inside the callback, so no bar appears when the service is not found. It is
        // finished before returning, because runSongTool then writes the summary or error.
        bar.start(request.recording, 100 * PROGRESS_SCALE);
        auto result = dispatchCall<int32_t>(
            service, SongToolsCode::decode, static_cast<int32_t>(SongToolsResult::badRequest),
            request.recording.c_str(), request.output.c_str(), flags, static_cast<Dispatchable *>(&progress));
        bar.finish();
        return result;
    });
}

} // namespace host
