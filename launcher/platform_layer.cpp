// Holding the platform layer: one reference taken, never released.
#include "launcher/platform_layer.h"

#include "platform/dynlib/dynamic_library.h"

void keepPlatformLayerLoaded(const std::string &kernelFolder) {
    platform::loadLibrary((kernelFolder + "/libplatform.so").c_str());
}
