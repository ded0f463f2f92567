// Component libraries: load, version check, init, client, lifecycle messages, unload.
#include "host/kernel/component_loader.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <algorithm>
#include <filesystem>

namespace host {

namespace {

using GetVersion = int (*)();
using Init = int (*)(void *);
using EnumComponent = Dispatchable *(*)(int);

// load() compares this for equality, so a library built for 6 or for 8 is turned away alike.
constexpr int COMPONENT_VERSION = 7;

} // namespace

// Directory iteration has no defined order, so the sort is what fixes the order in which loadAll()
// starts the components and unloadAll() ends them. A folder that cannot be opened sets the error
// code and gives no entries.
std::vector<std::string> componentFiles(const std::string &folder) {
    std::vector<std::string> files;
    std::error_code code;
    for (const auto &entry : std::filesystem::directory_iterator(folder, code)) {
        std::error_code kind;
        // The extension must match in case: "a.ZOC" is passed over. With the error code given, an
        // entry whose status cannot be read counts as not regular instead of throwing.
        if (entry.path().extension() == ".zoc" && entry.is_regular_file(kind))
            files.push_back(std::filesystem::absolute(entry.path()).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// After an explicit unloadAll() the list is empty and this does nothing.
ComponentLoader::~ComponentLoader() {
    unloadAll();
}

// Only a library that passes each check enters the list; the refusals after opening give the
// handle back first, so unloadAll() never meets a half-started one.
bool ComponentLoader::load(const std::string &path) {
    platform::ModuleHandle module = platform::loadLibrary(path.c_str());
    if (module == nullptr) {
        console.error("cannot load the component " + path + ": " + platform::lastLibraryError());
        return false;
    }
    auto getVersion = reinterpret_cast<GetVersion>(platform::findSymbol(module, "ZOC_getVersion"));
    auto init = reinterpret_cast<Init>(platform::findSymbol(module, "ZOC_init"));
    auto enumComponent = reinterpret_cast<EnumComponent>(platform::findSymbol(module, "ZOC_enumComponent"));
    if (getVersion == nullptr || init == nullptr || enumComponent == nullptr) {
        console.error("skipping " + path +
                      ": it is not a component library (ZOC_getVersion, ZOC_init or "
                      "ZOC_enumComponent is missing)");
        platform::unloadLibrary(module);
        return false;
    }
    // The version is asked before init, so a library of another version does not get as far as its
    // own initialisation.
    int version = getVersion();
    if (version != COMPONENT_VERSION) {
        console.error("skipping " + path + ": it is built for component version " + std::to_string(version) +
                      ", this host loads version " + std::to_string(COMPONENT_VERSION));
        platform::unloadLibrary(module);
        return false;
    }
    init(module);
    // Only index 0 is asked for, so a library contributes one component.
    Dispatchable *client = enumComponent(0);
    if (client == nullptr) {
        console.error("skipping " + path + ": it offers no component");
        platform::unloadLibrary(module);
        return false;
    }
    // A client without a name goes by its file: "/data/zocs/reverb.zoc" becomes "reverb".
    const char *name = dispatchCall<const char *>(client, ComponentClientCode::getName, nullptr);
    loaded.push_back(
        {path, name != nullptr ? name : std::filesystem::path(path).stem().string(), module, client});
    console.detail("Loaded component " + loaded.back().name + " from " + path);
    return true;
}

// A library that fails is counted and the rest still load. The message loops walk the whole list,
// so a second call without unloadAll() between would start the earlier components again.
int ComponentLoader::loadAll(const std::string &folder, Dispatchable *hostApi) {
    int failures = 0;
    for (const std::string &path : componentFiles(folder))
        if (!load(path))
            failures++;
    // Every component gets each step before any gets the next, so services registered at 200
    // can be found at 400.
    for (LoadedComponent &component : loaded)
        dispatchSend(component.client, ComponentClientCode::registerServices, hostApi);
    for (LoadedComponent &component : loaded)
        dispatchSend(component.client, ComponentClientCode::onCreate);
    const int32_t zero = 0;
    for (int32_t notice :
         {int32_t{ComponentNotify::loadDefinitions}, int32_t{ComponentNotify::definitionsLoaded}})
        for (LoadedComponent &component : loaded)
            dispatchCall<int32_t>(component.client, ComponentClientCode::onNotify, 0, notice, zero, zero,
                                  zero, zero);
    return failures;
}

// Three passes, so that each client can still reach the others' code while it withdraws its
// services and is destroyed.
void ComponentLoader::unloadAll() {
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        dispatchSend(it->client, ComponentClientCode::deregisterServices);
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        dispatchSend(it->client, ComponentClientCode::onDestroy);
    // The clients' code lives in these libraries, so none may go before the last onDestroy has
    // returned; from here the client pointers are dead.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        platform::unloadLibrary(it->module);
    loaded.clear();
}

} // namespace host
