// The launcher's messages to the kernel.
#include "host/kernel/kernel.h"

#include "platform/dynlib/dynamic_library.h"
#include "runtime/dispatchcall.h"

namespace host {

namespace {

// The folder of the library that holds the kernel: the data folder when studio sent none.
std::string ownFolder() {
    // The address of a function in this library is enough to find the file it was loaded from.
    std::string path = platform::modulePathOf(reinterpret_cast<const void *>(&runSession));
    size_t slash = path.find_last_of('/');
    // "/opt/studio/libzentil.so" gives "/opt/studio"; a bare file name gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

// Answers 1 for a message it knows and 0 for others; only run writes to result. The set messages
// store what run later uses, so they have to come before it.
int Kernel::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case KernelCode::setAppDirectory: {
        const char *folder = dispatchArgument<const char *>(arguments, argumentCount, 0);
        // The text is copied, so the sender's buffer need not outlast the call. Null becomes
        // empty, which run replaces with the library's own folder.
        self.dataFolder = folder != nullptr ? folder : "";
        return 1;
    }
    case KernelCode::setAppInstance:
        self.instance = dispatchArgument<void *>(arguments, argumentCount, 0);
        return 1;
    case KernelCode::setAppIcon:
        self.icon = dispatchArgument<void *>(arguments, argumentCount, 0);
        return 1;
    case KernelCode::setAppName: {
        const char *name = dispatchArgument<const char *>(arguments, argumentCount, 0);
        self.appName = name != nullptr ? name : "";
        return 1;
    }
    case KernelCode::run: {
        const char *commandLine = dispatchArgument<const char *>(arguments, argumentCount, 0);
        // The fallback folder goes into a copy, so identity() keeps reporting what was sent.
        KernelIdentity identity = self;
        if (identity.dataFolder.empty())
            identity.dataFolder = ownFolder();
        // The call returns only when the session is over, with its exit code as the result.
        dispatchResult<int32_t>(result, runSession(identity, commandLine != nullptr ? commandLine : ""));
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace host
