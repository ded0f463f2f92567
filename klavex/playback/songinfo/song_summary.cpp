#include "klavex/playback/songinfo/song_summary.h"

#include "klavex/playback/convertermidi/piano_part.h"
#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/pianocorder_file.h"
#include "klavex/playback/readers/reader_factory.h"
#include "klavex/settings/settings.h"

#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity &other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The piano's channels come from the programs the reader found at open when it has them, else
// from a walk through the song.
SongSummary eventSummary(SongReader &reader, const SoundingPrograms *sounding = nullptr) {
    SongSummary summary;
    if (const char *title = reader.title()) {
        summary.hasTitle = true;
        summary.title = title;
    }
    summary.durationMs = reader.durationMs();
    summary.typeName = reader.typeName() != nullptr ? reader.typeName() : "";
    const uint16_t forced = runPianoChannels();
    summary.pianoChannels =
        sounding != nullptr ? pianoPlayedChannels(*sounding, forced) : pianoPlayedChannels(reader, forced);
    return summary;
}

std::optional<SongSummary> frameSummary(const char *path) {
    PianocorderFile *file = loadPianocorderFile(path);
    if (file == nullptr)
        return std::nullopt;
    SongSummary summary;
    summary.frames = true;
    summary.frameCount = file->frameCount;
    summary.dataRate = file->dataRate;
    releasePianocorderFile(file);
    return summary;
}

bool namedAsMidiFile(const std::string &path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char &c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == "mid" || extension == "midi" || extension == "rmi";
}

// As isPlayableSongFile: a Pianocorder file, else a Standard MIDI file (when they are handled),
// else an ESEQ file. The formats exclude each other, so a file named as a MIDI file is tried as
// one first, which spares opening it once more as a Pianocorder file.
std::optional<SongSummary> readSummary(const char *path, bool handleMidiFiles) {
    if (handleMidiFiles && namedAsMidiFile(path)) {
        MidiFileReader midi;
        ReaderResult result = midi.open(path);
        if (result == READER_OK)
            return eventSummary(midi, midi.soundingPrograms());
        if (result != READER_WRONG_FORMAT)
            return std::nullopt;
        if (std::optional<SongSummary> frames = frameSummary(path))
            return frames;
        std::unique_ptr<SongReader> eseq(openSongReader(path, false));
        return eseq ? std::optional<SongSummary>(eventSummary(*eseq)) : std::nullopt;
    }
    if (std::optional<SongSummary> frames = frameSummary(path))
        return frames;
    std::unique_ptr<SongReader> reader(openSongReader(path, handleMidiFiles));
    return reader ? std::optional<SongSummary>(eventSummary(*reader)) : std::nullopt;
}

// The summary the last accept test read, with the thread that read it, until the information of
// that song in that thread takes it. One slot under a lock rather than a thread-local object: the
// component is a loaded library, and thread-local objects with destructors there are torn down
// in ways the thread checker cannot follow.
struct KeptSummary {
    std::thread::id reader;
    std::string path;
    FileIdentity identity;
    bool handleMidiFiles = false;
    std::optional<SongSummary> summary;
};

std::mutex keptLock;
KeptSummary kept;

bool identify(const char *path, FileIdentity &identity) {
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    identity = FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    return true;
}

} // namespace

bool acceptSong(const char *path) {
    if (path == nullptr)
        return false;
    bool handleMidiFiles = HandleMIDIFiles.getValueAsBool();
    std::optional<SongSummary> summary = readSummary(path, handleMidiFiles);
    bool accepted = summary.has_value();
    KeptSummary reading{std::this_thread::get_id(), path, {}, handleMidiFiles, std::move(summary)};
    if (!identify(path, reading.identity))
        reading = KeptSummary{};
    std::lock_guard<std::mutex> hold(keptLock);
    kept = std::move(reading);
    return accepted;
}

std::optional<SongSummary> summarizeSong(const char *path) {
    if (path == nullptr)
        return std::nullopt;
    bool handleMidiFiles = HandleMIDIFiles.getValueAsBool();
    FileIdentity identity;
    if (identify(path, identity)) {
        std::lock_guard<std::mutex> hold(keptLock);
        if (!kept.path.empty() && kept.reader == std::this_thread::get_id() && kept.path == path &&
            kept.handleMidiFiles == handleMidiFiles && identity == kept.identity) {
            std::optional<SongSummary> summary = std::move(kept.summary);
            kept = KeptSummary{};
            return summary;
        }
    }
    return readSummary(path, handleMidiFiles);
}
