// The launcher's answers to the kernel.
#include "launcher/launcher_callbacks.h"

#include <cstdint>

int LauncherCallbacks::dispatch(int message, void *result, void **, int argumentCount) {
    bool known = (message == 1000 && argumentCount == 1) || (message == 2000 && argumentCount == 3);
    if (!known)
        return 0;
    // The answer goes into result, while the return value only says whether the message was known;
    // an unknown one leaves result untouched.
    if (result != nullptr)
        *static_cast<int32_t *>(result) = 1;
    return 1;
}
