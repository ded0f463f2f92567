// Song identification.
#include "klavex/playback/songinfo/song_info.h"

#include <cstdint>
#include <memory>
#include <string>

#include "klavex/playback/songinfo/boundary_text.h"
#include "klavex/playback/songinfo/companion_text.h"
#include "klavex/playback/songinfo/song_summary.h"
#include "klavex/playback/songinfo/title_rules.h"
#include "klavex/settings/settings.h"
#include "runtime/dispatchcall.h"
#include "runtime/piano_channels.h"

namespace {

// Converting a double beyond the int32_t range is undefined, so lengths from INT32_MAX upwards are
// capped before the cast. Fractions of a millisecond are cut off.
void setLength(Dispatchable *trackInfo, double lengthMs) {
    int32_t length = lengthMs >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(lengthMs);
    dispatchSend(trackInfo, TrackInfoCode::setLength, length);
}

void setNamedText(Dispatchable *trackInfo, const char *name, const std::string &text) {
    // Held in a local so that the pointer from c_str() stays valid during the dispatch.
    std::string utf8 = windows1252ToUtf8(text);
    dispatchSend(trackInfo, TrackInfoCode::setTextField, name, utf8.c_str(), int32_t{256}, int32_t{0},
                 int32_t{0});
}

void declareTempoPercent(Dispatchable *trackInfo) {
    dispatchSend(trackInfo, TrackInfoCode::declareNumber, "TempoPercent", int32_t{100}, int32_t{0},
                 int32_t{0}, int32_t{0});
}

// The name after the last folder separator.
std::string fileNameOf(const std::string &path) {
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The length is set before the companion text is looked for, because a missing text ends the
// function early; moved below that return, the length would be lost for such songs.
int frameSongInfos(Dispatchable *trackInfo, const std::string &playstring, uint32_t frameCount,
                   uint16_t dataRate) {
    // A declared rate of 0 gives no length.
    if (dataRate != 0) {
        // The rate counts 1/128 frames per second: 3840 means 30 frames per second, so 900 frames
        // give 30000 + 1 ms before the playing-time factor.
        double framesPerSecond = dataRate / 128.0;
        setLength(trackInfo, (frameCount * 1000.0 / framesPerSecond + 1.0) * playingTimeFactor());
    }

    CompanionLocation location;
    std::string line;
    if (!companionLocationOf(playstring, location) || !readCompanionLine(location.path, location.line, line))
        return 0;
    // Repair has to come before the split and the sending: it leaves accented letters as single
    // Windows-1252 bytes, which the conversion to UTF-8 further down expects.
    line = repairCompanionLine(line);
    // Searched in the file name alone, so a folder with "j1-" in its name does not change how
    // titles are cut.
    bool j1Song = fileNameOf(playstring).find("j1-") != std::string::npos;
    CompanionFields fields = splitCompanionLine(line, j1Song);

    // An empty line sends no title, but a line that merely starts with '|' sends an empty one.
    if (!line.empty()) {
        std::string title = windows1252ToUtf8(fields.title);
        dispatchSend(trackInfo, TrackInfoCode::setTitle, title.c_str());
    }
    // The flags, not the texts, decide: a field that is present but empty is still sent.
    if (fields.hasPianist)
        setNamedText(trackInfo, "pianist", fields.pianist);
    if (fields.hasComposer)
        setNamedText(trackInfo, "composer", fields.composer);
    if (fields.hasSourceRoll)
        setNamedText(trackInfo, "source roll", fields.sourceRoll);
    dispatchSend(trackInfo, TrackInfoCode::setFormat, "Pianocorder file");
    declareTempoPercent(trackInfo);
    return 1;
}

int eventSongInfos(Dispatchable *trackInfo, const std::string &playstring, const SongSummary &song) {
    if (song.hasTitle) {
        std::string title = cleanSongTitle(song.title.c_str());
        // When the file name wins, no title is sent at all; the remaining information is given
        // either way.
        if (songTitleBeatsFileName(title, playstring)) {
            std::string utf8 = songTextToUtf8(title);
            dispatchSend(trackInfo, TrackInfoCode::setTitle, utf8.c_str());
        }
    }
    // Widened to double before the 1 is added, so the largest 32-bit duration does not wrap to 0.
    setLength(trackInfo, (static_cast<double>(song.durationMs) + 1.0) * playingTimeFactor());
    dispatchSend(trackInfo, TrackInfoCode::setFormat, song.typeName.c_str());
    const std::string pianoChannels = pianoChannelsText(song.pianoChannels);
    setNamedText(trackInfo, "piano channels", pianoChannels.empty() ? "none" : pianoChannels);
    declareTempoPercent(trackInfo);
    return 1;
}

} // namespace

int getInfos(Dispatchable *trackInfo) {
    if (trackInfo == nullptr)
        return 0;
    const char *given = dispatchCall<const char *>(trackInfo, TrackInfoCode::getPlaystring, "");
    // Copied at once, so the later dispatches to trackInfo do not depend on the pointer it
    // returned.
    std::string playstring = given != nullptr ? given : "";

    std::optional<SongSummary> song = summarizeSong(playstring.c_str());
    if (!song)
        return 0;
    if (song->frames)
        return frameSongInfos(trackInfo, playstring, song->frameCount, song->dataRate);
    return eventSongInfos(trackInfo, playstring, *song);
}
