// The host's side of the components' windows: the toolbar icons that the window creators ('wndc')
// make for the type "buck", and the windows they make by GUID, each in a container window of the
// host. Opening and closing are reported to every icon, and the names of the open windows are
// kept in the private configuration for the next start. Event-loop thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/api/service_registry.h"
#include "host/store/settings_store.h"
#include "platform/window/window.h"
#include "runtime/dispatchable.h"

namespace host {

// The private-configuration name under which the open windows are kept.
inline constexpr const char *OPEN_WINDOWS_SETTING = "OpenWindows";

class ComponentWindowHost {
  public:
    // How the host shows a container: placed (for instance in a dock) when a window opens, and
    // taken away just before it is destroyed.
    struct Placement {
        // The container has the window's suggested size; minimum is its smallest.
        std::function<void(platform::Window &container, const std::string &name, const GUID &guid,
                           platform::Size minimum)>
            place;
        std::function<void(platform::Window &container)> remove;
    };

    ComponentWindowHost(ServiceRegistry &services, SettingsStore &settings, Placement placement = {});
    // Closes every window and destroys every icon through its creator.
    ~ComponentWindowHost();
    ComponentWindowHost(const ComponentWindowHost &) = delete;
    ComponentWindowHost &operator=(const ComponentWindowHost &) = delete;

    // Makes the icon of every creator that answers for "buck", each in a container of its own
    // inside parent; answers the containers, in the creators' order.
    std::vector<platform::Window *> makeIcons(platform::Window &parent);

    // Opens the window if it is closed, closes it if open; true when it is now shown (host
    // operation 4252). A GUID no creator answers for, or a creator that makes no window, leaves
    // it closed.
    bool toggle(const GUID &guid);
    bool open(const GUID &guid);
    void close(const GUID &guid);
    bool isOpen(const GUID &guid) const;
    // Opens a window by its creator's service name; false when none has that name or it made no
    // window.
    bool openByName(const std::string &name);
    // Opens the windows that were open when the last run ended.
    void reopenRemembered();
    // Stops remembering changes (at shutdown, so closing everything keeps the list).
    void freezeRemembered() { rememberChanges = false; }

    struct OpenWindow {
        GUID guid;
        std::string name;
        Dispatchable *creator;
        Dispatchable *window;
        std::shared_ptr<void> procedure; // the container's, outlives it
        std::unique_ptr<platform::Window> container;
    };
    const std::vector<std::unique_ptr<OpenWindow>> &openWindows() const { return windows; }

  private:
    struct Icon {
        Dispatchable *creator;
        Dispatchable *window;
        GUID target; // the window the icon opens
        std::string name;
        std::unique_ptr<platform::Window> container;
    };
    // The creator instance of each registered 'wndc' factory, with the factory's name.
    std::vector<std::pair<Dispatchable *, std::string>> creators();
    void report(const GUID &guid, bool shown);
    void remember();
    void releaseCreators(const std::vector<std::pair<Dispatchable *, std::string>> &taken,
                         Dispatchable *kept);

    ServiceRegistry &services;
    SettingsStore &settings;
    Placement placement;
    std::vector<std::unique_ptr<OpenWindow>> windows;
    std::vector<Icon> icons;
    bool rememberChanges = true;
};

} // namespace host
