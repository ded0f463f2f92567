// The player component library's one client. The runtime's exports hand it to the host.
#include "klavex/playback/component/klavex_component.h"

namespace {
KlavexComponent klavexComponent;
}
