// The windowed mode with the host's parts: the playlist starts with the command line's songs.
#include "host/commands/commands.h"
#include "host/commands/song_description.h"
#include "host/kernel/instance_socket.h"
#include "host/kernel/windowed_module.h"

namespace host {

namespace {

int playWindowed(CommandRun &run) {
    Host &host = run.host;
    const Options &options = run.options;
    writeSettingsAsChanged(host);
    auto value = [&host](const char *name) { return settingValue(host, name); };
    WindowedParts parts{
        host.services,
        *host.api,
        *host.core,
        host.playlist,
        host.fileTypes,
        host.settings,
        host.console,
        [&host](const std::string &path) {
            // The song is read anew for each path, without kept converters. A song that cannot be
            // read still gives a row, with the reason in problem, so the caller gets no separate
            // failure signal.
            SongDescription song = describeSong(host, path);
            return SongRow{song.title, song.composer, song.format, song.lengthMs, song.problem};
        },
        value,
        &run.checker};
    WindowedOptions windowed;
    windowed.inputs = options.inputs;
    // An output named on the command line wins over the configured "Output" value. After this line
    // the string no longer tells which of the two it was, so outputGiven below carries that.
    windowed.output =
        options.output.empty() ? host.hostItem(HOST_OUTPUT_CFGITEM_GUID)->value("Output") : options.output;
    windowed.outputGiven = !options.output.empty();
    windowed.open = options.openWindows;
    windowed.snapshotFolder = options.snapshotFolder;
    windowed.snapshotAt = options.snapshotAt;
    windowed.quitAfterSong = options.quitAfterSong;
    windowed.startMs = options.startMs;
    windowed.endMs = options.endMs;
    windowed.socketPath = instanceSocketPath(run.profile);
    windowed.mayHandOver = handsOverToWindow(options);
    windowed.preferences = options.preferences;
    return runWindowedModule(parts, windowed);
}

} // namespace

// The first function decides from run.windowed whether this command takes the run, the second
// carries it out and returns the module's result.
const CommandHandler WINDOWED_COMMAND{[](const CommandRun &run) { return run.windowed; }, playWindowed};

} // namespace host
