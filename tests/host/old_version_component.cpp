// A component library built for another component version; the host must skip it.
#include "runtime/dispatchable.h"

extern "C" {
__attribute__((visibility("default"))) int ZOC_getVersion() {
    return 6;
}
__attribute__((visibility("default"))) int ZOC_init(void *) {
    return 1;
}
__attribute__((visibility("default"))) Dispatchable *ZOC_enumComponent(int) {
    return nullptr;
}
}
