// Tape and CD making: song files, the CD image and its CUE sheet, trimming, standard output.
#include "host/playback/batch_render.h"

#include "platform/wholefile/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace host {

// Bytes are compared unsigned because a signed char would put UTF-8 bytes of 0x80 and above below
// 0x20 and turn them into underscores.
std::string safeFileName(const std::string &name) {
    std::string out;
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        out += c == '/' || byte < 0x20 || byte == 0x7F ? '_' : c;
    }
    constexpr size_t LONGEST = 200;
    if (out.size() > LONGEST) {
        // out[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte
        // (10xxxxxx) the cut moves back, so a three-byte character at bytes 199 to 201 goes out
        // whole and 199 bytes remain.
        size_t cut = LONGEST;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            cut--;
        out.resize(cut);
    }
    // An empty name stays empty up to here, and "." and ".." mean folders, so these three get a
    // fixed name.
    if (out.empty() || out == "." || out == "..")
        out = "song";
    return out;
}

namespace {

// Holds one open sound file at a time: beginSong() closes the last one and opens the next, and
// write() feeds whichever is open. beginSong() has no return value, so a failure in closing is
// kept in pendingError and reported by the next write() or finish().
class SongFilesSink : public BatchSink {
  public:
    // The width comes from the song count so that names sort in playing order: 9 songs give 01 to
    // 09, 120 songs give 001 to 120.
    SongFilesSink(std::string folder, bool flac, int songCount)
        : folder(std::move(folder)), flac(flac),
          digits(std::max<int>(2, static_cast<int>(std::to_string(songCount).size()))) {}

    void beginSong(const SongStart &song) override {
        // The old file must be finished before current is replaced below, as its error text goes
        // away with it.
        if (current != nullptr && !current->finish())
            pendingError = current->error();
        number++;
        std::string numberText = std::to_string(number);
        // Pads on the left up to digits characters, so 7 becomes "07". The max keeps the count
        // from going negative, and so huge as a size_t, when the number is longer than digits.
        numberText.insert(
            0, static_cast<size_t>(std::max<int>(0, digits - static_cast<int>(numberText.size()))), '0');
        std::string path = folder;
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += numberText + " - " + safeFileName(song.name) + (flac ? ".flac" : ".wav");
        current = makeSoundFileSink(path, flac);
    }

    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        // Nothing clears pendingError, so once a file failed to close every later write is refused
        // too.
        if (!pendingError.empty()) {
            errorText = pendingError;
            return false;
        }
        // Audio that comes before any beginSong() still gets a numbered file, named "song".
        if (current == nullptr)
            beginSong(SongStart{"song", "", ""});
        if (current->write(format, data, bytes))
            return true;
        errorText = current->error();
        return false;
    }

    bool finish() override {
        if (current != nullptr && !current->finish()) {
            errorText = current->error();
            return false;
        }
        // Dropping the finished sink keeps a second finish() or a later beginSong() from finishing
        // it again.
        current.reset();
        if (!pendingError.empty()) {
            errorText = pendingError;
            return false;
        }
        return true;
    }

    bool showsProgress() const override { return true; }

  private:
    std::string folder;
    bool flac;
    int digits;
    int number = 0;
    std::unique_ptr<AudioSink> current;
    std::string pendingError;
};

constexpr int CD_RATE = 44100;
// One sector is 1/75 s, and 44100 / 75 divides evenly, so sector positions convert to frames
// without rounding.
constexpr uint64_t CD_SECTOR_FRAMES = CD_RATE / 75; // 588

// Writes all songs into one sound file and notes the frame at which each begins; finish() turns
// these notes into the CUE sheet. frames counts what the file has taken, padding included, and so
// gives the start of the next track.
class CdImageSink : public BatchSink {
  public:
    // file is built from this->wavPath because the parameter of the same name has already been
    // moved from.
    CdImageSink(std::string wavPath, std::string cuePath)
        : wavPath(std::move(wavPath)), cuePath(std::move(cuePath)),
          file(makeSoundFileSink(this->wavPath, false)) {
        // The sheet names the image in double quotes, and a CUE sheet has no way to write one
        // inside them: such a name would name another file.
        if (imageName().find('"') != std::string::npos)
            refusal = "a CUE sheet cannot name " + imageName() +
                      ": its name holds a double quote (\"); give the CD image a name without one";
    }

    void beginSong(const SongStart &song) override {
        // Padding comes before frames is read, so the new track starts on a sector boundary and
        // the silence belongs to the song before.
        padToSector();
        // A song that started but gave no audio gets no track of its own.
        if (!tracks.empty() && tracks.back().startFrame == frames)
            tracks.pop_back();
        // The sheet shows the title where there is one and else falls back to the name.
        tracks.push_back(CueTrack{song.title.empty() ? song.name : song.title, song.performer, frames});
    }

    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        if (!refusal.empty()) {
            errorText = refusal;
            return false;
        }
        // One image has one format and nothing here converts, so other audio is refused before the
        // tracks or the frame count change.
        if (format.sampleRate != CD_RATE || format.channels != 2 || format.bitsPerSample != 16) {
            errorText = "a CD needs 44100 Hz 16-bit stereo audio, and a song gave " + describe(format);
            return false;
        }
        // Kept for padToSector(), which has no format of its own to write silence in.
        cdFormat = format;
        // Audio without a beginSong() before it still needs a track for the sheet to point at,
        // starting at frame 0.
        if (tracks.empty())
            tracks.push_back(CueTrack{"Track 1", "", 0});
        if (!file->write(format, data, bytes)) {
            errorText = file->error();
            return false;
        }
        frames += bytes / static_cast<size_t>(format.frameBytes());
        return true;
    }

    bool finish() override {
        // A CD holds whole sectors.
        // A refused image was never begun: the refusal was the first write's answer.
        if (!refusal.empty())
            return true;
        // The last song has no beginSong() after it to fill its sector, so that happens here,
        // while the file still takes audio.
        padToSector();
        if (!file->finish()) {
            errorText = file->error();
            return false;
        }
        // With neither a song begun nor audio written there is nothing to list, so no sheet is
        // written.
        if (tracks.empty())
            return true;
        // The sheet is written last, so it does not appear for an image whose file failed to
        // finish.
        std::string sheet = cueSheet(imageName(), tracks);
        return platform::writeWholeFile(cuePath, sheet.data(), sheet.size(), errorText);
    }

    bool showsProgress() const override { return true; }

  private:
    // Fills the current sector with silence: after 1000 frames rest is 412, so 176 frames follow,
    // 704 zero bytes in 16-bit stereo. Zero is silence because the samples are signed. A sample
    // rate of 0 means that no audio has come yet.
    void padToSector() {
        uint64_t rest = frames % CD_SECTOR_FRAMES;
        if (rest == 0 || cdFormat.sampleRate == 0)
            return;
        std::vector<char> silence((CD_SECTOR_FRAMES - rest) * static_cast<size_t>(cdFormat.frameBytes()), 0);
        if (file->write(cdFormat, silence.data(), silence.size()))
            frames += CD_SECTOR_FRAMES - rest;
    }

    // Without a '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    std::string imageName() const { return wavPath.substr(wavPath.find_last_of('/') + 1); }

    // Members are initialised in the order they are declared, so wavPath has to stand before file,
    // which is made from it.
    std::string wavPath, cuePath;
    std::unique_ptr<AudioSink> file;
    std::string refusal; // why no image is made
    AudioFormat cdFormat;
    uint64_t frames = 0;
    std::vector<CueTrack> tracks;
};

// A CUE sheet's text field: in double quotes, which the field itself cannot hold.
std::string cueText(const std::string &text) {
    std::string out;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        // The quote becomes an apostrophe, and control characters become spaces, since a line
        // break would split the sheet's line.
        out += c == '"' ? '\'' : byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    return "\"" + out + "\"";
}

// Counts the frames it is given and cuts each block to the window from first up to but not
// including last. Frames outside the window are dropped but still counted, so position follows the
// song and not the output.
class TrimSink : public AudioSink {
  public:
    TrimSink(std::unique_ptr<AudioSink> inner, long startMs, long endMs, std::function<void()> ended)
        : inner(std::move(inner)), startMs(std::max(0L, startMs)), endMs(endMs), ended(std::move(ended)) {}

    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        // frameBytes() can be 0 for an invalid format and would then divide by zero below, so such
        // a block goes on to inner uncut.
        if (!format.valid())
            return inner->write(format, data, bytes);
        size_t frameBytes = static_cast<size_t>(format.frameBytes());
        uint64_t count = bytes / frameBytes;
        // Limits in frames of this block's rate: 500 ms at 44100 Hz is frame 22050. startMs was
        // raised to at least 0, so the cast cannot make a huge number of it.
        uint64_t first = static_cast<uint64_t>(startMs) * static_cast<uint64_t>(format.sampleRate) / 1000;
        uint64_t last = endMs < 0
                            ? UINT64_MAX
                            : static_cast<uint64_t>(endMs) * static_cast<uint64_t>(format.sampleRate) / 1000;
        // The block covers position to position + count. With a start at 22050, a block of 100
        // frames at 22000 gives from 22050 and to 22100; a block wholly outside the window gives
        // from >= to and is skipped.
        uint64_t from = std::max(position, first), to = std::min(position + count, last);
        position += count;
        bool ok = true;
        if (from < to) {
            passed = true;
            // position has already moved on, so position - count is the block's first frame. In
            // the example above 50 frames are skipped, 200 bytes in 16-bit stereo.
            ok = inner->write(format,
                              static_cast<const char *>(data) + (from - (position - count)) * frameBytes,
                              (to - from) * frameBytes);
            if (!ok)
                errorText = inner->error();
        }
        // Runs after the last wanted frames were handed on, and on the thread that called write().
        // Blocks may still arrive until playback stops, so endReported keeps the callback to one
        // call.
        if (position >= last && !endReported) {
            endReported = true;
            if (ended)
                ended();
        }
        return ok;
    }

    bool finish() override {
        if (!inner->finish()) {
            errorText = inner->error();
            return false;
        }
        // Audio came in but none fell inside the window. A song that gave no audio at all leaves
        // position at 0 and is no error here.
        if (!passed && position > 0) {
            errorText = "nothing was written: the song ends before the start that was asked for";
            return false;
        }
        return true;
    }

    bool showsProgress() const override { return inner->showsProgress(); }
    void pause(bool held) override { inner->pause(held); }
    void discard() override { inner->discard(); }

  private:
    std::unique_ptr<AudioSink> inner;
    long startMs, endMs;
    std::function<void()> ended;
    uint64_t position = 0;
    bool endReported = false;
    bool passed = false; // some audio was passed on
};

// Lowest byte first, whatever the machine's own order: 44100 (0xAC44) in 4 bytes gives 44 AC 00
// 00.
void putLittle(std::string &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Sends a WAV header ahead of the first block, when the length is still unknown, and the samples
// after it. One header describes the whole stream, so the first block's format binds all later
// ones.
class StandardOutputSink : public AudioSink {
  public:
    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        if (!format.valid() || format.bitsPerSample % 8 != 0) {
            errorText = "unusable audio format " + describe(format);
            return false;
        }
        if (!started) {
            // header() reads wavFormat, so it must be set before the header is made.
            wavFormat = format;
            started = true;
            // 36 is taken off so that the RIFF size, which header() makes by adding 36, comes to
            // exactly 0xFFFFFFFF and does not wrap to a small number.
            if (!put(header(0xFFFFFFFFu - 36u)))
                return false;
        } else if (!(format == wavFormat)) {
            errorText = "standard output holds " + describe(wavFormat) + " audio and cannot take " +
                        describe(format) + "; write the songs to files of their own";
            return false;
        }
        dataBytes += bytes;
        return put(std::string(static_cast<const char *>(data), bytes));
    }

    bool finish() override {
        if (!started)
            return true;
        // When standard output is a file, the sizes can be set now.
        if (dataBytes <= 0xFFFFFFFFull - 36 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0) {
            // The header is 44 bytes both times, so the new one covers the old one exactly and
            // leaves the samples alone.
            std::string fixed = header(static_cast<uint32_t>(dataBytes));
            if (::write(STDOUT_FILENO, fixed.data(), fixed.size()) != static_cast<ssize_t>(fixed.size())) {
                errorText = std::string("cannot write standard output: ") + std::strerror(errno);
                return false;
            }
            // Goes back to the end so that anything written to this descriptor later does not land
            // on the samples.
            lseek(STDOUT_FILENO, 0, SEEK_END);
        }
        return true;
    }

  private:
    // Lays out the 44 bytes of a plain PCM WAV header. The RIFF size counts what follows its own
    // field: 36 more header bytes and the data. For 44100 Hz 16-bit stereo the frame is 4 bytes
    // and the byte rate 176400.
    std::string header(uint32_t dataSize) const {
        std::string out = "RIFF";
        putLittle(out, dataSize + 36, 4);
        out += "WAVEfmt ";
        putLittle(out, 16, 4);
        putLittle(out, 1, 2);
        putLittle(out, static_cast<uint32_t>(wavFormat.channels), 2);
        putLittle(out, static_cast<uint32_t>(wavFormat.sampleRate), 4);
        putLittle(out, static_cast<uint32_t>(wavFormat.sampleRate * wavFormat.frameBytes()), 4);
        putLittle(out, static_cast<uint32_t>(wavFormat.frameBytes()), 2);
        putLittle(out, static_cast<uint32_t>(wavFormat.bitsPerSample), 2);
        out += "data";
        putLittle(out, dataSize, 4);
        return out;
    }

    // A write to a pipe may take only part of the bytes, so the loop goes on from done until all
    // are out. An interrupted call is repeated, and a result of 0 counts as failure, which keeps
    // the loop from spinning.
    bool put(const std::string &bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                errorText = std::string("cannot write standard output: ") + std::strerror(errno);
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    bool started = false;
    AudioFormat wavFormat;
    uint64_t dataBytes = 0;
};

} // namespace

std::string cueSheet(const std::string &wavFileName, const std::vector<CueTrack> &tracks) {
    std::string text = "FILE " + cueText(wavFileName) + " WAVE\n";
    for (size_t i = 0; i < tracks.size(); i++) {
        const CueTrack &track = tracks[i];
        char line[64];
        // Only the short numbered lines go through this buffer; titles and performers can be of
        // any length and are appended to text directly.
        std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n", i + 1);
        text += line;
        text += "    TITLE " + cueText(track.title) + "\n";
        if (!track.performer.empty())
            text += "    PERFORMER " + cueText(track.performer) + "\n";
        // INDEX takes minutes, seconds and sectors. Frame 5292588 is sector 9001, which is 120 s
        // and 1 sector, written 02:00:01. A start inside a sector is rounded down to the sector's
        // beginning.
        uint64_t sectors = track.startFrame / CD_SECTOR_FRAMES;
        std::snprintf(line, sizeof line, "    INDEX 01 %02llu:%02llu:%02llu\n",
                      static_cast<unsigned long long>(sectors / 75 / 60),
                      static_cast<unsigned long long>(sectors / 75 % 60),
                      static_cast<unsigned long long>(sectors % 75));
        text += line;
    }
    return text;
}

std::unique_ptr<BatchSink> makeSongFilesSink(const std::string &folder, bool flac, int songCount) {
    return std::make_unique<SongFilesSink>(folder, flac, songCount);
}

std::unique_ptr<BatchSink> makeCdImageSink(const std::string &wavPath, const std::string &cuePath) {
    return std::make_unique<CdImageSink>(wavPath, cuePath);
}

// The returned sink owns inner. An empty `ended` is allowed, as it is tested before the call.
std::unique_ptr<AudioSink> makeTrimSink(std::unique_ptr<AudioSink> inner, long startMs, long endMs,
                                        std::function<void()> ended) {
    return std::make_unique<TrimSink>(std::move(inner), startMs, endMs, std::move(ended));
}

std::unique_ptr<AudioSink> makeStandardOutputSink() {
    return std::make_unique<StandardOutputSink>();
}

} // namespace host
