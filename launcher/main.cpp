// studio: starts the report agent and the host kernel, hands the kernel the program's identity and
// command line, and ends with the kernel's exit code.
#include "host/cli/usage_text.h"
#include "launcher/command_line.h"
#include "launcher/kernel_library.h"
#include "launcher/launcher_callbacks.h"
#include "launcher/platform_layer.h"
#include "launcher/program_folder.h"
#include "launcher/report_agent.h"

#include "platform/debugoutput/debug_output.h"
#include "platform/dynlib/dynamic_library.h"
#include "runtime/host_codes.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char APP_NAME[] = "Orvesk Vantor3";

// The agent stays loaded for the life of the process.
ReportAgent reportAgent;

} // namespace

int main(int argc, char **argv) {
    // Asked only for the version or the usage, studio answers before starting anything else.
    if (argc == 2) {
        std::string only = argv[1];
        if (only == "--version" || only == "--help" || only == "-h") {
            std::string text = only == "--version" ? host::versionText() : host::usageText();
            return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0
                       ? 0
                       : 1;
        }
    }

    std::string programPath = platform::programPath();

    int agentStatus = reportAgent.start(programPath);
    platform::debugOutput(ReportAgent::statusMessage(agentStatus));

    std::string folder = kernelFolderOf(folderOf(programPath));
    keepPlatformLayerLoaded(folder);
    KernelLibrary kernelLibrary;
    Dispatchable *kernel = kernelLibrary.load(folder);
    if (kernel == nullptr) {
        std::fprintf(stderr, "studio: %s\n", kernelLibrary.error().c_str());
        return 1;
    }

    const char *folderText = folder.c_str();
    void *folderArguments[] = {&folderText};
    kernel->dispatch(KernelCode::setAppDirectory, nullptr, folderArguments, 1);

    void *instance = platform::programHandle();
    void *instanceArguments[] = {&instance};
    kernel->dispatch(KernelCode::setAppInstance, nullptr, instanceArguments, 1);

    // Linux programs carry no icon resource: the kernel is given the null icon.
    void *icon = nullptr;
    void *iconArguments[] = {&icon};
    kernel->dispatch(KernelCode::setAppIcon, nullptr, iconArguments, 1);

    const char *name = APP_NAME;
    void *nameArguments[] = {&name};
    kernel->dispatch(KernelCode::setAppName, nullptr, nameArguments, 1);

    std::string commandLine = joinCommandLine(argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : argv);
    const char *commandLineText = commandLine.c_str();
    LauncherCallbacks callbacks;
    Dispatchable *callbacksObject = &callbacks;
    void *runArguments[] = {&commandLineText, &callbacksObject};
    int32_t exitCode = 0;
    if (kernel->dispatch(KernelCode::run, &exitCode, runArguments, 2) == 0)
        exitCode = 0;

    // Qt does not unload cleanly (the sanitizer build reports leaks in its unloaded libraries), and
    // the platform layer loads it only when a run needs windows: whatever Qt the kernel brought in
    // stays until the process ends.
    platform::findLoadedLibrary("libQt6Core.so.6");
    kernelLibrary.unload();
    return exitCode;
}
