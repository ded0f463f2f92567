// Songs given to a second studio while the windowed mode runs go to the running one, over a
// local socket in the profile folder that only the user can reach.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace host {

std::string instanceSocketPath(const std::string &profileFolder);

// Sends the inputs (made absolute) to the windowed mode listening there, which comes to the front;
// false when none listens, so the caller plays them itself (or opens its own window).
bool handToRunningInstance(const std::string &socketPath, const std::vector<std::string> &inputs);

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
