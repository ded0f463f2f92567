// A component built from the runtime for tests: a converter-like multi factory, an XML file,
// window entries by GUID and by group, a single factory and three settings attributes.
#pragma once

#include "runtime/attribute.h"
#include "runtime/component.h"
#include "runtime/dispatchcall.h"
#include "runtime/servicei.h"

#include <string>
#include <vector>

// A service instance: message 1 answers 42 (so a test can tell a live instance answers).
class TestService : public Dispatchable {
  public:
    // Ignores its arguments and returns 0 for other messages, leaving result untouched, which
    // marks them as not answered.
    int dispatch(int message, void *result, void **, int) override {
        if (message != 1)
            return 0;
        dispatchResult<int32_t>(result, 42);
        return 1;
    }
    virtual ~TestService() = default;
};

inline constexpr GUID TEST_COMPONENT_GUID = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr GUID TEST_WINDOW_GUID = {0xA1A2A3A4, 0xB1B2, 0xC1C2, {9, 9, 9, 9, 9, 9, 9, 9}};

// Registers all its parts in the constructor and has its hooks append their names to events, so a
// test can check both what reaches the host and the order in which the hooks run.
class TestComponent : public ComponentClient {
  public:
    // Passing false registers the XML file with an empty path. The factories and attributes are
    // members, already built when the body passes their addresses on, and they live as long as the
    // component.
    explicit TestComponent(bool withXmlPath = true)
        : ComponentClient("Test Component"), multi(ServiceType::conv, "Test converter"),
          single(ServiceType::txtf, "Test feed"), tempo("TempoPercent", 100), halfSpeed("HalfSpeed", 5),
          folder("QuickMoveDir1", "C:\\") {
        registerService(&multi);
        registerXmlFile(withXmlPath ? "zocs/xml/test/test-prefs.xml" : "");
        registerAttribute(&tempo);
        registerAttribute(&halfSpeed);
        registerAttribute(&folder);
        registerWindowEntry(TEST_WINDOW_GUID, "Test Window", nullptr, 0);
        // This entry has INVALID_GUID and is identified by its group, unlike the one above, which
        // has a GUID.
        registerResource(new WindowEntryResource(INVALID_GUID, "Grouped", "test.group", "container", 3));
        // Registered after the window entries, so the two services are not neighbours in the order
        // of registration.
        registerService(&single);
    }

    GUID getGuid() override { return TEST_COMPONENT_GUID; }
    void onCreate() override { events.push_back("onCreate"); }
    void destroyHook() override { events.push_back("destroyHook"); }
    void registerServicesHook() override {
        events.push_back("registerServicesHook");
        // Keeps the value api has at this moment, so a test can check that the host was already
        // set when the hook ran.
        apiWhenHooked = api;
    }
    void definitionsLoadedHook() override { events.push_back("definitionsLoadedHook"); }
    int notifyHook(int cmd, int p1, int, int, int) override {
        events.push_back("notifyHook " + std::to_string(cmd));
        // Handing back p1 lets a test follow a parameter in and the return value out.
        return p1;
    }
    void attributeChanged(Attribute *attribute) override {
        events.push_back(std::string("attributeChanged ") + attribute->getName());
        // The event is recorded before the base class handles the change, so it precedes any event
        // that handling causes.
        ComponentClient::attributeChanged(attribute);
    }

    // The object the host sees.
    Dispatchable *host() { return asComponentDispatchable(); }

    MultiServiceFactory<TestService> multi;
    SingleServiceFactory<TestService> single;
    IntAttribute tempo;
    BoolAttribute halfSpeed;
    StringAttribute folder;
    std::vector<std::string> events;
    HostApi *apiWhenHooked = nullptr;
};
