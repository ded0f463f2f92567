// The component's one host API object.
#include "runtime/hostapi.h"

HostApi *api = nullptr;
