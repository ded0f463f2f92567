// CoreHandle: the shared core-service instance and the handle's token.
#include "runtime/corehandle.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "runtime/hostapi.h"
#include "runtime/servicei.h"
#include "runtime/std.h"

namespace {
// Shared by every CoreHandle of the component; not locked.
Dispatchable *coreService = nullptr;
int liveHandles = 0;
} // namespace

CoreHandle::CoreHandle(int32_t wantedToken) {
    if (coreService == nullptr) {
        ASSERT_AT(api != NULL, "corehandle", 45);
        if (api != nullptr) {
            Dispatchable *s = api->enumService(ServiceType::cadm, 0);
            ASSERTPR_AT(s, "Core Admin non present!", "corehandle", 47);
            coreService = takeServiceInstance(s);
        }
    }
    liveHandles++;
    if (dispatchCall<int32_t>(coreService, CoreCode::isValidToken, 0, wantedToken) != 0) {
        token = wantedToken;
        ownsToken = false;
    } else {
        token = dispatchCall<int32_t>(coreService, CoreCode::newToken, 0, static_cast<const char *>(nullptr));
        ownsToken = true;
    }
}

CoreHandle::~CoreHandle() {
    if (ownsToken)
        dispatchSend(coreService, CoreCode::freeToken, token);
    liveHandles--;
    if (liveHandles == 0 && coreService != nullptr) {
        if (api != nullptr)
            api->releaseService(coreService);
        coreService = nullptr;
    }
}

void CoreHandle::userButton(int32_t n) {
    dispatchSend(coreService, CoreCode::userButton, token, n);
}

int32_t CoreHandle::getStatus() {
    return dispatchCall<int32_t>(coreService, CoreCode::getStatus, 0, token);
}

const char *CoreHandle::getCurrentPlaystring() {
    return dispatchCall<const char *>(coreService, CoreCode::getCurrentPlaystring, nullptr, token);
}

int32_t CoreHandle::getPosition() {
    return dispatchCall<int32_t>(coreService, CoreCode::getPosition, 0, token);
}

int32_t CoreHandle::seek(int32_t ms) {
    return dispatchCall<int32_t>(coreService, CoreCode::seek, 0, token, ms);
}

int32_t CoreHandle::getVolume() {
    return dispatchCall<int32_t>(coreService, CoreCode::getVolume, 0, token);
}

void CoreHandle::setVolume(int32_t volume) {
    dispatchSend(coreService, CoreCode::setVolume, token, volume);
}

int CoreHandle::getLiveHandles() {
    return liveHandles;
}
