// The component as the host meets it: its identity, its one factory, and a new command per request.
#include "quastel/component/identity.h"
#include "quastel/component/quastel_component.h"
#include "runtime/dispatchcall.h"
#include "runtime/guid.h"
#include "tests/quastel/quastel_host.h"

#include <gtest/gtest.h>

namespace {

// Plays the host's part from start to end: asks for the identity, registers, requests and releases
// commands, deregisters and destroys. The third argument of dispatchCall is the result when nobody
// answers, so it is chosen to differ from the expected answer.
TEST(QuastelComponent, RegistersOneContextCommandFactory) {
    quasteltest::QuastelHost host;
    QuastelComponent component;
    Dispatchable *client = component.asComponentDispatchable();
    EXPECT_STREQ(dispatchCall<const char *>(client, ComponentClientCode::getName, nullptr),
                 "File System Playlist Context Menu Component");
    EXPECT_STREQ(
        guidToString(dispatchCall<GUID>(client, ComponentClientCode::getGuid, INVALID_GUID)).getValue(),
        "{48063DEE-B643-46CB-9BFE-D20FF18A1364}");

    // The message carries a HostApi pointer, so the host is converted to that type before it is
    // sent.
    HostApi *hostApi = &host;
    dispatchSend(client, ComponentClientCode::registerServices, hostApi);
    ASSERT_EQ(host.registered.size(), 1u);
    Dispatchable *factory = host.registered[0];
    EXPECT_EQ(dispatchCall<int32_t>(factory, ServiceFactoryCode::getServiceType, 0), 0x63636D64);
    EXPECT_STREQ(dispatchCall<const char *>(factory, ServiceFactoryCode::getServiceName, nullptr),
                 "Context menu entry");
    // The fallback here is the component's own id, so INVALID_GUID can only be the factory's
    // answer.
    EXPECT_EQ(dispatchCall<GUID>(factory, ServiceFactoryCode::getGuid, QUASTEL_COMPONENT_GUID), INVALID_GUID);

    // Each request makes a command of its own; releasing one leaves the other.
    Dispatchable *first = dispatchCall<Dispatchable *>(factory, ServiceFactoryCode::getInterface, nullptr);
    Dispatchable *second = dispatchCall<Dispatchable *>(factory, ServiceFactoryCode::getInterface, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(component.getCommandFactory().getNumInstances(), 2);
    // The factory answers 1 for an instance it still holds and 0 once that is gone, so a second
    // release of the same pointer leaves the count at 1.
    EXPECT_EQ(dispatchCall<int32_t>(factory, ServiceFactoryCode::releaseInterface, 0, first), 1);
    EXPECT_EQ(dispatchCall<int32_t>(factory, ServiceFactoryCode::releaseInterface, 0, first), 0);
    EXPECT_EQ(component.getCommandFactory().getNumInstances(), 1);
    // The second command still answers after the first was released, even with a null item list.
    EXPECT_STREQ(
        dispatchCall<const char *>(second, 3, nullptr, static_cast<Dispatchable *>(nullptr), int32_t{0}),
        "Copy to...");

    // Deregistering comes before onDestroy, while the component can still hand its factory back to
    // the host.
    dispatchSend(client, ComponentClientCode::deregisterServices);
    EXPECT_EQ(host.deregistered.size(), 1u);
    dispatchSend(client, ComponentClientCode::onDestroy);
}

} // namespace
