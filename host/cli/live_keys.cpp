// Reading keys from the terminal while playing.
#include "host/cli/live_keys.h"

#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace host {

namespace {

// The last byte of an arrow sequence. A typed capital A does not come here, because feed() calls
// this only after ESC [ or ESC O.
LiveKey arrowKey(unsigned char byte) {
    switch (byte) {
    case 'A':
        return LiveKey::previousSong;
    case 'B':
        return LiveKey::nextSong;
    case 'C':
        return LiveKey::seekForward;
    case 'D':
        return LiveKey::seekBack;
    default:
        return LiveKey::none;
    }
}

LiveKey plainKey(unsigned char byte) {
    switch (byte) {
    case ' ':
        return LiveKey::pauseOrResume;
    case 'q':
    case 'Q':
        return LiveKey::quit;
    case 'm':
    case 'M':
        return LiveKey::tempoUp;
    case 'n':
    case 'N':
        return LiveKey::tempoDown;
    case '>':
        return LiveKey::transposeUp;
    case '<':
        return LiveKey::transposeDown;
    case '.':
        return LiveKey::volumeUp;
    case ',':
        return LiveKey::volumeDown;
    case '`':
    case '~':
        return LiveKey::resetAdjustments;
    default:
        return LiveKey::none;
    }
}

} // namespace

LiveKey KeyDecoder::feed(unsigned char byte) {
    switch (state) {
    case State::escape:
        // A byte other than [ or O after ESC is dropped with it, so Alt-q, which terminals
        // commonly send as ESC q, does not quit.
        state = byte == '[' ? State::controlSequence : byte == 'O' ? State::singleShift : State::plain;
        return LiveKey::none;
    case State::singleShift:
        state = State::plain;
        return arrowKey(byte);
    case State::controlSequence:
        // Parameter and intermediate bytes (0x20-0x3F) go on; a final byte (0x40-0x7E) ends it.
        if (byte >= 0x20 && byte <= 0x3F)
            return LiveKey::none;
        // ESC [ 3 ~ ends here at the ~ and gives none instead of resetting the adjustments. ESC [
        // 1 ; 5 C ends at the C and counts as the right arrow, since the parameters are not kept.
        state = State::plain;
        return arrowKey(byte);
    case State::plain:
        break;
    }
    if (byte == 0x1B) {
        state = State::escape;
        return LiveKey::none;
    }
    return plainKey(byte);
}

namespace {

// One terminal in raw mode at a time; what a signal handler needs is kept here.
int rawFd = -1;
termios savedMode{};
// Filled in the order of RESTORING_SIGNALS: the same index in both arrays means the same signal.
struct sigaction previousActions[4];
constexpr int RESTORING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restoreOnSignal(int signal) {
    if (rawFd >= 0)
        tcsetattr(rawFd, TCSANOW, &savedMode); // async-signal-safe
    for (size_t i = 0; i < 4; i++) {
        if (RESTORING_SIGNALS[i] != signal)
            continue;
        const struct sigaction &previous = previousActions[i];
        if (previous.sa_handler == SIG_IGN)
            return;
        if (previous.sa_handler != SIG_DFL) {
            previous.sa_handler(signal);
            return;
        }
        // The signal's own action: restore it and let it happen.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its handler runs, so the raised one stays pending and takes
        // its default action when this handler returns.
        std::raise(signal);
    }
}

} // namespace

RawTerminal::RawTerminal(int fd) {
    // The order of the tests matters: while a terminal is already raw, tcgetattr must not run, or
    // it would overwrite savedMode with the raw mode.
    if (rawFd >= 0 || tcgetattr(fd, &savedMode) != 0)
        return;
    termios mode = savedMode;
    // ISIG stays set, which is why Ctrl-C still arrives as SIGINT and not as a byte.
    mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    rawFd = fd;
    struct sigaction action {};
    action.sa_handler = restoreOnSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 4; i++)
        sigaction(RESTORING_SIGNALS[i], &action, &previousActions[i]);
    raw = tcsetattr(fd, TCSANOW, &mode) == 0;
}

RawTerminal::~RawTerminal() {
    if (rawFd < 0)
        return;
    for (size_t i = 0; i < 4; i++)
        sigaction(RESTORING_SIGNALS[i], &previousActions[i], nullptr);
    tcsetattr(rawFd, TCSANOW, &savedMode);
    rawFd = -1;
}

LiveKeys::LiveKeys(int fd, Console &console, Actions actions)
    : fd(fd), console(console), actions(std::move(actions)), terminal(fd) {
    // Started last, when the terminal is already set up and the members that run() uses exist.
    reader = std::thread([this] { run(); });
}

// The join comes before the status line is cleared, or the thread could draw it again. It can take
// one poll timeout plus a running callback. The callbacks run on that thread, so they must not
// destroy this object.
LiveKeys::~LiveKeys() {
    stopping = true;
    reader.join();
    if (actions.statusLine)
        console.status("");
}

void LiveKeys::run() {
    // Lives across reads, so an arrow whose bytes arrive in two reads is still put together.
    KeyDecoder decoder;
    while (!stopping) {
        if (actions.statusLine) {
            std::string line = actions.statusLine();
            if (!line.empty())
                console.status(line);
        }
        pollfd wait{fd, POLLIN, 0};
        // The timeout sets the pace of the status line while no key comes, and bounds how long it
        // takes to notice stopping.
        if (poll(&wait, 1, 250) <= 0 || (wait.revents & POLLIN) == 0)
            continue;
        unsigned char bytes[64];
        ssize_t count = read(fd, bytes, sizeof bytes);
        if (count <= 0) {
            // The terminal has gone: no more keys, but the status goes on.
            if (count == 0)
                break;
            continue;
        }
        for (ssize_t i = 0; i < count; i++) {
            LiveKey key = decoder.feed(bytes[i]);
            if (key != LiveKey::none && actions.onKey)
                actions.onKey(key);
        }
    }
}

} // namespace host
