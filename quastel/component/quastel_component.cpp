// The context-command component.
#include "quastel/component/quastel_component.h"

#include "quastel/component/identity.h"

QuastelComponent::QuastelComponent()
    : ComponentClient(QUASTEL_COMPONENT_NAME), commandFactory(ServiceType::ccmd, QUASTEL_SERVICE_NAME) {
    // The factory is a member, so the pointer registered here stays valid for as long as the
    // component lives.
    registerService(&commandFactory);
}

GUID QuastelComponent::getGuid() {
    return QUASTEL_COMPONENT_GUID;
}
