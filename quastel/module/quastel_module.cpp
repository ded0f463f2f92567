// The context-command component library's one client. The runtime's exports hand it to the host.
#include "quastel/component/quastel_component.h"

namespace {
QuastelComponent quastelComponent;
}
