// ComponentClient, its resources, and the library's exports.
#include "runtime/component.h"

#include "runtime/dispatchcall.h"
#include "runtime/servicei.h"
#include "runtime/std.h"

namespace {
// Carries a component through its life with the host: a static client collects resources,
// registerServices announces them and the client's own item, onNotify has definitions loaded, and
// deregisterServices and onDestroy wind this down. The exports reach the client through this
// pointer. It is constant-initialised, so a static client in another source file can set it
// without a later initialiser overwriting it.
ComponentClient *theClient = nullptr;
} // namespace

void ServiceResource::onRegister() {
    if (api != nullptr)
        api->registerService(factory);
}

void ServiceResource::onDeregister() {
    if (api != nullptr)
        api->deregisterService(factory);
}

void XmlFileResource::loadDefinitions() {
    ASSERT(!filename.isempty());
    handle = api != nullptr ? api->loadXmlFile(filename.getValueSafe()) : 0;
}

void XmlFileResource::onDeregister() {
    // -1 means nothing is loaded, and resetting to it makes a second call do nothing.
    if (handle >= 0 && api != nullptr)
        api->unloadXmlFile(handle);
    handle = -1;
}

void WindowEntryResource::onRegister() {
    if (api == nullptr) {
        handle = 0;
        return;
    }
    if (guid != INVALID_GUID)
        handle = api->registerWindowEntryByGuid(guid, description.getValue(), containerName.getValue(), flag);
    else
        handle = api->registerWindowEntryByGroup(groupIdentifier.getValue(), description.getValue(),
                                                 containerName.getValue(), flag);
}

void WindowEntryResource::onDeregister() {
    if (api != nullptr)
        api->deregisterWindowEntry(handle);
}

int ComponentInterface::dispatch(int message, void *result, void **arguments, int argumentCount) {
    auto integer = [&](int i) { return dispatchArgument<int32_t>(arguments, argumentCount, i); };
    switch (message) {
    case ComponentClientCode::getName:
        dispatchResult<const char *>(result, getName());
        return 1;
    case ComponentClientCode::getGuid:
        dispatchResult<GUID>(result, getGuid());
        return 1;
    case ComponentClientCode::registerServices:
        registerServices(dispatchArgument<HostApi *>(arguments, argumentCount, 0));
        return 1;
    case ComponentClientCode::onCreate:
        onCreate();
        return 1;
    case ComponentClientCode::onDestroy:
        onDestroy();
        return 1;
    case ComponentClientCode::twoIntegers:
        dispatchResult<int32_t>(result, slot7(integer(0), integer(1)));
        return 1;
    case ComponentClientCode::onNotify:
        dispatchResult<int32_t>(result, onNotify(integer(0), integer(1), integer(2), integer(3), integer(4)));
        return 1;
    case ComponentClientCode::fiveIntegers:
        dispatchResult<int32_t>(result, slot9(integer(0), integer(1), integer(2), integer(3), integer(4)));
        return 1;
    case ComponentClientCode::getCfgInterface: {
        CfgItem *item = getCfgInterface(integer(0));
        dispatchResult<Dispatchable *>(result, item);
        return 1;
    }
    case ComponentClientCode::setModuleHandle:
        setModuleHandle(dispatchArgument<void *>(arguments, argumentCount, 0));
        return 1;
    case ComponentClientCode::getModuleHandle:
        dispatchResult<void *>(result, getModuleHandle());
        return 1;
    case ComponentClientCode::deregisterServices:
        deregisterServices();
        return 1;
    default:
        return 0;
    }
}

ComponentClient::ComponentClient(const char *name) : CfgItem(name) {
    theClient = this;
}

ComponentClient::~ComponentClient() {
    // Clears the pointer only if it still names this client: when client B was built after A,
    // destroying A leaves B in place.
    if (theClient == this)
        theClient = nullptr;
    deleteResources(false);
}

// Deletes the resources (each once, even when one was registered twice) and empties the list.
void ComponentClient::deleteResources(bool onlyDeleteOnDestroy) {
    PtrListSnapshot<ComponentResource> snapshot(resources);
    // Emptied before the first delete, so a destructor that looks at the client's list finds no
    // dying resource in it.
    resources.removeAll();
    PtrList<ComponentResource> deleted;
    for (ComponentResource *resource : snapshot) {
        // The pointer comparison comes first so that a deleted resource is not dereferenced. With
        // A, A, B listed, the second A is skipped by address alone, and deleteOnDestroy is asked
        // only of live objects.
        if (deleted.haveItem(resource) || (onlyDeleteOnDestroy && !resource->deleteOnDestroy()))
            continue;
        deleted.addItem(resource);
        delete resource;
    }
}

ComponentClient *ComponentClient::getTheClient() {
    return theClient;
}

void ComponentClient::registerServices(HostApi *hostApi) {
    // Must come first: the resources' onRegister reads it and skips the host call when it is NULL.
    api = hostApi;
    // CfgItem answers the host from its stored name, not from the virtual getName, so a name
    // supplied only by an override is copied in before the item is registered. The GUID is copied
    // below for the same reason.
    if (CfgItem::getName() == nullptr || CfgItem::getName()[0] == 0)
        setName(getName());
    PtrListSnapshot<ComponentResource> snapshot(resources);
    for (ComponentResource *resource : snapshot)
        resource->onRegister();
    setGuid(getGuid());
    if (getParentGuid() == INVALID_GUID)
        setParentGuid(DEFAULT_CFGITEM_PARENT_GUID);
    // Dispatchable is a base twice over, through ComponentInterface and through CfgItem; the cast
    // picks the half whose dispatch understands CfgItem codes.
    if (api != nullptr)
        api->registerCfgItem(static_cast<CfgItem *>(this));
    registerServicesHook();
}

// Keeps the order of registration, resources first and the item last, and leaves api set.
void ComponentClient::deregisterServices() {
    PtrListSnapshot<ComponentResource> snapshot(resources);
    for (ComponentResource *resource : snapshot)
        resource->onDeregister();
    if (api != nullptr)
        api->deregisterCfgItem(static_cast<CfgItem *>(this));
}

CfgItem *ComponentClient::getCfgInterface(int n) {
    return n == 0 ? static_cast<CfgItem *>(this) : nullptr;
}

void ComponentClient::onDestroy() {
    // Runs while the resources still exist, so a component may use them here one last time.
    destroyHook();
    deleteResources(true);
}

int ComponentClient::onNotify(int cmd, int p1, int p2, int p3, int p4) {
    if (cmd == ComponentNotify::loadDefinitions) {
        PtrListSnapshot<ComponentResource> snapshot(resources);
        for (ComponentResource *resource : snapshot)
            resource->loadDefinitions();
    } else if (cmd == ComponentNotify::definitionsLoaded) {
        definitionsLoadedHook();
    }
    // Runs for each cmd, including the two handled above, and its result is the answer to the
    // host.
    return notifyHook(cmd, p1, p2, p3, p4);
}

void ComponentClient::registerResource(ComponentResource *res) {
    ASSERT(!resources.haveItem(res));
    resources.addItem(res);
}

void ComponentClient::registerService(ServiceFactory *factory) {
    // Only the wrapper is owned and later deleted; the factory must stay alive until
    // deregisterServices has passed it to the host.
    registerResource(new ServiceResource(factory));
}

void ComponentClient::registerXmlFile(const char *path) {
    registerResource(new XmlFileResource(path));
}

void ComponentClient::registerWindowEntry(const GUID &guid, const char *description,
                                          const char *containerName, int32_t flag) {
    registerResource(new WindowEntryResource(guid, description, "", containerName, flag));
}

extern "C" {

int ZOC_getVersion() {
    return 7;
}

int ZOC_init(void *moduleHandle) {
    if (theClient != nullptr)
        theClient->setModuleHandle(moduleHandle);
    return 1;
}

// The index is ignored, so each call gives the current client, or NULL when there is none.
Dispatchable *ZOC_enumComponent(int) {
    return theClient != nullptr ? theClient->asComponentDispatchable() : nullptr;
}
}
