// Dispatch of a context command and the menu-path rules.
#include "quastel/commands/context_cmd.h"

#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/std.h"

// Turns numbered context-command messages into typed calls on a list of entries owned by the
// object and freed here. dispatch unpacks the arguments by position, calls the matching method and
// stores its answer. testItem, hasSubmenu and getSubmenuText compare paths and leave the entries
// alone; the other calls address an entry by index. getCommand with index 0 lets the subclass
// bring the list up to date, so the remaining getters and onCommand should follow it.
ContextCmd::~ContextCmd() {
    entries.deleteAll();
}

void ContextCmd::addCommand(const char *text, int32_t id, int32_t enabled, int32_t ticked, int32_t sortValue,
                            Dispatchable *submenu) {
    // Null is refused, but an empty text passes and makes a separator.
    ASSERT_AT(text != NULL, "contextcmd", 40);
    auto *entry = new ContextCommandEntry;
    entry->text = text;
    entry->id = id;
    entry->enabled = enabled;
    entry->ticked = ticked;
    entry->sortValue = sortValue;
    entry->submenu = submenu;
    entries.addItem(entry);
}

int ContextCmd::testItem(Dispatchable *items, const char *path) {
    const char *type = dispatchCall<const char *>(items, ItemListCode::getTypeName, nullptr);
    if (type == nullptr || STRCMP(type, itemType.getValueSafe()) != 0)
        return 0;
    // Without a path only the list's type counts, which is how a subclass can check its items
    // before running a command.
    if (path == nullptr)
        return 1;
    return !menuPath.isempty() && STRICMP(menuPath.getValue(), path) == 0 ? 1 : 0;
}

int ContextCmd::hasSubmenu(Dispatchable *, const char *path) {
    if (menuPath.isempty())
        return 0;
    if (path == nullptr)
        return 1;
    int own = menuPath.len();
    int given = STRLEN(path);
    // The own path must be strictly longer than the given one and start with it, ignoring case.
    // Own "File/Edit" (9) and given "file/" (5) answer 1; given "File/Edit" answers 0, as 9 > 9
    // fails, and is testItem's case instead.
    return own > given && STRNINCMP(menuPath.getValue(), path, given) == 0 ? 1 : 0;
}

const char *ContextCmd::getSubmenuText(const char *path) {
    ASSERT_AT(menuPath.getValue() != NULL, "contextcmd", 75);
    const char *own = menuPath.getValueSafe();
    int l = STRLEN(own);
    int pl = STRLEN(path);
    ASSERT_AT(l >= pl, "contextcmd", 78);
    if (l <= pl)
        return nullptr;
    // Points into the own path, without a copy: "File/Edit" with "File/" skips 5 characters and
    // gives "Edit". Only lengths are compared here, so the caller has to ask hasSubmenu first.
    return own + pl;
}

const char *ContextCmd::getCommand(Dispatchable *items, int index) {
    // An override can add entries but has no way to take any out, so it must not add the same ones
    // on each call.
    if (index == 0)
        refreshCommands(items);
    const ContextCommandEntry *entry = entries.enumItem(index);
    if (entry == nullptr)
        return nullptr;
    // Null already means that there is no such entry, so a separator needs a text of its own.
    return entry->text.isempty() ? CONTEXT_SEPARATOR_TEXT : entry->text.getValue();
}

int32_t ContextCmd::getEnabled(Dispatchable *, int index) {
    const ContextCommandEntry *entry = entries.enumItem(index);
    return entry != nullptr ? entry->enabled : 0;
}

int32_t ContextCmd::getChecked(Dispatchable *, int index) {
    const ContextCommandEntry *entry = entries.enumItem(index);
    return entry != nullptr ? entry->ticked : 0;
}

int32_t ContextCmd::getSortValue(Dispatchable *, int index) {
    const ContextCommandEntry *entry = entries.enumItem(index);
    return entry != nullptr ? entry->sortValue : 0;
}

void ContextCmd::onCommand(Dispatchable *items, int index) {
    const ContextCommandEntry *entry = entries.enumItem(index);
    if (entry == nullptr)
        return;
    // Read before the command runs, so that the step after it needs neither the entry nor this
    // object.
    Dispatchable *submenu = entry->submenu;
    runCommand(items, entry->id);
    if (submenu != nullptr)
        dispatchSend(submenu, SubmenuProviderCode::takeItems, items);
}

int ContextCmd::dispatch(int message, void *result, void **arguments, int argumentCount) {
    auto items = [&] { return dispatchArgument<Dispatchable *>(arguments, argumentCount, 0); };
    auto index = [&] { return dispatchArgument<int32_t>(arguments, argumentCount, 1); };
    // The path's position varies: getSubmenuText has it first, testItem and hasSubmenu after the
    // items. Being lambdas, these read an argument only for a message that has it.
    auto path = [&](int i) { return dispatchArgument<const char *>(arguments, argumentCount, i); };
    switch (message) {
    case ContextCmdCode::testItem:
        dispatchResult<int32_t>(result, testItem(items(), path(1)));
        return 1;
    case ContextCmdCode::hasSubmenu:
        dispatchResult<int32_t>(result, hasSubmenu(items(), path(1)));
        return 1;
    case ContextCmdCode::getSubmenuText:
        dispatchResult<const char *>(result, getSubmenuText(path(0)));
        return 1;
    case ContextCmdCode::getCommand:
        dispatchResult<const char *>(result, getCommand(items(), index()));
        return 1;
    case ContextCmdCode::getEnabled:
        dispatchResult<int32_t>(result, getEnabled(items(), index()));
        return 1;
    case ContextCmdCode::getChecked:
        dispatchResult<int32_t>(result, getChecked(items(), index()));
        return 1;
    case ContextCmdCode::getSortValue:
        dispatchResult<int32_t>(result, getSortValue(items(), index()));
        return 1;
    case ContextCmdCode::onCommand:
        onCommand(items(), index());
        return 1;
    default:
        return 0;
    }
}
