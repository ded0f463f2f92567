// The library's one export: the kernel object.
#include "host/kernel/kernel.h"

extern "C" __attribute__((visibility("default"))) Dispatchable *zentil_getKernel(void *) {
    static host::Kernel kernel;
    return &kernel;
}
