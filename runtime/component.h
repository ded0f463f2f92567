// ComponentClient: the component's one object the host talks to; its resources; the exports.
#pragma once

#include "runtime/cfgitemi.h"
#include "runtime/dispatchable.h"
#include "runtime/hostapi.h"
#include "runtime/ptrlist.h"
#include "runtime/runtime_string.h"

class ServiceFactory;

// Something a component registers once and the runtime announces to the host.
class ComponentResource {
  public:
    virtual ~ComponentResource() = default;
    virtual int deleteOnDestroy() { return 1; }
    virtual void onRegister() {}
    virtual void onDeregister() {}
    virtual void loadDefinitions() {}
};

// A service factory (not owned): registerService at 200, deregisterService at 1000.
class ServiceResource : public ComponentResource {
  public:
    explicit ServiceResource(ServiceFactory *factory) : factory(factory) {}
    void onRegister() override;
    void onDeregister() override;
    ServiceFactory *getFactory() const { return factory; }

  private:
    ServiceFactory *factory;
};

// An XML definition file relative to the host's data folder; loaded at notification 58115.
class XmlFileResource : public ComponentResource {
  public:
    explicit XmlFileResource(const char *path) : filename(path) {}
    void loadDefinitions() override;
    void onDeregister() override;
    int32_t getHandle() const { return handle; }

  private:
    String filename;
    int32_t handle = -1;
};

// A window entry: by GUID (host 1310) or, with INVALID_GUID, by group identifier (1311).
class WindowEntryResource : public ComponentResource {
  public:
    WindowEntryResource(const GUID &guid, const char *description, const char *groupIdentifier,
                        const char *containerName, int32_t flag)
        : guid(guid), description(description), groupIdentifier(groupIdentifier),
          containerName(containerName), flag(flag) {}
    void onRegister() override;
    void onDeregister() override;
    int32_t getHandle() const { return handle; }

  private:
    GUID guid;
    String description;
    String groupIdentifier;
    String containerName;
    int32_t flag;
    int32_t handle = 0;
};

// The host-facing interface of a component, in slot order.
class ComponentInterface : public Dispatchable {
  public:
    // Answers the ComponentClient messages (ComponentClientCode).
    int dispatch(int message, void *result, void **arguments, int argumentCount) final;
    virtual const char *getName() = 0;
    virtual GUID getGuid() = 0;
    virtual void registerServices(HostApi *hostApi) = 0;
    virtual void deregisterServices() = 0;
    virtual void onCreate() {}
    virtual void destroyHook() {}
    virtual int slot7(int, int) { return 0; }
    virtual int notifyHook(int, int, int, int, int) { return 0; }
    virtual int slot9(int, int, int, int, int) { return 0; }
    virtual CfgItem *getCfgInterface(int n) = 0;
    virtual void setModuleHandle(void *handle) = 0;
    virtual void *getModuleHandle() = 0;
    virtual void onDestroy() = 0;
    virtual int onNotify(int cmd, int p1, int p2, int p3, int p4) = 0;
    virtual void registerServicesHook() {}
    virtual void definitionsLoadedHook() {}

  protected:
    ~ComponentInterface() = default;
};

// The one client of a component library, and its top-level CfgItem. Build it as a static object;
// its constructor registers it as the library's client for the exports.
class ComponentClient : public ComponentInterface, public CfgItem {
  public:
    explicit ComponentClient(const char *name);
    ~ComponentClient() override;

    using ComponentInterface::getGuid;
    const char *getName() override { return CfgItem::getName(); }
    void registerServices(HostApi *hostApi) override;
    void deregisterServices() override;
    CfgItem *getCfgInterface(int n) override;
    void setModuleHandle(void *handle) override { moduleHandle = handle; }
    void *getModuleHandle() override { return moduleHandle; }
    void onDestroy() override;
    int onNotify(int cmd, int p1, int p2, int p3, int p4) override;

    // For the component's constructor. The client owns the resources.
    void registerResource(ComponentResource *res);
    void registerService(ServiceFactory *factory);
    void registerXmlFile(const char *path);
    void registerWindowEntry(const GUID &guid, const char *description, const char *containerName,
                             int32_t flag);

    int getNumResources() const { return resources.getNumItems(); }
    ComponentResource *enumResource(int i) const { return resources.enumItem(i); }

    // The Dispatchable the host receives from ZOC_enumComponent.
    Dispatchable *asComponentDispatchable() { return static_cast<ComponentInterface *>(this); }
    // The library's one client (the last constructed), or NULL.
    static ComponentClient *getTheClient();

  private:
    void deleteResources(bool onlyDeleteOnDestroy);

    void *moduleHandle = nullptr;
    PtrList<ComponentResource> resources;
};

// Exports of every component library.
extern "C" {
__attribute__((visibility("default"))) int ZOC_getVersion();
__attribute__((visibility("default"))) int ZOC_init(void *moduleHandle);
__attribute__((visibility("default"))) Dispatchable *ZOC_enumComponent(int index);
}
