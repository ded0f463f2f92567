// --info: the song information of files and folders, as text, JSON or TSV.
#include "host/cli/info_listing.h"
#include "host/cli/terminal_text.h"
#include "host/commands/commands.h"
#include "host/commands/exit_status.h"
#include "host/commands/song_description.h"
#include "host/playback/playlist_builder.h"
#include "host/playback/track_info.h"

namespace host {

namespace {

int showInfo(CommandRun &run) {
    Host &host = run.host;
    BuiltPlaylist built = buildPlaylist(run.options.inputs, host.fileTypes);
    int exitCode = EXIT_OK;
    for (const std::string &problem : built.problems) {
        host.console.error(terminalSafe(problem));
        exitCode = EXIT_FAILED;
    }
    std::vector<SongDescription> songs;
    PlaybackCore::InfoConverters converters;
    for (const std::string &entry : built.entries) {
        SongDescription song = describeSong(host, localPath(entry), &converters);
        if (song.problem.empty()) {
            songs.push_back(song);
        } else {
            host.console.error("cannot describe " + terminalSafe(song.path) + ": " + song.problem);
            exitCode = EXIT_FAILED;
        }
    }
    // JSON and TSV stay whole for the program that reads them: [] or the header alone.
    if (!songs.empty() || run.options.infoFormat != InfoFormat::text)
        host.console.print(infoListing(songs, run.options.infoFormat));
    return exitCode;
}

} // namespace

const CommandHandler INFO_COMMAND{[](const CommandRun &run) { return run.options.command == Command::info; },
                                  showInfo};

} // namespace host
