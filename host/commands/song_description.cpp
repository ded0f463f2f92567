/*
 * Collects what is known about one song file, first checking that it can be read and then asking
 * the core for its information. The outcome is in the problem field: callers take an empty one as
 * success, and otherwise the descriptive fields keep their initial values.
 */
#include "host/commands/song_description.h"

#include "host/cli/terminal_text.h"
#include "host/playback/song_file_check.h"
#include "host/playback/track_info.h"

namespace host {

SongDescription describeSong(Host &host, const std::string &path, PlaybackCore::InfoConverters *kept) {
    SongDescription song;
    song.path = path;
    TrackInfo info(path);
    bool answered = false;
    // Checked first, so an unreadable file gets its own reason instead of the general message
    // below, and the core is not asked about it.
    if (std::string reason = unreadableSongReason(path); !reason.empty())
        song.problem = reason;
    else if (!host.core->readInfo(path, info, answered, kept))
        song.problem = "no component plays this kind of file, or the file is damaged";
    else {
        song.title = info.title();
        song.composer = info.field("composer");
        song.pianist = info.field("pianist");
        song.sourceRoll = info.field("source roll");
        // A converter that names no format (a frame song without its companion line) leaves
        // the kind its file type gives.
        song.format = info.format().empty() ? host.fileTypes.formatOf(path) : info.format();
        // Callers that add up lengths count a negative one as zero.
        song.lengthMs = info.lengthMs();
        song.pianoChannels = info.field("piano channels");
        // Partial information is no problem: the song is still described, and only a detail
        // message tells of it.
        if (!answered)
            host.console.detail("the converter gave only part of the information of " + terminalSafe(path));
    }
    return song;
}

} // namespace host
