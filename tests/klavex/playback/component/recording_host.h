// The player component's tests' host: the shared fake host, with the order of the codes it was
// sent, the host's converters and its playlist item.
#pragma once

#include <vector>

#include "tests/support/fake_host.h"

using HostItem = support::HostItem;
using PrefsPageCall = support::PrefsPageCall;

// A converter factory of the host, answering its type and its service name (or no name, for NULL).
class NamedFactory final : public support::HostServiceFactory {
  public:
    explicit NamedFactory(const char *name)
        : HostServiceFactory(
              ServiceType::conv, INVALID_GUID, [](void *) -> Dispatchable * { return nullptr; }, nullptr,
              nullptr, name) {}
};

class RecordingHost final : public support::FakeHost {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // Every message code received, in order.
    std::vector<int> codes;
    // What enumService(conv, n) yields ahead of the registered converters.
    std::vector<Dispatchable *> &converters = hostFactories;
    // The playlist item {45F3F7C1-...}, or NULL when the host has none.
    HostItem *playlistItem = nullptr;
};
