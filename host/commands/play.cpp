// Songs played: to the sound card or a MIDI port in real time, or rendered into sound files.
#include "host/cli/progress_bar.h"
#include "host/cli/terminal_text.h"
#include "host/commands/commands.h"
#include "host/commands/exit_status.h"
#include "host/commands/play_keys.h"
#include "host/commands/song_description.h"
#include "host/kernel/instance_socket.h"
#include "host/kernel/interrupt.h"
#include "host/playback/audio_sink.h"
#include "host/playback/batch_render.h"
#include "host/playback/playlist_builder.h"
#include "host/playback/track_info.h"
#include "platform/midi/builtin_synth.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace host {

// A plain "studio SONGS" hands them to an open window; any choice of output or of this run's
// settings makes the run its own.
bool handsOverToWindow(const Options &options) {
    return options.output.empty() && options.runSettings.empty() && !options.cd && options.startMs < 0 &&
           options.endMs < 0;
}

namespace {

// Outputs that are files: the sound is written as fast as the machine allows.
bool isFileOutput(const std::string &output, const Options &options) {
    if (output == "-" || isOutputFolder(output) || options.cd)
        return true;
    std::string lower = output;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char *suffix) {
        std::string end = suffix;
        return lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".wav") || endsWith(".flac");
}

// A render runs faster than real time, so its MIDI would reach a live port as a burst: files get
// the built-in synthesizer, which sounds each message at its place in the file, unless this run
// names a port (--midi-out) or turns MIDI off.
void chooseRenderMidiOutput(Host &host) {
    RunOverrides &overrides = host.settings.runOverrides();
    std::optional<std::string> forThisRun = overrides.get(SettingsSection::settings, "MIDIOutDevName");
    std::string port = forThisRun ? *forThisRun : settingValue(host, "MIDIOutDevName");
    if (port.empty() || platform::namesBuiltInSynth(port.c_str()))
        return;
    if (forThisRun) {
        host.console.note("MIDI goes to " + terminalSafe(port) +
                          " faster than real time: a render does not wait for the music");
        return;
    }
    overrides.put(SettingsSection::settings, "MIDIOutDevName", platform::BUILT_IN_SYNTH_NAME);
    host.console.note("the render plays MIDI on the built-in synthesizer, not on " + terminalSafe(port) +
                      " (--midi-out PORT sends it to a port)");
}

int play(Host &host, const Options &options) {
    std::string output = options.output;
    if (output.empty())
        output = host.hostItem(HOST_OUTPUT_CFGITEM_GUID)->value("Output");
    bool toFile = isFileOutput(output, options);
    bool batch = isOutputFolder(output) || options.cd;
    if (toFile)
        chooseRenderMidiOutput(host);
    BuiltPlaylist built = buildPlaylist(options.inputs, host.fileTypes);
    if (options.realtime && toFile)
        host.console.note("--realtime is ignored: files are written as fast as the machine allows");
    if (toFile && host.settings.get(SettingsSection::settings, "UseHW").value_or("0") == "1")
        host.console.note("UseHW is on: the frames go to the Pianocorder interface, and " +
                          terminalSafe(output == "-" ? "standard output" : output) + " holds no tape signal");

    std::string error;
    std::unique_ptr<AudioSink> sink;
    BatchSink *batchSink = nullptr;
    if (isOutputFolder(output)) {
        std::error_code code;
        std::filesystem::create_directories(output, code);
        if (code) {
            host.console.error("cannot make the folder " + output + ": " + code.message());
            return EXIT_FAILED;
        }
        auto files = makeSongFilesSink(output, options.flac, static_cast<int>(built.entries.size()));
        batchSink = files.get();
        sink = std::move(files);
    } else if (options.cd) {
        std::string cuePath = output.substr(0, output.size() - 4) + ".cue";
        auto image = makeCdImageSink(output, cuePath);
        batchSink = image.get();
        sink = std::move(image);
    } else if (output == "-") {
        // A reader that stops early (head, a player that quits) ends the run as it ends any
        // filter: by SIGPIPE, status 141 and no message, even where the caller ignored the signal.
        std::signal(SIGPIPE, SIG_DFL);
        sink = makeStandardOutputSink();
    } else {
        sink = makeAudioSink(output, options.realtime, error);
    }
    if (sink == nullptr) {
        host.console.error(error);
        return EXIT_USAGE;
    }
    int exitCode = EXIT_OK;
    for (const std::string &problem : built.problems) {
        host.console.error(terminalSafe(problem));
        exitCode = EXIT_FAILED;
    }
    if (built.entries.empty())
        return EXIT_FAILED;
    if (options.startMs >= 0 || options.endMs >= 0)
        sink = makeTrimSink(std::move(sink), options.startMs, options.endMs,
                            [&host] { host.core->pressButton(CoreButton::stop); });
    for (const std::string &entry : built.entries)
        host.playlist.add(entry);
    bool progressShown = sink->showsProgress() && isatty(STDERR_FILENO) && !options.quiet;
    ProgressBar progress(host.console, progressShown);
    std::map<std::string, SongDescription> songs;
    if (batch) {
        // Songs in playlist order, each once: numbers and track starts follow the playlist.
        host.settings.runOverrides().put(SettingsSection::settings, "Shuffle", "0");
        host.settings.runOverrides().put(SettingsSection::settings, "Repeat", "0");
        long totalMs = 0;
        for (const std::string &entry : built.entries) {
            SongDescription song = describeSong(host, localPath(entry));
            totalMs += std::max(song.lengthMs, 0);
            songs[entry] = song;
        }
        progress.beginBatch(totalMs, static_cast<int>(built.entries.size()));
        progress.onSongStart([&](const std::string &) {
            const char *playing = dispatchCall<const char *>(host.core.get(), CoreCode::getCurrentPlaystring,
                                                             nullptr, int32_t{0});
            SongDescription &song = songs[playing != nullptr ? playing : ""];
            std::string stem =
                std::filesystem::path(localPath(playing != nullptr ? playing : "")).stem().string();
            batchSink->beginSong(SongStart{song.title.empty() ? stem : song.title, song.title,
                                           song.pianist.empty() ? song.composer : song.pianist});
        });
    }
    InterruptGuard interrupts;
    std::unique_ptr<LiveKeys> keys;
    if (!toFile && isatty(STDIN_FILENO) && isatty(STDERR_FILENO))
        keys = startLiveKeys(host, built.entries);
    PlaybackCore::Outcome outcome = host.core->play(*sink, progress);
    keys.reset();
    progress.endBatch();
    if (outcome.failed > 0 || outcome.cutShort > 0 || outcome.sinkFailed)
        exitCode = EXIT_FAILED;
    if (interrupted()) {
        host.console.note("Interrupted; playback was stopped.");
        // As the shell reports a program ended by the signal: 130 for SIGINT, 143 for SIGTERM.
        exitCode = EXIT_BY_SIGNAL + interruptSignal();
    }
    // Inputs that never reached the playlist (missing files, empty folders) count as not played.
    host.console.detail(
        "Played " + std::to_string(outcome.played) + " song(s), " +
        std::to_string(outcome.failed + static_cast<int>(built.problems.size())) + " could not be played" +
        (outcome.cutShort > 0 ? ", " + std::to_string(outcome.cutShort) + " cut short as damaged" : ""));
    return exitCode;
}

int playOrHandOver(CommandRun &run) {
    if (handsOverToWindow(run.options) &&
        handToRunningInstance(instanceSocketPath(run.profile), run.options.inputs)) {
        run.host.console.note("The songs went to the open studio window.");
        return EXIT_OK;
    }
    writeSettingsAsChanged(run.host);
    return play(run.host, run.options);
}

} // namespace

const CommandHandler PLAY_COMMAND{[](const CommandRun &run) { return !run.options.inputs.empty(); },
                                  playOrHandOver};

} // namespace host
