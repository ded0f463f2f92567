// The component lifecycle as the host drives it: exports, ComponentClient messages and resources.
#include "runtime/component.h"
#include "runtime/guid.h"
#include "tests/runtime/assertion_log.h"
#include "tests/runtime/test_component.h"
#include "tests/runtime/test_host.h"

#include <gtest/gtest.h>

namespace {

// Unlike a fixture that installs the host itself, this one leaves the component unregistered,
// because registration is what many tests examine. Those that need it call registerWithHost()
// first.
class RuntimeComponentTest : public ::testing::Test {
  protected:
    AssertionLog log;
    TestHost host;
    TestComponent component;

    // Returns whether the message was handled; the answer itself goes to result. An empty list is
    // passed as null with a count of 0.
    int send(int message, void *result = nullptr, std::vector<void *> arguments = {}) {
        return component.host()->dispatch(message, result, arguments.empty() ? nullptr : arguments.data(),
                                          static_cast<int>(arguments.size()));
    }
    void registerWithHost() {
        // Each argument is the address of a value. Here the value is itself a pointer, so the
        // address of a local pointer is passed.
        HostApi *hostApi = &host;
        send(ComponentClientCode::registerServices, nullptr, {&hostApi});
    }
    int notify(int cmd) {
        // The 77 travels as the second argument and the tests expect it back as the result. The
        // result starts at -1, so an unanswered message cannot look like success.
        int32_t arguments[5] = {cmd, 77, 0, 0, 0};
        int32_t result = -1;
        send(ComponentClientCode::onNotify, &result,
             {&arguments[0], &arguments[1], &arguments[2], &arguments[3], &arguments[4]});
        return result;
    }
    Dispatchable *cfgInterface(int32_t index) {
        // A deliberate non-null marker, never followed. If the message left the result alone it
        // would still be there, so a null proves that the component wrote it.
        Dispatchable *item = reinterpret_cast<Dispatchable *>(1);
        send(ComponentClientCode::getCfgInterface, &item, {&index});
        return item;
    }
};

TEST_F(RuntimeComponentTest, ExportsAnswerTheVersionTheHandleAndTheOneClient) {
    EXPECT_EQ(ZOC_getVersion(), 7);
    // Only the address matters: it stands in for the module handle, which must come back
    // unchanged.
    int moduleTag = 0;
    EXPECT_EQ(ZOC_init(&moduleTag), 1);
    void *handle = nullptr;
    EXPECT_EQ(send(ComponentClientCode::getModuleHandle, &handle), 1);
    EXPECT_EQ(handle, &moduleTag);
    EXPECT_EQ(ZOC_enumComponent(0), component.host());
    // The index is not checked: 5 gives the same client as 0, so a caller cannot count components
    // by waiting for null.
    EXPECT_EQ(ZOC_enumComponent(5), ZOC_enumComponent(0));

    const char *name = nullptr;
    send(ComponentClientCode::getName, &name);
    EXPECT_STREQ(name, "Test Component");
    GUID guid = INVALID_GUID;
    send(ComponentClientCode::getGuid, &guid);
    EXPECT_EQ(guid, TEST_COMPONENT_GUID);
}

TEST_F(RuntimeComponentTest, RegistrationAnnouncesResourcesInOrderThenTheItem) {
    registerWithHost();
    EXPECT_EQ(api, &host);
    // Recorded inside the hook, so it shows that api is already set when the hook runs.
    EXPECT_EQ(component.apiWhenHooked, &host);
    // The XML file has its place in the resource list but sends nothing until its definitions are
    // loaded, so it is absent here. The item comes last, after all the resources.
    EXPECT_EQ(host.codes(),
              (std::vector<int>{HostApiCode::registerService, HostApiCode::registerWindowEntryByGuid,
                                HostApiCode::registerWindowEntryByGroup, HostApiCode::registerService,
                                HostApiCode::registerCfgItem}));
    EXPECT_EQ(host.calls[0].object, static_cast<Dispatchable *>(&component.multi));
    EXPECT_EQ(host.calls[1].guid, TEST_WINDOW_GUID);
    EXPECT_EQ(host.calls[1].text, "Test Window");
    EXPECT_EQ(host.calls[2].text, "test.group");
    EXPECT_EQ(host.calls[2].number, 3);
    EXPECT_EQ(host.calls[3].object, static_cast<Dispatchable *>(&component.single));
    EXPECT_EQ(host.calls[4].object, cfgInterface(0));
    EXPECT_EQ(component.events, (std::vector<std::string>{"registerServicesHook"}));

    // The item now carries the component's GUID and the default parent.
    Dispatchable *item = cfgInterface(0);
    EXPECT_EQ(dispatchCall<GUID>(item, CfgItemCode::getGuid, INVALID_GUID), TEST_COMPONENT_GUID);
    EXPECT_EQ(guidToString(dispatchCall<GUID>(item, CfgItemCode::getParentGuid, INVALID_GUID)),
              "{99CFD75C-1CA7-49E5-B8C0-7D78AA443C10}");
    EXPECT_STREQ(dispatchCall<const char *>(item, CfgItemCode::getName, nullptr), "Test Component");
}

// The default parent seen in the test above may only fill in a parent that has not been set.
TEST_F(RuntimeComponentTest, AParentGuidSetBeforeRegistrationIsKept) {
    const GUID parent = {0xDEADBEEF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    component.setParentGuid(parent);
    registerWithHost();
    EXPECT_EQ(dispatchCall<GUID>(cfgInterface(0), CfgItemCode::getParentGuid, INVALID_GUID), parent);
}

TEST_F(RuntimeComponentTest, ConfigurationInterfaceExistsOnlyAtIndexZero) {
    Dispatchable *item = cfgInterface(0);
    EXPECT_EQ(item, static_cast<Dispatchable *>(static_cast<CfgItem *>(&component)));
    EXPECT_EQ(cfgInterface(1), nullptr);
    EXPECT_EQ(cfgInterface(-1), nullptr);
    // The pointer handed to the host must answer item messages, not just have the right address.
    EXPECT_EQ(dispatchCall<int32_t>(item, CfgItemCode::getNumAttributes, -1), 3);
}

TEST_F(RuntimeComponentTest, NotificationsLoadDefinitionsAndReachTheHook) {
    registerWithHost();
    host.calls.clear();
    EXPECT_EQ(notify(ComponentNotify::loadDefinitions), 77);
    ASSERT_EQ(host.callsWithCode(HostApiCode::loadXmlFile).size(), 1u);
    EXPECT_EQ(host.callsWithCode(HostApiCode::loadXmlFile)[0].text, "zocs/xml/test/test-prefs.xml");
    EXPECT_EQ(notify(ComponentNotify::definitionsLoaded), 77);
    EXPECT_EQ(notify(12345), 77);
    // Each notification reaches notifyHook, the unknown 12345 included. For definitionsLoaded the
    // special hook runs first, then the general one.
    EXPECT_EQ(component.events,
              (std::vector<std::string>{"registerServicesHook", "notifyHook 58115", "definitionsLoadedHook",
                                        "notifyHook 58117", "notifyHook 12345"}));
}

TEST_F(RuntimeComponentTest, DeregistrationWithdrawsEverythingWithItsHandles) {
    registerWithHost();
    notify(ComponentNotify::loadDefinitions); // xml handle 3 (1 and 2 went to the window entries)
    host.calls.clear();
    EXPECT_EQ(send(ComponentClientCode::deregisterServices), 1);
    // Resources are withdrawn in the order they were registered, not in reverse: the window
    // entries go as handle 1, then 2. The XML file now shows its place between the first service
    // and the windows, and the item is again last.
    EXPECT_EQ(host.codes(),
              (std::vector<int>{HostApiCode::deregisterService, HostApiCode::unloadXmlFile,
                                HostApiCode::deregisterWindowEntry, HostApiCode::deregisterWindowEntry,
                                HostApiCode::deregisterService, HostApiCode::deregisterCfgItem}));
    EXPECT_EQ(host.calls[1].number, 3);
    EXPECT_EQ(host.calls[2].number, 1);
    EXPECT_EQ(host.calls[3].number, 2);
    EXPECT_TRUE(host.registeredFactories.empty());
    EXPECT_TRUE(host.registeredItems.empty());
}

TEST_F(RuntimeComponentTest, XmlHandleIsUnloadedOnlyWhenItWasLoaded) {
    registerWithHost();
    // Never loaded: nothing is sent for it.
    host.calls.clear();
    send(ComponentClientCode::deregisterServices);
    EXPECT_TRUE(host.callsWithCode(HostApiCode::unloadXmlFile).empty());

    // Loaded but unanswered: handle 0, which is unloaded once.
    host.unanswered.insert(HostApiCode::loadXmlFile);
    // Deregistration withdraws the resources but keeps the objects, so the same file can be loaded
    // by a later notification.
    notify(ComponentNotify::loadDefinitions);
    host.calls.clear();
    send(ComponentClientCode::deregisterServices);
    ASSERT_EQ(host.callsWithCode(HostApiCode::unloadXmlFile).size(), 1u);
    // Whether the file was loaded cannot be judged by the handle, since 0 counts as a loaded file
    // here.
    EXPECT_EQ(host.callsWithCode(HostApiCode::unloadXmlFile)[0].number, 0);
    host.calls.clear();
    send(ComponentClientCode::deregisterServices);
    // The first withdrawal cleared the loaded state, so a repeated one sends nothing for the file.
    EXPECT_TRUE(host.callsWithCode(HostApiCode::unloadXmlFile).empty());
}

TEST_F(RuntimeComponentTest, UnansweredWindowEntriesKeepHandleZero) {
    // Unlike an XML file that was never loaded, a window entry is withdrawn even if the host never
    // answered its registration, with 0 as its handle.
    host.unanswered = {HostApiCode::registerWindowEntryByGuid, HostApiCode::registerWindowEntryByGroup};
    registerWithHost();
    host.calls.clear();
    send(ComponentClientCode::deregisterServices);
    std::vector<HostCall> withdrawn = host.callsWithCode(HostApiCode::deregisterWindowEntry);
    ASSERT_EQ(withdrawn.size(), 2u);
    EXPECT_EQ(withdrawn[0].number, 0);
    EXPECT_EQ(withdrawn[1].number, 0);
}

TEST_F(RuntimeComponentTest, ResourcesDeletedAtDestroyAreNotDeregisteredLater) {
    registerWithHost();
    EXPECT_EQ(send(ComponentClientCode::onCreate), 1);
    EXPECT_EQ(send(ComponentClientCode::onDestroy), 1);
    EXPECT_EQ(component.getNumResources(), 0);
    host.calls.clear();
    send(ComponentClientCode::deregisterServices);
    // Only the item is left to withdraw. Destruction deleted the resources, so nothing may be sent
    // for them, through their old pointers or otherwise.
    EXPECT_EQ(host.codes(), (std::vector<int>{HostApiCode::deregisterCfgItem}));
    EXPECT_EQ(component.events,
              (std::vector<std::string>{"registerServicesHook", "onCreate", "destroyHook"}));
}

TEST_F(RuntimeComponentTest, UnknownMessagesAnswerZeroAndReservedSlotsAnswerZero) {
    int32_t result = 99;
    // An unknown message returns 0 and leaves the result at 99. The reserved ones below return 1
    // and write 0, so a caller can tell the two apart.
    EXPECT_EQ(send(4242, &result), 0);
    EXPECT_EQ(result, 99);
    int32_t a = 1, b = 2, c = 3, d = 4, e = 5;
    EXPECT_EQ(send(ComponentClientCode::twoIntegers, &result, {&a, &b}), 1);
    EXPECT_EQ(result, 0);
    result = 99;
    EXPECT_EQ(send(ComponentClientCode::fiveIntegers, &result, {&a, &b, &c, &d, &e}), 1);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(RuntimeComponentTest, RegisteringAResourceTwiceRaisesTheBoxAndAppendsAnyway) {
    // On the heap because the component takes ownership and deletes its resources at destruction.
    auto *resource = new XmlFileResource("twice.xml");
    int before = component.getNumResources();
    component.registerResource(resource);
    component.registerResource(resource);
    EXPECT_EQ(component.getNumResources(), before + 2);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 1u);
    // Finding the text at position 0 tests the beginning only, which leaves the line number out of
    // the comparison.
    EXPECT_EQ(texts[0].rfind("Expression: !resources.haveItem(res)\nFile: component\n", 0), 0u);
    // Destroying deletes it once (a second delete would be reported by the address sanitizer).
    EXPECT_EQ(send(ComponentClientCode::onDestroy), 1);
    EXPECT_EQ(component.getNumResources(), 0);
}

TEST_F(RuntimeComponentTest, AnXmlFileWithoutPathRaisesTheBoxWhenLoaded) {
    // A host of its own, so that its calls come from the pathless component alone.
    TestHost otherHost;
    TestComponent pathless(false);
    HostApi *hostApi = &otherHost;
    void *arguments[] = {&hostApi};
    pathless.host()->dispatch(ComponentClientCode::registerServices, nullptr, arguments, 1);
    int32_t notifyArguments[5] = {ComponentNotify::loadDefinitions, 0, 0, 0, 0};
    void *notifyPointers[5] = {&notifyArguments[0], &notifyArguments[1], &notifyArguments[2],
                               &notifyArguments[3], &notifyArguments[4]};
    pathless.host()->dispatch(ComponentClientCode::onNotify, nullptr, notifyPointers, 5);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Expression: !filename.isempty()\nFile: component\n", 0), 0u);
    EXPECT_EQ(otherHost.callsWithCode(HostApiCode::loadXmlFile).size(), 1u); // attempted all the same
    // Registration pointed api at otherHost, which ends with this test while the fixture's
    // component lives on, so api is moved to the host that outlasts it.
    api = &host;
}

} // namespace
