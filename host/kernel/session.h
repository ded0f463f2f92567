// One run of the kernel: from the command line to the exit code.
#pragma once

#include <string>

namespace host {

struct KernelIdentity {
    std::string dataFolder; // the program's folder; components are in its zocs/ folder
    void *instance = nullptr;
    void *icon = nullptr;
    std::string appName;
};

// Exit codes: 0 success, 1 something could not be done, 2 the command line is wrong.
int runSession(const KernelIdentity &identity, const std::string &commandLine);

} // namespace host
