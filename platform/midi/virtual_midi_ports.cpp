// Virtual MIDI ports: names from the environment, output logged to a file, input fed from a file.
#include "platform/midi/midi_ports.h"

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// How often a started input looks for lines appended to the feed file.
constexpr auto FEED_POLL_INTERVAL = std::chrono::milliseconds(5);

// Reads the variable afresh and splits it at each ";". For "A;;B" the pieces are "A", an empty one
// that is dropped, and "B", so B has index 1. An unset variable gives no names.
std::vector<std::string> namesFrom(const char *variable) {
    std::vector<std::string> names;
    const char *value = std::getenv(variable);
    if (value == nullptr)
        return names;
    std::string all(value);
    size_t start = 0;
    // A start equal to the size is still allowed: it is the empty piece after a final ";", which
    // is dropped, and end + 1 then passes the size and ends the loop.
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            names.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Reads errno, so call it straight after the system call that failed.
std::string fileErrorText(const char *what, const char *path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Goes on after a partial write from the first byte not yet written, and retries when a signal
// interrupts. On false, errno is left for the caller's error text.
bool writeAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Owns logFd and closes it when destroyed. A logFd of -1 means no log is set: messages are still
// checked, then dropped with success.
class VirtualOutputPort : public MidiOutputPort {
  public:
    VirtualOutputPort(std::string name, int logFd) : name(std::move(name)), logFd(logFd) {}
    ~VirtualOutputPort() override {
        if (logFd >= 0)
            ::close(logFd);
    }

    bool sendShort(uint32_t packed, std::string &errorText) override {
        // Unpacks the lowest byte first: 0x643C90 becomes 90 3C 64. The status byte then decides
        // how many bytes count, so 0x05C0 is logged as "C0 05" without the third byte.
        uint8_t bytes[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                            static_cast<uint8_t>(packed >> 16)};
        size_t length = shortMessageLength(bytes[0]);
        if (length == 0) {
            errorText = "not the status byte of a short MIDI message";
            return false;
        }
        return log(bytes, length, errorText);
    }

    bool sendLong(const uint8_t *bytes, size_t length, std::string &errorText) override {
        if (bytes == nullptr || length == 0) {
            errorText = "empty MIDI message";
            return false;
        }
        return log(bytes, length, errorText);
    }

    void reset() override {}

  private:
    // One write per line, so that lines of several ports appending to one log never mix.
    bool log(const uint8_t *bytes, size_t length, std::string &errorText) {
        if (logFd < 0)
            return true;
        std::string line = name + "\t";
        // Room for a space, two digits and the terminating zero.
        char hex[4];
        for (size_t i = 0; i < length; i++) {
            std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
            line += hex;
        }
        line += "\n";
        if (!writeAll(logFd, line)) {
            errorText = std::string("cannot write the MIDI log: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    std::string name;
    int logFd;
};

// Parses one feed line of hex bytes. False for a line that is not hex bytes; an empty result for a
// blank line or a comment.
bool parseFeedLine(const std::string &line, std::vector<uint8_t> &bytes) {
    bytes.clear();
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        i++;
    // True with no bytes is what tells deliverLine to skip the line without a warning.
    if (i == line.size() || line[i] == '#')
        return true;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        unsigned value = 0;
        int digits = 0;
        while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
            // A byte has one or two digits: "7" gives 0x07, while "903C" is refused at its third
            // digit, so bytes must be separated.
            if (++digits > 2)
                return false;
            char d = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
            // After lowering the case, digits sort before letters in ASCII. For "3C" the value is
            // 3, then 3 * 16 + 12 = 60.
            value = value * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : d - 'a' + 10);
            i++;
        }
        // No digit was read, so i has not moved; without this return the loop would never end on
        // such a character.
        if (digits == 0)
            return false;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// One thread per port both reads the feed and runs the callback. It waits while the port is
// stopped, and the port owns feedFd.
class VirtualInputPort : public MidiInputPort {
  public:
    VirtualInputPort(int feedFd, MidiInputCallback callback, void *context)
        : feedFd(feedFd), callback(callback), context(context) {
        // Started in the constructor's body, when the locks, flags and other members that run uses
        // are already initialized.
        reader = std::thread([this] { run(); });
    }

    ~VirtualInputPort() override {
        {
            // Setting closing under the lock keeps the reader from missing the wake between its
            // check and its wait. The join comes before the close, so that the reader never uses a
            // closed descriptor.
            std::lock_guard<std::mutex> lock(stateLock);
            closing = true;
        }
        wake.notify_all();
        reader.join();
        if (feedFd >= 0)
            ::close(feedFd);
    }

    bool start(std::string &) override {
        std::lock_guard<std::mutex> lock(stateLock);
        started = true;
        wake.notify_all();
        return true;
    }

    void stop() override {
        // Waits for a running callback to finish, so none runs after stop returns until the next
        // start. The callback itself must not call stop, since its thread already holds
        // deliveryLock. The two locks are taken in the same order as in deliverLine, which rules
        // out a deadlock between them.
        std::lock_guard<std::mutex> delivering(deliveryLock);
        std::lock_guard<std::mutex> lock(stateLock);
        started = false;
    }

    void reset() override {}

  private:
    void run() {
        std::unique_lock<std::mutex> lock(stateLock);
        while (!closing) {
            if (!started) {
                // A wake without cause does no harm, because the loop checks both flags again.
                wake.wait(lock);
                continue;
            }
            // Reading goes on without stateLock, because deliverLine takes it itself and start
            // must not wait for a callback.
            lock.unlock();
            readFeed();
            lock.lock();
            // start and the destructor can cut this wait short. A wake sent while the feed was
            // being read is missed, but that costs at most one interval.
            wake.wait_for(lock, FEED_POLL_INTERVAL);
        }
    }

    // Delivers the lines that have arrived since the last look. A last line without its line
    // break is taken as complete once the file has stopped growing.
    void readFeed() {
        if (feedFd < 0)
            return;
        // A feed written anew (truncated) is read again from its beginning.
        struct stat status;
        // A file shorter than the position already read must have been cut: with 120 bytes read
        // and a size of 40, reading restarts at 0. The unfinished line belonged to the old
        // contents and is dropped.
        if (::fstat(feedFd, &status) == 0 && status.st_size < feedOffset) {
            feedOffset = 0;
            pending.clear();
        }
        bool grew = false;
        char buffer[4096];
        for (;;) {
            // Reads at an explicit position until the end of the file, so feedOffset alone says
            // where the next look begins.
            ssize_t got = ::pread(feedFd, buffer, sizeof buffer, feedOffset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            feedOffset += got;
            pending.append(buffer, static_cast<size_t>(got));
            grew = true;
        }
        size_t start = 0;
        // With "90 3C 64\n80 3C" pending, the first line is delivered, start becomes 9, and "80
        // 3C" stays for the next look.
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            deliverLine(pending.substr(start, end - start));
        pending.erase(0, start);
        if (!grew && !pending.empty()) {
            deliverLine(pending);
            pending.clear();
        }
    }

    void deliverLine(const std::string &line) {
        // Blank and comment lines are counted too.
        lineNumber++;
        std::vector<uint8_t> bytes;
        if (!parseFeedLine(line, bytes)) {
            std::fprintf(stderr, "studio: MIDI feed line %u is not hex bytes, skipped: %s\n", lineNumber,
                         line.c_str());
            return;
        }
        if (bytes.empty())
            return;
        // Taken before the flags are checked and held through the callback, so that stop cannot
        // return between the check and the call. Lines read once the port is stopped are dropped,
        // not kept for the next start.
        std::lock_guard<std::mutex> delivering(deliveryLock);
        bool deliver;
        {
            // Released before the callback runs, so that the callback can take as long as it needs
            // without blocking start.
            std::lock_guard<std::mutex> lock(stateLock);
            deliver = started && !closing;
        }
        if (deliver)
            callback(bytes.data(), bytes.size(), context);
    }

    int feedFd;
    MidiInputCallback callback;
    void *context;
    // Used only by the reader thread, like pending and lineNumber, and so needs no lock. It is
    // kept over a stop, so a later start goes on from there.
    off_t feedOffset = 0;
    std::string pending;
    unsigned lineNumber = 0;

    std::mutex deliveryLock; // held while the callback runs, so stop() waits for it
    std::mutex stateLock;    // guards started and closing
    std::condition_variable wake;
    bool started = false;
    bool closing = false;
    std::thread reader;
};

// Keeps no state: each call reads the environment again, so an index is good only while the
// variable stays the same. Indexes count the names left after the empty ones are dropped.
class VirtualMidiPorts : public MidiPorts {
  public:
    unsigned outputCount() override { return static_cast<unsigned>(namesFrom("STUDIO_MIDI_OUTS").size()); }
    unsigned inputCount() override { return static_cast<unsigned>(namesFrom("STUDIO_MIDI_INS").size()); }

    bool outputName(unsigned index, std::string &name) override {
        return nameAt(namesFrom("STUDIO_MIDI_OUTS"), index, name);
    }
    bool inputName(unsigned index, std::string &name) override {
        return nameAt(namesFrom("STUDIO_MIDI_INS"), index, name);
    }

    std::unique_ptr<MidiOutputPort> openOutput(unsigned index, std::string &errorText) override {
        std::string name;
        if (!nameAt(namesFrom("STUDIO_MIDI_OUTS"), index, name)) {
            errorText = "no such MIDI output port";
            return nullptr;
        }
        int logFd = -1;
        const char *logPath = std::getenv("STUDIO_MIDI_LOG");
        if (logPath != nullptr && *logPath != 0) {
            // Each port has its own descriptor, and O_APPEND puts every write at the file's
            // current end, so ports sharing a log do not overwrite each other.
            logFd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (logFd < 0) {
                errorText = fileErrorText("cannot open the MIDI log", logPath);
                return nullptr;
            }
        }
        return std::make_unique<VirtualOutputPort>(std::move(name), logFd);
    }

    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputCallback callback, void *context,
                                             std::string &errorText) override {
        std::string name;
        if (!nameAt(namesFrom("STUDIO_MIDI_INS"), index, name)) {
            errorText = "no such MIDI input port";
            return nullptr;
        }
        int feedFd = -1;
        const char *feedPath = std::getenv("STUDIO_MIDI_FEED");
        if (feedPath != nullptr && *feedPath != 0) {
            // Each opened input has its own descriptor and position, so several inputs each
            // receive the whole feed.
            feedFd = ::open(feedPath, O_RDONLY | O_CLOEXEC);
            if (feedFd < 0) {
                errorText = fileErrorText("cannot open the MIDI feed", feedPath);
                return nullptr;
            }
        }
        return std::make_unique<VirtualInputPort>(feedFd, callback, context);
    }

  private:
    static bool nameAt(const std::vector<std::string> &names, unsigned index, std::string &name) {
        if (index >= names.size())
            return false;
        name = names[index];
        return true;
    }
};

} // namespace

MidiPorts &virtualMidiPorts() {
    // Made on the first call and kept until the process ends, so midiPorts can hold a reference to
    // it.
    static VirtualMidiPorts ports;
    return ports;
}

} // namespace platform
