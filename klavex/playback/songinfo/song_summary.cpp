#include "klavex/playback/songinfo/song_summary.h"

#include "klavex/playback/readers/pianocorder_file.h"
#include "klavex/playback/readers/reader_factory.h"
#include "klavex/settings/settings.h"

#include <memory>
#include <sys/stat.h>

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

std::optional<SongSummary> readSummary(const char *path, bool handleMidiFiles) {
    if (PianocorderFile *file = loadPianocorderFile(path)) {
        SongSummary summary;
        summary.frames = true;
        summary.frameCount = file->frameCount;
        summary.dataRate = file->dataRate;
        releasePianocorderFile(file);
        return summary;
    }
    std::unique_ptr<SongReader> reader(openSongReader(path, handleMidiFiles));
    if (!reader)
        return std::nullopt;
    SongSummary summary;
    if (const char *title = reader->title()) {
        summary.hasTitle = true;
        summary.title = title;
    }
    summary.durationMs = reader->durationMs();
    summary.typeName = reader->typeName() != nullptr ? reader->typeName() : "";
    return summary;
}

// The summary the last accept test of this thread read, until the information of that song takes
// it.
struct KeptSummary {
    std::string path;
    FileIdentity identity;
    bool handleMidiFiles = false;
    std::optional<SongSummary> summary;
};

thread_local KeptSummary kept;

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
    kept = KeptSummary{};
    std::optional<SongSummary> summary = readSummary(path, handleMidiFiles);
    bool accepted = summary.has_value();
    if (identify(path, kept.identity)) {
        kept.path = path;
        kept.handleMidiFiles = handleMidiFiles;
        kept.summary = std::move(summary);
    }
    return accepted;
}

std::optional<SongSummary> summarizeSong(const char *path) {
    if (path == nullptr)
        return std::nullopt;
    bool handleMidiFiles = HandleMIDIFiles.getValueAsBool();
    FileIdentity identity;
    if (!kept.path.empty() && kept.path == path && kept.handleMidiFiles == handleMidiFiles &&
        identify(path, identity) && identity == kept.identity) {
        std::optional<SongSummary> summary = std::move(kept.summary);
        kept = KeptSummary{};
        return summary;
    }
    return readSummary(path, handleMidiFiles);
}
