// ContextCmd: a context-command service. It serves item lists of one type below one menu path
// and offers a list of command entries; the host asks for them and runs one with onCommand.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/ptrlist.h"
#include "runtime/runtime_string.h"

#include <cstdint>

// One entry of the menu. An empty text is a separator.
struct ContextCommandEntry {
    String text;
    int32_t enabled = 1;
    int32_t ticked = 0;
    int32_t sortValue = 0;
    int32_t id = 0;
    Dispatchable *submenu = nullptr; // a provider that is handed the items after the command; not owned
};

class ContextCmd : public Dispatchable {
  public:
    ContextCmd(const char *itemType, const char *menuPath) : itemType(itemType), menuPath(menuPath) {}
    virtual ~ContextCmd();

    // Answers the context-command messages (ContextCmdCode); other codes are not handled.
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // 1 when the list's type is the item type (case-sensitive) and the menu path is NULL or equals
    // the own one ignoring case.
    int testItem(Dispatchable *items, const char *path);
    int hasSubmenu(Dispatchable *items, const char *path);
    // The rest of the own path after the given one; NULL when they are as long.
    const char *getSubmenuText(const char *path);
    const char *getCommand(Dispatchable *items, int index);
    int32_t getEnabled(Dispatchable *items, int index);
    int32_t getChecked(Dispatchable *items, int index);
    int32_t getSortValue(Dispatchable *items, int index);
    void onCommand(Dispatchable *items, int index);

    int getNumCommands() const { return entries.getNumItems(); }
    const ContextCommandEntry *enumCommand(int index) const { return entries.enumItem(index); }

  protected:
    void addCommand(const char *text, int32_t id, int32_t enabled = 1, int32_t ticked = 0,
                    int32_t sortValue = 0x7FFF, Dispatchable *submenu = nullptr);
    // Asked before entry 0 is read, so that entries can follow the items (nothing by default).
    virtual void refreshCommands(Dispatchable *) {}
    // Runs the command with that id on the items.
    virtual void runCommand(Dispatchable *items, int32_t id) = 0;

    const char *getItemType() const { return itemType.getValueSafe(); }

  private:
    String itemType;
    String menuPath;
    PtrList<ContextCommandEntry> entries;
};
