// CoreHandle: the shared core-service instance and the handle's token.
#include "runtime/corehandle.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "runtime/hostapi.h"
#include "runtime/servicei.h"
#include "runtime/std.h"

#include <atomic>
#include <mutex>

namespace {
// Shared by every CoreHandle of the component. Handles are made and dropped on several threads
// (playback, remote control, file moves), so the lookup, the count and the release happen under
// one lock (recursive, so that a host answering a lookup may itself make a handle). Live handles
// read the instance outside the lock, hence the atomic.
std::atomic<Dispatchable *> coreService{nullptr};
int liveHandles = 0;

std::recursive_mutex &sharedCoreLock() {
    static std::recursive_mutex lock;
    return lock;
}
} // namespace

CoreHandle::CoreHandle(int32_t wantedToken) {
    std::unique_lock<std::recursive_mutex> guard(sharedCoreLock());
    if (coreService == nullptr) {
        ASSERT_AT(api != NULL, "corehandle", 45);
        if (api != nullptr) {
            Dispatchable *s = api->enumService(ServiceType::cadm, 0);
            ASSERTPR_AT(s, "Core Admin non present!", "corehandle", 47);
            coreService = takeServiceInstance(s);
        }
    }
    liveHandles++;
    guard.unlock();
    if (dispatchCall<int32_t>(coreService.load(), CoreCode::isValidToken, 0, wantedToken) != 0) {
        token = wantedToken;
        ownsToken = false;
    } else {
        token = dispatchCall<int32_t>(coreService.load(), CoreCode::newToken, 0,
                                      static_cast<const char *>(nullptr));
        ownsToken = true;
    }
}

CoreHandle::~CoreHandle() {
    if (ownsToken)
        dispatchSend(coreService.load(), CoreCode::freeToken, token);
    std::lock_guard<std::recursive_mutex> guard(sharedCoreLock());
    liveHandles--;
    if (liveHandles == 0 && coreService.load() != nullptr) {
        if (api != nullptr)
            api->releaseService(coreService.load());
        coreService = nullptr;
    }
}

void CoreHandle::userButton(int32_t n) {
    dispatchSend(coreService.load(), CoreCode::userButton, token, n);
}

int32_t CoreHandle::getStatus() {
    return dispatchCall<int32_t>(coreService.load(), CoreCode::getStatus, 0, token);
}

const char *CoreHandle::getCurrentPlaystring() {
    return dispatchCall<const char *>(coreService.load(), CoreCode::getCurrentPlaystring, nullptr, token);
}

int32_t CoreHandle::getPosition() {
    return dispatchCall<int32_t>(coreService.load(), CoreCode::getPosition, 0, token);
}

int32_t CoreHandle::seek(int32_t ms) {
    return dispatchCall<int32_t>(coreService.load(), CoreCode::seek, 0, token, ms);
}

int32_t CoreHandle::getVolume() {
    return dispatchCall<int32_t>(coreService.load(), CoreCode::getVolume, 0, token);
}

void CoreHandle::setVolume(int32_t volume) {
    dispatchSend(coreService.load(), CoreCode::setVolume, token, volume);
}

int CoreHandle::getLiveHandles() {
    std::lock_guard<std::recursive_mutex> guard(sharedCoreLock());
    return liveHandles;
}
