/*
 * Gets toolbar icons and component windows from the instances of the registered 'wndc' factories
 * and puts each into a platform window as its container. To open a GUID, the creators are asked in
 * registry order; the window made is attached, sized by its own preferences and then placed. A
 * creator instance stays taken as long as its icon or window lives, and the others are released.
 * Opening and closing both end in report and remember, which update the icons and the saved names.
 * Names are looked up among the icons, so makeIcons has to run before openByName or
 * reopenRemembered can find anything.
 */
#include "host/gui/component_window_host.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/window/event_loop.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

namespace host {

namespace {

constexpr const char *GIZMEL_TYPE = "buck";

// Messages of a window creator ('wndc').
enum CreatorCode : int {
    testGuid = 100,      // GUID as four 32-bit words -> 1 when it makes that window
    createByGuid = 200,  // GUID, parent -> window or null
    testType = 301,      // type text -> 1 when it makes windows of that type
    createByType = 402,  // type text, parent, index -> window or null
    destroyWindow = 500, // window -> 1
};
constexpr int DEFAULT_WIDTH = 350;
constexpr int DEFAULT_HEIGHT = 200;
constexpr int ICON_WIDTH = 44;
constexpr int ICON_HEIGHT = 34;
// Size preference codes of a component window (suggested width and height).
constexpr int32_t SUGGESTED_WIDTH = 2;
constexpr int32_t SUGGESTED_HEIGHT = 3;
constexpr int32_t MINIMUM_WIDTH = 4;
constexpr int32_t MINIMUM_HEIGHT = 5;

// Creators take a GUID as four 32-bit words in its memory order.
int32_t makesWindow(Dispatchable *creator, const GUID &guid) {
    int32_t words[4];
    // Copying the bytes gives the four words without reading the GUID through a pointer of another
    // type.
    std::memcpy(words, &guid, sizeof words);
    return dispatchCall<int32_t>(creator, CreatorCode::testGuid, 0, words[0], words[1], words[2], words[3]);
}

platform::Window *osWindowOf(Dispatchable *window) {
    return static_cast<platform::Window *>(
        dispatchCall<void *>(window, HostWindowCode::getOsWindow, nullptr));
}

// A container keeps the component's window filling it, and closes it through the host when the
// user closes the container.
class ContainerProcedure final : public platform::WindowProcedure {
  public:
    ContainerProcedure(Dispatchable *window, std::function<void()> onClose)
        : window(window), onClose(std::move(onClose)) {}
    void windowEvent(platform::Window &container, const platform::WindowEvent &event) override {
        if (event.type == platform::WindowEventType::resize) {
            // The inner window is asked for at each resize instead of being kept, and a resize is
            // skipped while there is none.
            if (platform::Window *inner = osWindowOf(window))
                inner->setRect(container.clientRect());
        } else if (event.type == platform::WindowEventType::closeRequest && onClose) {
            // Closing destroys this procedure's container: run it after the event.
            platform::postToEventLoop(onClose);
        }
    }

  private:
    Dispatchable *window;
    std::function<void()> onClose;
};

} // namespace

ComponentWindowHost::ComponentWindowHost(ServiceRegistry &services, SettingsStore &settings,
                                         Placement placement)
    : services(services), settings(settings), placement(std::move(placement)) {}

ComponentWindowHost::~ComponentWindowHost() {
    // Must come before the loop: close calls remember, which would otherwise shorten the saved
    // list window by window until it was empty.
    rememberChanges = false;
    while (!windows.empty())
        close(windows.back()->guid);
    // The icons go after the windows, because closing a window still reports to them.
    for (Icon &icon : icons) {
        dispatchCall<int32_t>(icon.creator, CreatorCode::destroyWindow, 0, icon.window);
        icon.container.reset();
        services.releaseInstance(icon.creator);
    }
}

std::vector<std::pair<Dispatchable *, std::string>> ComponentWindowHost::creators() {
    std::vector<std::pair<Dispatchable *, std::string>> found;
    for (int32_t index = 0;; index++) {
        Dispatchable *factory = services.enumerate(ServiceType::wndc, index);
        if (factory == nullptr)
            break;
        Dispatchable *creator = services.takeInstance(factory);
        // A factory without an instance is passed over; only a null factory ends the list.
        // Whatever is returned here has to be released by the caller or stay with an icon or
        // window.
        if (creator == nullptr)
            continue;
        const char *name = dispatchCall<const char *>(factory, ServiceFactoryCode::getServiceName, "");
        found.emplace_back(creator, name != nullptr ? name : "");
    }
    return found;
}

// With kept null all the taken instances are released, which is what happens when no window was
// made.
void ComponentWindowHost::releaseCreators(const std::vector<std::pair<Dispatchable *, std::string>> &taken,
                                          Dispatchable *kept) {
    for (const auto &[creator, name] : taken)
        if (creator != kept)
            services.releaseInstance(creator);
}

std::vector<platform::Window *> ComponentWindowHost::makeIcons(platform::Window &parent) {
    std::vector<platform::Window *> made;
    auto taken = creators();
    for (const auto &[creator, name] : taken) {
        if (dispatchCall<int32_t>(creator, CreatorCode::testType, 0, GIZMEL_TYPE) == 0)
            continue;
        // Only index 0 is asked for, so a creator adds at most one icon per call.
        auto *window = dispatchCall<Dispatchable *>(creator, CreatorCode::createByType, nullptr, GIZMEL_TYPE,
                                                    static_cast<Dispatchable *>(nullptr), int32_t{0});
        if (window == nullptr)
            continue;
        platform::WindowOptions options;
        options.parent = &parent;
        options.className = "STUDIO.icon";
        options.rect = {0, 0, ICON_WIDTH, ICON_HEIGHT};
        auto container = std::make_unique<platform::Window>(options);
        dispatchCall<int32_t>(window, HostWindowCode::attachToContainer, 0,
                              static_cast<void *>(container.get()));
        if (platform::Window *inner = osWindowOf(window))
            inner->setRect(container->clientRect());
        // The bare pointer stays valid when the container moves into icons below, since only the
        // ownership moves and not the window itself.
        made.push_back(container.get());
        // The creator stays taken while its icon lives.
        GUID target = dispatchCall<GUID>(window, HostWindowCode::getTargetGuid, INVALID_GUID);
        icons.push_back({creator, window, target, name, std::move(container)});
    }
    // A plain element, not a structured binding: clang 14 cannot capture one in a lambda.
    for (const auto &entry : taken) {
        // Creators that ended up without an icon are released here, both those that refused the
        // type and those that returned no window.
        Dispatchable *creator = entry.first;
        if (std::none_of(icons.begin(), icons.end(),
                         [creator](const Icon &icon) { return icon.creator == creator; }))
            services.releaseInstance(creator);
    }
    // Windows opened before these icons existed were reported without them, so their state is sent
    // now.
    for (const auto &window : windows)
        report(window->guid, true);
    return made;
}

bool ComponentWindowHost::isOpen(const GUID &guid) const {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const auto &window) { return window->guid == guid; });
}

bool ComponentWindowHost::toggle(const GUID &guid) {
    if (isOpen(guid)) {
        close(guid);
        return false;
    }
    return open(guid);
}

bool ComponentWindowHost::open(const GUID &guid) {
    // An open window counts as success and is neither reported nor saved again, which keeps a GUID
    // to one entry in windows.
    if (isOpen(guid))
        return true;
    auto taken = creators();
    Dispatchable *used = nullptr;
    for (const auto &[creator, name] : taken) {
        if (makesWindow(creator, guid) == 0)
            continue;
        auto *window = dispatchCall<Dispatchable *>(creator, CreatorCode::createByGuid, nullptr, guid,
                                                    static_cast<Dispatchable *>(nullptr));
        // The first creator that answers for the GUID decides. If it makes no window, later ones
        // are not tried, used stays null and open returns false.
        if (window == nullptr)
            break;
        platform::WindowOptions options;
        options.className = "STUDIO.container";
        options.caption = name;
        options.rect = {0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
        // Stays hidden until it has its final size and the placement, or show below, brings it up.
        options.visible = false;
        auto opened = std::make_unique<OpenWindow>(OpenWindow{guid, name, creator, window, nullptr, nullptr});
        auto procedure = std::make_shared<ContainerProcedure>(window, [this, guid] { close(guid); });
        opened->container = std::make_unique<platform::Window>(options, procedure.get());
        // The container was given only the bare pointer, so the entry has to own the procedure.
        // Members are destroyed in reverse order of declaration, so the container goes first.
        opened->procedure = procedure;
        dispatchCall<int32_t>(window, HostWindowCode::attachToContainer, 0,
                              static_cast<void *>(opened->container.get()));
        // A window sets its size preferences when it is initialised, that is once attached.
        int width = dispatchCall<int32_t>(window, HostWindowCode::getPreference, 0, SUGGESTED_WIDTH);
        int height = dispatchCall<int32_t>(window, HostWindowCode::getPreference, 0, SUGGESTED_HEIGHT);
        // Each side falls back by itself: a suggested width of 0 and height of 120 give 350 by
        // 120.
        opened->container->setRect(
            {0, 0, width > 0 ? width : DEFAULT_WIDTH, height > 0 ? height : DEFAULT_HEIGHT});
        if (platform::Window *inner = osWindowOf(window))
            inner->setRect(opened->container->clientRect());
        // Passed on as answered, without a fallback, so the placement must cope with a minimum of
        // 0.
        platform::Size minimum{
            dispatchCall<int32_t>(window, HostWindowCode::getPreference, 0, MINIMUM_WIDTH),
            dispatchCall<int32_t>(window, HostWindowCode::getPreference, 0, MINIMUM_HEIGHT)};
        if (placement.place)
            placement.place(*opened->container, name, guid, minimum);
        else
            opened->container->show();
        // The entry joins the list after placement, so isOpen still answers false for this GUID
        // while place runs.
        windows.push_back(std::move(opened));
        used = creator;
        break;
    }
    releaseCreators(taken, used);
    if (used == nullptr)
        return false;
    report(guid, true);
    remember();
    return true;
}

void ComponentWindowHost::close(const GUID &guid) {
    auto found = std::find_if(windows.begin(), windows.end(),
                              [&](const auto &window) { return window->guid == guid; });
    if (found == windows.end())
        return;
    // Taken out of the list first, so isOpen is already false during the teardown and a second
    // close finds nothing. The entry itself lives until the function returns, which matters
    // because the destructor passes a guid that lies inside it and report still reads it.
    std::unique_ptr<OpenWindow> closing = std::move(*found);
    windows.erase(found);
    // The order counts: the placement lets go while the container still exists, the creator
    // destroys its window, then the container goes, and the creator is released last.
    if (placement.remove)
        placement.remove(*closing->container);
    dispatchCall<int32_t>(closing->creator, CreatorCode::destroyWindow, 0, closing->window);
    closing->container.reset();
    services.releaseInstance(closing->creator);
    report(guid, false);
    remember();
}

// The icons tell which GUID belongs to which name.
bool ComponentWindowHost::openByName(const std::string &name) {
    // Only creators with an icon can be found this way. Of several icons with the same name, the
    // first with a valid target is used.
    for (const Icon &icon : icons)
        if (icon.name == name && icon.target != INVALID_GUID)
            return open(icon.target);
    return false;
}

void ComponentWindowHost::report(const GUID &guid, bool shown) {
    // The icons are told about any window, not just their own target, so the GUID goes along for
    // them to compare.
    for (const Icon &icon : icons)
        dispatchCall<int32_t>(icon.window, HostWindowCode::windowShown, 0, guid, int32_t{shown ? 1 : 0});
}

void ComponentWindowHost::remember() {
    if (!rememberChanges)
        return;
    std::string names;
    // The list is written whole at each change, in opening order: windows named A and B give
    // "A;B", and no open window gives an empty string.
    for (const auto &window : windows)
        names += (names.empty() ? "" : ";") + window->name;
    settings.set(SettingsSection::privateConfiguration, OPEN_WINDOWS_SETTING, names);
}

void ComponentWindowHost::reopenRemembered() {
    // Works on a copy of the list, because each successful open rewrites the setting with just the
    // windows open so far. A name that no longer opens therefore drops out at the next save.
    std::string names =
        settings.get(SettingsSection::privateConfiguration, OPEN_WINDOWS_SETTING).value_or("");
    std::stringstream list(names);
    std::string name;
    while (std::getline(list, name, ';'))
        if (!name.empty())
            openByName(name);
}

} // namespace host
