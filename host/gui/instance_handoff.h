// The window's side of the hand-over: it listens for the songs a second studio gives it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/kernel/instance_socket.h"

class QSocketNotifier;

namespace host {

// The running side: every connection's inputs (none: "come to the front") reach onInputs on the
// event-loop thread. Where another program listens already, this one does not (listening() is
// false) and leaves its socket alone.
class InstanceListener {
  public:
    InstanceListener(const std::string &socketPath, std::function<void(std::vector<std::string>)> onInputs);
    ~InstanceListener();
    InstanceListener(const InstanceListener &) = delete;
    InstanceListener &operator=(const InstanceListener &) = delete;
    bool listening() const;

  private:
    struct Peer;
    void accept();
    void read(Peer &peer);

    std::string path;
    int listener = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::unique_ptr<Peer>> peers;
    std::function<void(std::vector<std::string>)> onInputs;
};

} // namespace host
