// Service bookkeeping and the host's configuration items.
#include "host/api/cfg_registry.h"
#include "host/api/host_cfg_item.h"
#include "host/api/service_registry.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// A factory that makes one instance per request and records what it was given back.
class CountingFactory : public Dispatchable {
  public:
    CountingFactory(int32_t type, GUID guid, ServiceRegistry &registry)
        : type(type), guid(guid), registry(registry) {}
    virtual ~CountingFactory() = default;
    // Returns 1 for a message it answers, with the answer written through result, and 0 for one it
    // doesn't know.
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        switch (message) {
        case ServiceFactoryCode::getServiceType:
            dispatchResult<int32_t>(result, type);
            return 1;
        case ServiceFactoryCode::getGuid:
            dispatchResult<GUID>(result, guid);
            return 1;
        case ServiceFactoryCode::getInterface: {
            // Two instances are handed out in turn, so two requests in a row get different
            // pointers; a third would get the first one again.
            Dispatchable *instance = &instances[made++ % 2];
            // The instance is reported to the registry before it is returned, tying it to this
            // factory. The test's count of outstanding instances and its later releases rest on
            // this call.
            registry.lockInstance(this, instance);
            dispatchResult<Dispatchable *>(result, instance);
            return 1;
        }
        case ServiceFactoryCode::releaseInterface:
            // Keeping the pointer lets the test check which instance came back and that a refused
            // second release did not reach the factory.
            released.push_back(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0));
            dispatchResult<int32_t>(result, 1);
            return 1;
        default:
            return 0;
        }
    }
    // Answers no message; the test uses only the address of an instance.
    struct Instance : Dispatchable {
        int dispatch(int, void *, void **, int) override { return 0; }
        virtual ~Instance() = default;
    };
    int32_t type;
    GUID guid;
    ServiceRegistry &registry;
    Instance instances[2];
    int made = 0;
    std::vector<Dispatchable *> released;
};

TEST(ServiceRegistry, FindsFactoriesByTypeAndGuidAndGivesInstancesBack) {
    ServiceRegistry registry;
    const GUID special = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    CountingFactory first(ServiceType::conv, INVALID_GUID, registry),
        other(ServiceType::mtdt, special, registry), second(ServiceType::conv, INVALID_GUID, registry);
    // The first factory is in the list twice on purpose: the second registration must add no
    // entry, so conv has indexes 0 and 1 and nothing at 2.
    for (Dispatchable *factory : {static_cast<Dispatchable *>(&first), static_cast<Dispatchable *>(&other),
                                  static_cast<Dispatchable *>(&second), static_cast<Dispatchable *>(&first)})
        registry.registerFactory(factory);
    EXPECT_EQ(registry.enumerate(ServiceType::conv, 0), &first);
    EXPECT_EQ(registry.enumerate(ServiceType::conv, 1), &second);
    EXPECT_EQ(registry.enumerate(ServiceType::conv, 2), nullptr)
        << "a factory registered twice is listed once";
    EXPECT_EQ(registry.enumerate(ServiceType::conv, -1), nullptr);
    EXPECT_EQ(registry.findByGuid(special), &other);
    // Two registered factories carry INVALID_GUID, yet looking it up must find neither of them.
    EXPECT_EQ(registry.findByGuid(INVALID_GUID), nullptr);

    Dispatchable *a = registry.takeInstance(&first);
    Dispatchable *b = registry.takeInstance(&first);
    EXPECT_NE(a, b);
    EXPECT_EQ(registry.outstandingInstances(), 2);
    // b is released before a, so release cannot depend on the order of taking. The second release
    // of b returns 0 and leaves the factory's record at one entry.
    EXPECT_EQ(registry.releaseInstance(b), 1);
    EXPECT_EQ(registry.releaseInstance(b), 0) << "an instance is given back once";
    ASSERT_EQ(first.released.size(), 1u);
    EXPECT_EQ(first.released[0], b);

    // Instance a is still out here. Deregistering moves the second factory up to index 0 but must
    // keep the bookkeeping for a, so its release still returns 1.
    registry.deregisterFactory(&first);
    EXPECT_EQ(registry.enumerate(ServiceType::conv, 0), &second);
    EXPECT_EQ(registry.releaseInstance(a), 1) << "an instance outlives its factory's deregistration";
}

TEST(HostCfgItem, AnswersTheItemMessagesFromTheSettingsStore) {
    SettingsStore store;
    // The items work on the store and the registry gets bare pointers to them, so the store is
    // declared first and the registry last: destruction then runs registry, items, store.
    auto items = makeHostCfgItems(store);
    CfgRegistry registry;
    for (auto &item : items)
        registry.addHostItem(item.get());
    Dispatchable *playlist = registry.findByGuid(HOST_PLAYLIST_CFGITEM_GUID);
    ASSERT_NE(playlist, nullptr);
    // An attribute name alone leads to the item that owns it, here a different item from the
    // playlist one.
    EXPECT_EQ(registry.findByAttribute("Crossfade on next"),
              registry.findByGuid(HOST_CROSSFADE_TIMING_CFGITEM_GUID));
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::getNumAttributes, 0), 3);
    EXPECT_STREQ(dispatchCall<const char *>(playlist, CfgItemCode::enumAttribute, nullptr, int32_t{2}),
                 "Repeat");
    // Attributes are counted from 0, so with three of them index 2 is the last and 3 is past the
    // end. The null expected differs from the "x" passed in, so a pass shows that the item itself
    // answered.
    EXPECT_EQ(dispatchCall<const char *>(playlist, CfgItemCode::enumAttribute, "x", int32_t{3}), nullptr);
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::getAttributeType, -1, "shuffle"),
              AttributeType::boolean);
    // An attribute this item does not have gives type 0, not the -1 passed in.
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::getAttributeType, -1, "Volume"), 0);
    EXPECT_STREQ(
        dispatchCall<const char *>(playlist, CfgItemCode::getAttributeConfigGroup, nullptr, "Repeat"),
        "studio.configgroup.bool");
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::getDataLen, 0, "Repeat"), 2)
        << "default and terminator";
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::setData, 0, "Repeat", "1"), 1);
    EXPECT_EQ(store.get(SettingsSection::settings, "Repeat"), "1");
    char buffer[4] = {};
    // The name is matched without regard to case: the value set as "Repeat" is read as "REPEAT".
    // The last argument is the buffer's size, which has room for "1" and its terminator.
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::getData, 0, "REPEAT", static_cast<char *>(buffer),
                                    int32_t{4}),
              1);
    EXPECT_STREQ(buffer, "1");
    // Both reading and writing an unknown attribute give -1, which differs from the 0 passed in
    // and from the 1 of a success.
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::getData, 0, "Nope", static_cast<char *>(buffer),
                                    int32_t{4}),
              -1);
    EXPECT_EQ(dispatchCall<int32_t>(playlist, CfgItemCode::setData, 0, "Nope", "1"), -1);
}

} // namespace
} // namespace host
