// A stand-in host kernel: logs every message it gets, asks the launcher's callbacks a few
// questions during run, and answers run with STUDIO_TEST_KERNEL_EXIT (run stays unanswered when
// that is unset). With STUDIO_TEST_KERNEL_NULL=1 zentil_getKernel gives no object. Built with
// WITHOUT_EXPORT it has no zentil_getKernel at all.
#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"
#include "stand_in_log.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// This runs when the library is closed or the process ends, so its place in the log shows how long
// the kernel stayed loaded.
__attribute__((destructor)) void kernelUnloaded() {
    standInLog("kernel unloaded");
}

std::string askCallbacks(Dispatchable *callbacks, int message, int argumentCount) {
    int32_t values[3] = {11, 22, 33};
    void *arguments[3] = {&values[0], &values[1], &values[2]};
    // Starting at -1 makes an untouched slot visible in the log: a refused question reads "-> 0
    // -1", an answered one "-> 1 1".
    int32_t result = -1;
    int known = callbacks->dispatch(message, &result, arguments, argumentCount);
    return "callbacks " + std::to_string(message) + "/" + std::to_string(argumentCount) + " -> " +
           std::to_string(known) + " " + std::to_string(result);
}

class StandInKernel final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        std::string line = std::to_string(message) + " args=" + std::to_string(argumentCount) +
                           (result == nullptr ? " result=null" : " result=slot");
        switch (message) {
        case KernelCode::setAppDirectory:
        case KernelCode::setAppName:
            // Each argument is a pointer to the value, so a text arrives as a pointer to a const
            // char * and has to be dereferenced once before use.
            standInLog(line + " [" + *static_cast<const char **>(arguments[0]) + "]");
            return 1;
        case KernelCode::setAppInstance: {
            void *handle = *static_cast<void **>(arguments[0]);
            // A null name makes dlopen return the handle of the main program, which is what the
            // launcher is expected to send as its instance.
            void *mainProgram = dlopen(nullptr, RTLD_NOW);
            standInLog(line + (handle == mainProgram ? " main-program" : " other-handle"));
            return 1;
        }
        case KernelCode::setAppIcon:
            standInLog(line + " icon=" +
                       std::to_string(reinterpret_cast<uintptr_t>(*static_cast<void **>(arguments[0]))));
            return 1;
        case KernelCode::run: {
            standInLog(line + " [" + *static_cast<const char **>(arguments[0]) + "]");
            auto *callbacks = *static_cast<Dispatchable **>(arguments[1]);
            // The first two questions have a known message with its right argument count. The
            // other three are to be refused: two for a wrong count, the last for an unknown
            // message.
            standInLog(askCallbacks(callbacks, 1000, 1));
            standInLog(askCallbacks(callbacks, 2000, 3));
            standInLog(askCallbacks(callbacks, 1000, 2));
            standInLog(askCallbacks(callbacks, 2000, 1));
            standInLog(askCallbacks(callbacks, 3000, 1));
            const char *exitCode = std::getenv("STUDIO_TEST_KERNEL_EXIT");
            // Without an exit code the result slot stays unwritten and 0 is returned, which tells
            // the launcher that nobody answered.
            if (exitCode == nullptr)
                return 0;
            *static_cast<int32_t *>(result) = std::atoi(exitCode);
            return 1;
        }
        default:
            standInLog(line + " unexpected");
            return 0;
        }
    }
};

[[maybe_unused]] StandInKernel kernel; // handed out by zentil_getKernel, which WITHOUT_EXPORT leaves out

} // namespace

#ifndef WITHOUT_EXPORT
// C linkage keeps the name unmangled and the visibility exports it, so a lookup by this plain name
// finds it.
extern "C" __attribute__((visibility("default"))) Dispatchable *zentil_getKernel(void *argument) {
    // The call is logged before the null answer is chosen, so the log shows it in both cases.
    standInLog(std::string("kernel zentil_getKernel ") + (argument == nullptr ? "null" : "non-null"));
    const char *giveNull = std::getenv("STUDIO_TEST_KERNEL_NULL");
    if (giveNull != nullptr && std::strcmp(giveNull, "1") == 0)
        return nullptr;
    // The object is static in this library: the caller must not delete it, nor use it once the
    // library is unloaded.
    return &kernel;
}
#endif
