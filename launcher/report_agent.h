// The crash-report agent libfullsoft.so, started from beside the program when it is installed.
#pragma once

#include "platform/dynlib/dynamic_library.h"

#include <array>
#include <cstddef>

class ReportAgent {
  public:
    // The agent's exports, bound by name; the launcher calls only the version and the two
    // initialisation exports.
    enum Export : size_t {
        CREATE_KEY,
        CREATE_PERSISTENT_KEY,
        CREATE_COUNTER,
        CREATE_PERSISTENT_COUNTER,
        ADD_DATA_TO_KEY,
        ADD_INT_TO_KEY,
        ADD_STRING_TO_KEY,
        ADD_DATE_TO_KEY,
        SET_COUNTER,
        INCREMENT_COUNTER,
        DECREMENT_COUNTER,
        GET_COUNTER,
        REGISTER_MEMORY,
        UNREGISTER_MEMORY,
        EXCEPTION_HANDLER,
        TRACE_INTERNAL,
        ASSERT_INTERNAL1,
        CLEANUP,
        ASSERT_PARAM_INTERNAL1,
        TRACE_PARAM_INTERNAL,
        LIBRARY_VERSION,
        INITIALIZE_WITH_MANIFEST_INTERNAL,
        INITIALIZE_WITH_MANIFEST_INTERNAL_EX,
        TRIGGER_INTERNAL1,
        CREATE_SUPPORT_INCIDENT_INTERNAL,
        SET_UI_STATE,
        CLEAR_KEYS,
        CLEAR_COUNTERS,
        CLEAR_KEY,
        DELETE_KEY,
        START_TIMER,
        HEARTBEAT_TIMER,
        END_TIMER,
        EXPORT_COUNT
    };

    // The export names, in the order of Export.
    static const std::array<const char *, EXPORT_COUNT> exportNames;

    // Starts the agent found beside the program at programPath (or one already loaded in the
    // process) and returns the status: 0 started, 1 cannot initialise, otherwise the agent's own
    // answer. For a status other than 0 and 3 the agent is no longer used afterwards.
    int start(const std::string &programPath);

    // The debugger-output message for a status.
    static const char *statusMessage(int status);

    bool inUse() const { return module != nullptr; }
    bool owned() const { return ownsModule; }
    void *exportAddress(Export which) const { return exports[which]; }

  private:
    int initialise() const;
    void stopUsing();

    platform::ModuleHandle module = nullptr;
    bool ownsModule = false;
    std::array<void *, EXPORT_COUNT> exports{};
};
