// The test component's client, settings, factories and lifecycle log.
#include "tests/host/test_component/test_component.h"

#include "runtime/attribute.h"
#include "runtime/component.h"
#include "runtime/servicei.h"
#include "tests/host/test_component/sine_converter.h"

#include <cstdio>
#include <cstdlib>

// Registers the sine converter, three settings, an XML file and a window entry with the host, and
// logs the lifecycle calls that follow. The one static client registers them in its constructor,
// during static initialisation, and its hooks run later when the host calls them. logLine opens
// the log for appending and closes it again for each line, so lines already written survive a
// later crash; it does nothing when the log path is unset or empty.
void logLine(const std::string &key, const std::string &value) {
    const char *path = std::getenv("STUDIO_TEST_COMPONENT_LOG");
    if (path == nullptr || path[0] == 0)
        return;
    if (std::FILE *file = std::fopen(path, "a")) {
        std::fprintf(file, "%s=%s\n", key.c_str(), value.c_str());
        std::fclose(file);
    }
}

namespace {

constexpr GUID TEST_COMPONENT_GUID = {
    0x1D2E3F40, 0x5A6B, 0x4C7D, {0x8E, 0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}};

// These must stay above the client: objects in one source file are constructed in order, and the
// client's constructor registers their addresses.
IntAttribute toneVolume("TestToneVolume", 50);
BoolAttribute probeFlag("TestProbeEnabled", 0);
StringAttribute greeting("TestGreeting", "hello");

class TestClient : public ComponentClient {
  public:
    TestClient() : ComponentClient("Host test component") {
        registerService(&converters);
        registerXmlFile("zocs/xml/hosttest/definitions.xml");
        registerAttribute(&toneVolume);
        registerAttribute(&probeFlag);
        registerAttribute(&greeting);
        registerWindowEntry(TEST_COMPONENT_GUID, "Test window", "", 0);
    }

    GUID getGuid() override { return TEST_COMPONENT_GUID; }

    void registerServicesHook() override {
        logLine("event", "200");
        api->registerExtension("*.sine", "Sine files", 0);
    }
    void onCreate() override {
        logLine("event", "400");
        const char *probe = std::getenv("STUDIO_TEST_PROBE");
        if (probe != nullptr && probe[0] == '1')
            runHostProbe();
    }
    int notifyHook(int cmd, int, int, int, int) override {
        logLine("notify", std::to_string(cmd));
        return 0;
    }
    void destroyHook() override { logLine("event", "410"); }
    // Only the greeting is logged with its value; another setting leaves nothing after the equals
    // sign, as in changed=TestToneVolume=. The base class is still told of the change.
    void attributeChanged(Attribute *attribute) override {
        logLine("changed", std::string(attribute->getName()) + "=" +
                               (attribute == &greeting ? greeting.getValue() : ""));
        CfgItem::attributeChanged(attribute);
    }

  private:
    MultiServiceFactory<SineConverter> converters{ServiceType::conv, "Sine tone converter"};
};

TestClient client;

} // namespace
