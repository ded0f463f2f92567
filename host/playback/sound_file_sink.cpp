// WAV and FLAC output through libsndfile. The first block fixes the file's format; later blocks
// of another width or channel count are converted, a different sample rate is refused. Blocks in
// the file's own layout are gathered and written a few hundred kilobytes at a time, so a render
// does not make one system call per converter block, by a thread of the sink's own, so that the
// system's copying of one buffer and the making of the next go on at once (a write that fails is
// reported by a later write, or by finish()). The file is written under a temporary name and
// renamed into place when it is finished whole; a write that fails removes it.
//
// A WAV file's disk space is claimed ahead of its writes, tens of megabytes at a time, and what is
// left past its end is given back when it is finished. A file whose blocks are all placed is not
// written out when it is renamed over an older file of the same name: ext4 otherwise starts writing
// the whole file to the disk at the rename and the program waits for it, longer than the render
// itself took.
#include "host/playback/audio_sink.h"
#include "host/playback/sample_convert.h"
#include "platform/wholefile/replacing_file.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace host {

namespace {

// Disk space claimed for a regular file ahead of what is written into it; the file's size stays
// what was written. Where the file system cannot claim space (or has none left), the writes go on
// without it and report a full disk themselves.
class SpaceAhead {
  public:
    SpaceAhead() = default;
    SpaceAhead(const SpaceAhead &) = delete;
    SpaceAhead &operator=(const SpaceAhead &) = delete;
    ~SpaceAhead() { forget(); }

    // Claims the first part for the file open on descriptor (kept through a descriptor of its own).
    void start(int descriptor) {
        struct stat status {};
        if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
            return;
        fd = dup(descriptor);
        claiming = fd >= 0 && claim(STEP_BYTES);
    }

    // Makes sure that the next count bytes written at the file's position are in claimed space.
    void cover(size_t count) {
        if (!claiming)
            return;
        off_t position = lseek(fd, 0, SEEK_CUR);
        off_t end = position + static_cast<off_t>(count);
        if (position < 0 || (end > claimedEnd && !claim(end - claimedEnd + STEP_BYTES)))
            claiming = false;
    }

    // Gives back what was claimed past the end of the finished file (also what a claim that
    // failed may have left).
    void trim() {
        struct stat status {};
        // A failure only leaves the space claimed, as long as the file is there; the file is whole.
        if (fd >= 0 && fstat(fd, &status) == 0)
            static_cast<void>(ftruncate(fd, status.st_size));
        forget();
    }

    // Stops claiming and lets the descriptor go (the file is finished, or it is to be removed).
    void forget() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        claiming = false;
    }

  private:
    static constexpr off_t STEP_BYTES = off_t{32} << 20;

    bool claim(off_t length) {
        if (fallocate(fd, FALLOC_FL_KEEP_SIZE, claimedEnd, length) != 0)
            return false;
        claimedEnd += length;
        return true;
    }

    int fd = -1;           // the file's own descriptor, -1 when there is nothing to give back
    bool claiming = false; // the file system takes the claims
    off_t claimedEnd = 0;
};

// Writes gathered buffers into a sound file on a thread of its own, a few buffers deep, while the
// caller gathers the next ones. While buffers are queued only this thread touches the file and its
// claimed space; the caller waits (idle()) before it uses them itself.
class BackgroundFileWriter {
  public:
    BackgroundFileWriter() = default;
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;
    ~BackgroundFileWriter() { stop(); }

    // Waits until every queued buffer is written; false when a write failed, with the system's
    // reason (0 when it gave none). A failure stays reported.
    bool idle(int &reason) {
        std::unique_lock<std::mutex> hold(lock);
        done.wait(hold, [this] { return queued.empty() && !writing; });
        reason = failureReason;
        return !failed;
    }

    // Queues buffer's bytes to be written into file (waiting while the queue is full) and gives the
    // caller an empty buffer, one written before where there is one. False when a write failed.
    bool hand(SNDFILE *file, SpaceAhead &space, std::vector<unsigned char> &buffer, int &reason) {
        if (!worker.joinable()) {
            // One file for the thread's life: it reads these only after they are set.
            target = file;
            claims = &space;
            worker = std::thread([this] { run(); });
        }
        std::unique_lock<std::mutex> hold(lock);
        done.wait(hold, [this] { return queued.size() < DEPTH || failed; });
        reason = failureReason;
        if (failed)
            return false;
        queued.push_back(std::move(buffer));
        buffer = std::vector<unsigned char>();
        if (!spare.empty()) {
            buffer = std::move(spare.back());
            spare.pop_back();
            buffer.clear();
        }
        hold.unlock();
        work.notify_one();
        return true;
    }

    // Ends the thread once the queued buffers are written.
    void stop() {
        if (!worker.joinable())
            return;
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        work.notify_one();
        worker.join();
        stopping = false;
    }

  private:
    static constexpr size_t DEPTH = 4;

    void run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            work.wait(hold, [this] { return !queued.empty() || stopping; });
            if (queued.empty())
                return;
            std::vector<unsigned char> buffer = std::move(queued.front());
            queued.pop_front();
            writing = true;
            const bool skip = failed;
            hold.unlock();
            bool written = true;
            int reason = 0;
            if (!skip) {
                claims->cover(buffer.size());
                errno = 0;
                auto length = static_cast<sf_count_t>(buffer.size());
                written = sf_write_raw(target, buffer.data(), length) == length;
                reason = errno;
            }
            hold.lock();
            writing = false;
            if (!written && !failed) {
                failed = true;
                failureReason = reason;
            }
            spare.push_back(std::move(buffer));
            done.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable work; // a buffer was queued, or the thread is to end
    std::condition_variable done; // a buffer was written
    std::thread worker;
    SNDFILE *target = nullptr;
    SpaceAhead *claims = nullptr;
    std::deque<std::vector<unsigned char>> queued;
    std::vector<std::vector<unsigned char>> spare;
    bool writing = false;
    bool stopping = false;
    bool failed = false;
    int failureReason = 0;
};

class SoundFileSink : public AudioSink {
  public:
    SoundFileSink(std::string path, bool flac, uint64_t maxWavAudioBytes)
        : path(std::move(path)), flac(flac), maxWavAudioBytes(maxWavAudioBytes) {}
    ~SoundFileSink() override { finish(); }

    bool showsProgress() const override { return true; }

    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        if (!format.valid()) {
            errorText = "unusable audio format " + describe(format);
            return false;
        }
        if (!refusedText.empty()) {
            errorText = refusedText;
            return false;
        }
        if (file == nullptr && !open(format))
            return false;
        if (format.sampleRate != fileFormat.sampleRate) {
            errorText = "the output file " + path + " holds " + std::to_string(fileFormat.sampleRate) +
                        " Hz audio and cannot take a song at " + std::to_string(format.sampleRate) +
                        " Hz; write it to a file of its own";
            return false;
        }
        size_t frames = bytes / static_cast<size_t>(format.frameBytes());
        if (frames == 0)
            return true;
        if (!flac) {
            // A WAV header counts its size in 32 bits: past 4 GiB the file would be damaged.
            uint64_t frameBytes = static_cast<uint64_t>(fileFormat.frameBytes());
            if ((framesWritten + frames) * frameBytes > maxWavAudioBytes) {
                // What is there is whole: the file is closed as it stands.
                std::string full =
                    "the output file " + path +
                    " is full: a WAV file holds at most 4 GiB of audio; write a .flac file instead";
                if (finish())
                    errorText = full;
                refusedText = errorText;
                return false;
            }
            framesWritten += frames;
        }
        if (!flac && format == fileFormat) {
            // The block is already in the file's own sample layout.
            size_t length = frames * static_cast<size_t>(format.frameBytes());
            const auto *block = static_cast<const unsigned char *>(data);
            pending.insert(pending.end(), block, block + length);
            return pending.size() < PENDING_BYTES || writePending();
        }
        if (!writeAllPending())
            return false;
        toInt32(format, data, bytes, fileFormat.channels, samples);
        if (!flac)
            space.cover(frames * static_cast<size_t>(fileFormat.frameBytes()));
        errno = 0;
        if (sf_writef_int(file, samples.data(), static_cast<sf_count_t>(frames)) !=
            static_cast<sf_count_t>(frames))
            return failed();
        return true;
    }

    bool finish() override {
        if (removed) {
            errorText = path + " was not kept, since it could not be written whole";
            return false;
        }
        if (file == nullptr)
            return true;
        if (!writeAllPending())
            return false;
        writer.stop();
        int status = sf_close(file);
        file = nullptr;
        if (status != 0) {
            errorText = "cannot finish " + path + ": " + sf_error_number(status);
            return breakOff();
        }
        space.trim();
        std::string error;
        if (!output.commit(error)) {
            errorText = error;
            return breakOff();
        }
        return true;
    }

  private:
    bool open(const AudioFormat &format) {
        SF_INFO info{};
        info.samplerate = format.sampleRate;
        info.channels = format.channels;
        int subtype;
        switch (format.bitsPerSample) {
        case 8:
            subtype = flac ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_U8;
            break;
        case 16:
            subtype = SF_FORMAT_PCM_16;
            break;
        case 24:
            subtype = SF_FORMAT_PCM_24;
            break;
        default:
            subtype = flac ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32;
            break;
        }
        info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | subtype;
        // The file is opened here, so a failure names the system's reason (libsndfile would
        // call a full disk a problem of its encoder).
        std::string error;
        if (!output.open(path, error)) {
            errorText = error;
            return false;
        }
        int fd = output.takeDescriptor();
        if (!flac)
            space.start(fd);
        errno = 0;
        file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
        if (file == nullptr) {
            int reason = errno;
            space.forget();
            ::close(fd);
            output.abandon();
            errorText =
                "cannot write " + path + ": " + (reason != 0 ? std::strerror(reason) : sf_strerror(nullptr));
            return false;
        }
        fileFormat = format;
        if (flac && format.bitsPerSample == 32)
            fileFormat.bitsPerSample = 24;
        return true;
    }

    // Hands the gathered blocks to the writer thread.
    bool writePending() {
        if (pending.empty())
            return true;
        int reason = 0;
        if (!writer.hand(file, space, pending, reason))
            return failed(reason);
        pending.reserve(2 * PENDING_BYTES);
        return true;
    }

    // Writes the gathered blocks and waits until the file holds them, before the file is used here.
    bool writeAllPending() {
        int reason = 0;
        return (writePending() && writer.idle(reason)) || failed(reason);
    }

    bool failed() { return failed(errno); }

    bool failed(int reason) {
        if (removed)
            return false;
        errorText = "cannot write " + path + ": " + (reason != 0 ? std::strerror(reason) : sf_strerror(file));
        return breakOff();
    }

    // A file that could not be written whole is removed; later writes fail with the same reason.
    bool breakOff() {
        writer.stop();
        if (file != nullptr)
            sf_close(file);
        file = nullptr;
        space.forget();
        pending.clear();
        output.abandon();
        refusedText = errorText;
        removed = true;
        return false;
    }

    std::string path;
    bool flac;
    SNDFILE *file = nullptr;
    platform::ReplacingFile output;
    SpaceAhead space;        // for a WAV file
    std::string refusedText; // why no more audio is taken; empty while the file takes it
    bool removed = false;    // the file could not be written whole and was removed
    uint64_t maxWavAudioBytes;
    uint64_t framesWritten = 0; // audio frames written so far
    AudioFormat fileFormat;
    std::vector<int32_t> samples;
    static constexpr size_t PENDING_BYTES = 256 * 1024;
    std::vector<unsigned char> pending; // blocks in the file's layout not yet written
    BackgroundFileWriter writer;        // last: its thread ends before the file and the space go
};

} // namespace

std::unique_ptr<AudioSink> makeSoundFileSink(const std::string &path, bool flac, uint64_t maxWavAudioBytes) {
    return std::make_unique<SoundFileSink>(path, flac, maxWavAudioBytes);
}

} // namespace host
