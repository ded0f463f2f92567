// Starting the crash-report agent. Once started it stays loaded for the life of the process; its
// clean-up export is never called.
#include "launcher/report_agent.h"

#include "launcher/program_folder.h"

#include <cstdint>

namespace {

const char AGENT_FILE_NAME[] = "libfullsoft.so";

using LibraryVersionFunction = int (*)(int);
using InitializeExFunction = int (*)(const int32_t *);
using InitializeFunction = int (*)(int, int);

} // namespace

const std::array<const char *, ReportAgent::EXPORT_COUNT> ReportAgent::exportNames = {
    "FCCreateKey",
    "FCCreatePersistentKey",
    "FCCreateCounter",
    "FCCreatePersistentCounter",
    "FCAddDataToKey",
    "FCAddIntToKey",
    "FCAddStringToKey",
    "FCAddDateToKey",
    "FCSetCounter",
    "FCIncrementCounter",
    "FCDecrementCounter",
    "FCGetCounter",
    "FCRegisterMemory",
    "FCUnregisterMemory",
    "FCExceptionHandler",
    "FCTraceInternal",
    "FCAssertInternal1",
    "FCCleanup",
    "FCAssertParamInternal1",
    "FCTraceParamInternal",
    "FCLibraryVersion",
    "FCInitializeWithManifestInternal",
    "FCInitializeWithManifestInternalEx",
    "FCTriggerInternal1",
    "FCCreateSupportIncidentInternal",
    "FCSetUIState",
    "FCClearKeys",
    "FCClearCounters",
    "FCClearKey",
    "FCDeleteKey",
    "FCStartTimer",
    "FCHeartbeatTimer",
    "FCEndTimer",
};

int ReportAgent::start(const std::string &programPath) {
    // An agent already in the process is used but never unloaded by us.
    module = platform::findLoadedLibrary(AGENT_FILE_NAME);
    ownsModule = false;
    if (module == nullptr) {
        // Without a folder there is no "beside the program"; a bare name would be searched for.
        if (programPath.find('/') == std::string::npos)
            return 1;
        module = platform::loadLibrary((folderOf(programPath) + "/" + AGENT_FILE_NAME).c_str());
        ownsModule = module != nullptr;
    }
    if (module == nullptr)
        return 1;
    for (size_t i = 0; i < EXPORT_COUNT; i++)
        exports[i] = platform::findSymbol(module, exportNames[i]);
    int status = initialise();
    if (status != 0 && status != 3)
        stopUsing();
    return status;
}

int ReportAgent::initialise() const {
    auto libraryVersion = reinterpret_cast<LibraryVersionFunction>(exports[LIBRARY_VERSION]);
    if (libraryVersion == nullptr || libraryVersion(8) <= 5)
        return 1;
    if (auto initializeEx =
            reinterpret_cast<InitializeExFunction>(exports[INITIALIZE_WITH_MANIFEST_INTERNAL_EX])) {
        const int32_t manifest[4] = {1, 8, 0, 0};
        return initializeEx(manifest);
    }
    if (auto initialize = reinterpret_cast<InitializeFunction>(exports[INITIALIZE_WITH_MANIFEST_INTERNAL]))
        return initialize(8, 0);
    return 1;
}

void ReportAgent::stopUsing() {
    // An owned agent is unloaded; for one found already loaded this only gives back the reference
    // the lookup took, and the agent stays in the process.
    platform::unloadLibrary(module);
    module = nullptr;
    ownsModule = false;
    exports.fill(nullptr);
}

const char *ReportAgent::statusMessage(int status) {
    switch (status) {
    case 0:
        return "(QFA)Talkback managed to startup hooray crash at will commander\n";
    case 1:
        return "(QFA)Talkback error: Can't initialize.\n";
    case 2:
        return "(QFA)Talkback error: Not initialized.\n";
    case 3:
        return "(QFA)Talkback error: Already initialized.\n";
    case 4:
        return "(QFA)Talkback error: Failure.\n";
    case 5:
        return "(QFA)Talkback error: Out of memory.\n";
    case 6:
        return "(QFA)Talkback error: Invalid parameter.\n";
    default:
        return "(QFA)Talkback error: Unknown error status.\n";
    }
}
