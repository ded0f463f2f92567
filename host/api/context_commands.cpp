// The entries the context-command services offer for a list of file names, and one run.
#include "host/api/context_commands.h"

#include "host/api/service_instance.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"
#include "runtime/host_codes.h"

#include <cstring>

namespace host {

// Wraps file names as dispatchable items, asks each ccmd service which entries it offers for them,
// and runs a chosen entry. Listing creates one instance per service, tests whether it serves the
// names and reads its entries by index. Running repeats all of that on a new instance and compares
// the result with the entry it was given, because the entry may come from an earlier listing. The
// run by caption lists first, then hands the match to the run by entry.
class FileNameList::Item : public Dispatchable {
  public:
    explicit Item(std::string name) : name(std::move(name)) {}
    virtual ~Item() = default;
    int dispatch(int message, void *result, void **, int) override {
        if (message != ListItemCode::getFileName)
            return 0;
        // The text is lent, not copied: the pointer leads into this item's own string and is good
        // only while the list exists.
        dispatchResult<const char *>(result, name.c_str());
        return 1;
    }

  private:
    std::string name;
};

FileNameList::FileNameList(const std::vector<std::string> &names) {
    for (const std::string &name : names)
        items.push_back(std::make_unique<Item>(name));
}

// Defined here because the header only declares Item, and destroying the unique_ptrs needs the
// complete type.
FileNameList::~FileNameList() = default;

int FileNameList::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case ItemListCode::getTypeName:
        dispatchResult<const char *>(result, FILENAME_LIST_TYPE);
        return 1;
    case ItemListCode::getCount:
        dispatchResult<int32_t>(result, static_cast<int32_t>(items.size()));
        return 1;
    case ItemListCode::getItem: {
        int32_t index = dispatchArgument<int32_t>(arguments, argumentCount, 0);
        // A bad index is still an answered message, with null as its result: for two names, 0 and
        // 1 give items, while -1 and 2 give null.
        bool inside = index >= 0 && static_cast<size_t>(index) < items.size();
        dispatchResult<Dispatchable *>(result, inside ? items[static_cast<size_t>(index)].get() : nullptr);
        return 1;
    }
    default:
        return 0;
    }
}

namespace {

// A service that never ends its list of entries stops being read here.
constexpr int32_t MOST_ENTRIES = 256;

bool servesNames(Dispatchable *command, Dispatchable *items) {
    const char *anyPath = nullptr;
    // The default of 0 counts as a refusal.
    return dispatchCall<int32_t>(command, ContextCmdCode::testItem, 0, items, anyPath) != 0;
}

// The service's entries for the items; getCommand is asked from index 0, which lets the service
// refresh them.
std::vector<ContextCommandEntry> entriesOf(Dispatchable *factory, Dispatchable *command,
                                           Dispatchable *items) {
    const char *top = nullptr;
    std::string submenu;
    if (dispatchCall<int32_t>(command, ContextCmdCode::hasSubmenu, 0, items, top) != 0)
        submenu = textOf(dispatchCall<const char *>(command, ContextCmdCode::getSubmenuText, nullptr, top));
    std::vector<ContextCommandEntry> entries;
    // Reading stops at the first null caption or after MOST_ENTRIES captions, whichever comes
    // first.
    for (int32_t index = 0; index < MOST_ENTRIES; index++) {
        const char *text =
            dispatchCall<const char *>(command, ContextCmdCode::getCommand, nullptr, items, index);
        if (text == nullptr)
            break;
        ContextCommandEntry entry;
        entry.factory = factory;
        entry.index = index;
        entry.submenu = submenu;
        // An empty caption counts as a separator too. Separators keep empty text and enabled
        // false, and are not asked for either state.
        entry.separator = std::strcmp(text, CONTEXT_SEPARATOR_TEXT) == 0 || text[0] == 0;
        if (!entry.separator) {
            entry.text = text;
            entry.enabled = dispatchCall<int32_t>(command, ContextCmdCode::getEnabled, 0, items, index) != 0;
            entry.checked = dispatchCall<int32_t>(command, ContextCmdCode::getChecked, 0, items, index) != 0;
        }
        // The value is only recorded; the entries stay in the order of their index.
        entry.sortValue = dispatchCall<int32_t>(command, ContextCmdCode::getSortValue, 0, items, index);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Compares addresses only, so a factory pointer from an old entry can be tested without sending it
// a message.
bool registered(ServiceRegistry &services, Dispatchable *factory) {
    for (int32_t index = 0;; index++) {
        Dispatchable *candidate = services.enumerate(ServiceType::ccmd, index);
        if (candidate == nullptr)
            return false;
        if (candidate == factory)
            return true;
    }
}

} // namespace

std::vector<ContextCommandEntry> listContextCommands(ServiceRegistry &services,
                                                     const std::vector<std::string> &names) {
    // Declared before any service instance, so the list outlives every instance that was given its
    // address.
    FileNameList list(names);
    std::vector<ContextCommandEntry> entries;
    for (int32_t index = 0;; index++) {
        Dispatchable *factory = services.enumerate(ServiceType::ccmd, index);
        if (factory == nullptr)
            return entries;
        ServiceInstance command(services, factory);
        // Factories that yield no instance or refuse the names are passed over without ending the
        // listing.
        if (!command || !servesNames(command.get(), &list))
            continue;
        std::vector<ContextCommandEntry> offered = entriesOf(factory, command.get(), &list);
        entries.insert(entries.end(), offered.begin(), offered.end());
    }
}

bool runContextCommand(ServiceRegistry &services, const std::vector<std::string> &names,
                       const ContextCommandEntry &entry) {
    // The factory must still be enumerated before it is used to create an instance.
    if (entry.separator || !registered(services, entry.factory))
        return false;
    FileNameList list(names);
    ServiceInstance command(services, entry.factory);
    if (!command || !servesNames(command.get(), &list))
        return false;
    std::vector<ContextCommandEntry> offered = entriesOf(entry.factory, command.get(), &list);
    if (entry.index < 0 || static_cast<size_t>(entry.index) >= offered.size())
        return false;
    // The index alone does not identify an entry: if index 2 was "Convert" and the service now has
    // another caption there, nothing runs.
    const ContextCommandEntry &now = offered[static_cast<size_t>(entry.index)];
    if (now.separator || now.text != entry.text || !now.enabled)
        return false;
    // Gives the argument the type Dispatchable *, as in the other calls, instead of FileNameList
    // *.
    Dispatchable *items = &list;
    dispatchSend(command.get(), ContextCmdCode::onCommand, items, entry.index);
    // True means that the command was sent; no result is read from it.
    return true;
}

ContextCommandRun runContextCommand(ServiceRegistry &services, const std::vector<std::string> &names,
                                    const std::string &commandText) {
    std::vector<ContextCommandEntry> entries = listContextCommands(services, names);
    if (entries.empty())
        return ContextCommandRun::noService;
    // The first match decides. If its second check fails, later entries with the same caption are
    // not tried.
    for (const ContextCommandEntry &entry : entries)
        if (!entry.separator && entry.enabled && entry.text == commandText)
            return runContextCommand(services, names, entry) ? ContextCommandRun::ran
                                                             : ContextCommandRun::noSuchCommand;
    return ContextCommandRun::noSuchCommand;
}

} // namespace host
