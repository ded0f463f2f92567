// CoreHandle: a client's handle on the host's playback core (service `cadm`).
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>

class CoreHandle {
  public:
    // Uses `token` when the core says it is valid, else asks the core for a new one (then owned).
    explicit CoreHandle(int32_t token = 0);
    ~CoreHandle();
    CoreHandle(const CoreHandle &) = delete;
    CoreHandle &operator=(const CoreHandle &) = delete;

    // n: CoreButton previous/play/pause/stop/next.
    void userButton(int32_t n);
    int32_t getStatus();
    // "file:" and the path for a local file; NULL when the core does not answer.
    const char *getCurrentPlaystring();
    int32_t getPosition();
    int32_t seek(int32_t ms);
    int32_t getVolume();
    void setVolume(int32_t volume);

    int32_t getToken() const { return token; }
    bool getOwnsToken() const { return ownsToken; }

    // Number of live CoreHandles of this component.
    static int getLiveHandles();

  private:
    int32_t token = 0;
    bool ownsToken = false;
};
