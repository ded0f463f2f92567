// The host's API object that every component receives with message 200. Its dispatch hands each
// message to the group that answers it (host_api_*.cpp).
#pragma once

#include "host/api/cfg_registry.h"
#include "host/api/file_types.h"
#include "host/api/service_registry.h"
#include "host/api/text_pool.h"
#include "host/api/xml_files.h"
#include "host/cli/console.h"
#include "host/gui/window_system.h"
#include "host/store/metadata_store.h"
#include "host/store/settings_store.h"
#include "runtime/hostapi.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace host {

// The main window as components see it: its message 100 gives the window handle (the main
// platform window in windowed mode, none on the command line).
class MainWindowObject : public Dispatchable {
  public:
    virtual ~MainWindowObject() = default;
    int dispatch(int message, void *result, void **, int) override {
        if (message != 100)
            return 0;
        dispatchResult<void *>(result, handle);
        return 1;
    }
    void *handle = nullptr;
};

struct PrefsPage {
    std::string id, title;
    GUID guid, parentGuid;
};

struct WindowEntry {
    GUID guid;
    std::string group, description, container;
    int32_t flag;
};

class HostApiObject final : public HostApi {
  public:
    struct Parts {
        ServiceRegistry &services;
        CfgRegistry &cfgItems;
        SettingsStore &settings;
        MetadataStore &metadata;
        XmlFiles &xmlFiles;
        FileTypes &fileTypes;
        TextPool &texts;
        Console &console;
        std::string dataFolder;
    };
    explicit HostApiObject(Parts parts) : parts(parts) {}
    ~HostApiObject();

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // What components registered, for listings and tests.
    std::vector<PrefsPage> prefsPages() const;
    std::map<int32_t, WindowEntry> windowEntries() const;
    int modalDepth() const;
    // The registered configuration items and the loaded XML files, for the preferences window.
    CfgRegistry &cfgRegistry() { return parts.cfgItems; }
    const XmlFiles &xmlFiles() const { return parts.xmlFiles; }

    // The windowed mode's windows (null: none); set before the event loop runs, cleared after.
    void setWindowSystem(WindowSystem *system);
    size_t openFileCount() const;
    size_t lentBlockCount() const;

  private:
    // Each answers 1 and handles the message, or 0 when it is not of its group.
    int services(int message, void *result, void **arguments, int argumentCount);
    int configuration(int message, void *result, void **arguments, int argumentCount);
    int data(int message, void *result, void **arguments, int argumentCount);
    int files(int message, void *result, void **arguments, int argumentCount);
    int userInterface(int message, void *result, void **arguments, int argumentCount);

    Parts parts;
    MainWindowObject mainWindow;
    WindowSystem *windowSystem = nullptr;

    mutable std::mutex lock;
    std::set<std::FILE *> openFiles;
    std::set<void *> lentBlocks;
    std::vector<PrefsPage> pages;
    std::map<int32_t, WindowEntry> windows;
    int32_t nextWindowHandle = 1;
    int modal = 0;
};

} // namespace host
