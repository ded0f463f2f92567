// A stand-in report agent. AGENT_VERSION sets what FCLibraryVersion answers (no export without it);
// EX_ANSWER and PLAIN_ANSWER add the two initialisation exports with those answers.
#include "stand_in_log.h"

#include <cstdint>

#define AGENT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

__attribute__((constructor)) void agentLoaded() {
    standInLog("agent loaded");
}
__attribute__((destructor)) void agentUnloaded() {
    standInLog("agent unloaded");
}

} // namespace

#ifdef AGENT_VERSION
AGENT_EXPORT int FCLibraryVersion(int argument) {
    standInLog("agent FCLibraryVersion " + std::to_string(argument));
    return AGENT_VERSION;
}
AGENT_EXPORT void FCCleanup() {
    standInLog("agent FCCleanup");
}
#endif

#ifdef EX_ANSWER
AGENT_EXPORT int FCInitializeWithManifestInternalEx(const int32_t *values) {
    standInLog("agent FCInitializeWithManifestInternalEx " + std::to_string(values[0]) + " " +
               std::to_string(values[1]) + " " + std::to_string(values[2]) + " " + std::to_string(values[3]));
    return EX_ANSWER;
}
#endif

#ifdef PLAIN_ANSWER
AGENT_EXPORT int FCInitializeWithManifestInternal(int first, int second) {
    standInLog("agent FCInitializeWithManifestInternal " + std::to_string(first) + " " +
               std::to_string(second));
    return PLAIN_ANSWER;
}
#endif
