#include "host/gui/instance_handoff.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace host {

namespace {

// Some program listens at the address.
bool answers(const sockaddr_un &address) {
    int handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    bool connected = connect(handle, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(handle);
    return connected;
}

} // namespace

struct InstanceListener::Peer {
    int handle;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string received;
};

InstanceListener::InstanceListener(const std::string &socketPath,
                                   std::function<void(std::vector<std::string>)> onInputs)
    : path(socketPath), onInputs(std::move(onInputs)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket another window listens on is left to it; one left by a program that ended without
    // cleaning up (nobody answers) is taken over.
    if (answers(address))
        return;
    unlink(path.c_str());
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return;
    // Only the user may connect: the socket is made without access for anyone else.
    mode_t previous = umask(0077);
    bool bound = bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    umask(previous);
    if (!bound || ::listen(listener, 4) != 0) {
        close(listener);
        listener = -1;
        return;
    }
    notifier = std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { accept(); });
}

InstanceListener::~InstanceListener() {
    notifier.reset();
    for (auto &peer : peers) {
        peer->notifier.reset();
        close(peer->handle);
    }
    if (listener >= 0) {
        close(listener);
        unlink(path.c_str());
    }
}

bool InstanceListener::listening() const {
    return listener >= 0;
}

void InstanceListener::accept() {
    int handle = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (handle < 0)
        return;
    auto peer = std::make_unique<Peer>(Peer{handle, nullptr, {}});
    Peer *raw = peer.get();
    peer->notifier = std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read);
    QObject::connect(peer->notifier.get(), &QSocketNotifier::activated, [this, raw] { read(*raw); });
    peers.push_back(std::move(peer));
}

// Reads what arrived; at the end of the stream the lines are the inputs.
void InstanceListener::read(Peer &peer) {
    char buffer[4096];
    ssize_t count = ::read(peer.handle, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count > 0) {
        peer.received.append(buffer, static_cast<size_t>(count));
        if (peer.received.size() <= INSTANCE_MESSAGE_MOST_BYTES)
            return;
        peer.received.clear();
    }
    std::vector<std::string> inputs;
    std::istringstream lines(peer.received);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            inputs.push_back(line);
    // The notifier is in the middle of its own signal: it goes once that returns.
    peer.notifier->setEnabled(false);
    peer.notifier.release()->deleteLater();
    close(peer.handle);
    std::erase_if(peers, [&](const auto &held) { return held.get() == &peer; });
    // Inputs, or the request alone, bring the window to the front; a connection that sent nothing
    // (another program looking whether this one listens) does not.
    bool front = std::erase(inputs, INSTANCE_FRONT_REQUEST) > 0;
    if ((front || !inputs.empty()) && onInputs)
        onInputs(inputs);
}

} // namespace host
