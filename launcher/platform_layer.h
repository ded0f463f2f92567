// The platform layer the host kernel links, held for the life of the process.
#pragma once

#include <string>

// Loads <kernelFolder>/libplatform.so and never gives it back, so unloading the kernel at the end
// leaves it, and the window system and synthesizer libraries it brings in, in the process until
// the process ends, as when the program file linked it. Nothing happens when it cannot be loaded:
// loading the kernel then reports what is missing.
void keepPlatformLayerLoaded(const std::string &kernelFolder);
