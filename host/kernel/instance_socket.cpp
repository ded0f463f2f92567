// The sending side of the hand-over to a running window.
#include "host/kernel/instance_socket.h"

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace host {

// The path follows from the profile alone, so sender and listener agree on it and each profile has
// its own window.
std::string instanceSocketPath(const std::string &profileFolder) {
    return profileFolder + "/studio.socket";
}

// The message is one line per entry: the front request, then the paths, as in
// "#front\n/music/a.mid\n". True means that all bytes were written; no answer is read.
bool handToRunningInstance(const std::string &socketPath, const std::vector<std::string> &inputs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, hence >= and the + 1 in the copy below.
    if (socketPath.size() >= sizeof address.sun_path || !std::filesystem::exists(socketPath))
        return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    // A socket file can outlive its listener; connecting then fails and the caller carries on
    // alone.
    if (connect(handle, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(handle);
        return false;
    }
    std::string text = std::string(INSTANCE_FRONT_REQUEST) + "\n";
    for (const std::string &input : inputs) {
        // Relative paths are resolved here, because the receiver may have another working
        // directory.
        std::error_code code;
        std::filesystem::path absolute = std::filesystem::absolute(input, code);
        text += (code ? input : absolute.string()) + "\n";
    }
    bool sent = true;
    // write may take only part of the text, so each round goes on from the bytes already sent.
    for (size_t done = 0; done < text.size() && sent;) {
        ssize_t written = write(handle, text.data() + done, text.size() - done);
        sent = written > 0;
        done += written > 0 ? static_cast<size_t>(written) : 0;
    }
    close(handle);
    return sent;
}

} // namespace host
