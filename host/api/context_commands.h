// The host's side of the context commands: a list of file names offered to the components'
// context-command services (`ccmd`), the entries they offer for it, and an entry run. The
// windowed mode's menus and the command line's file commands both go this way.
#pragma once

#include "host/api/service_registry.h"
#include "runtime/dispatchable.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

// A list of file names ("file:" and a local path, or a stream's name) of the type "DD_Filename v1".
class FileNameList : public Dispatchable {
  public:
    explicit FileNameList(const std::vector<std::string> &names);
    virtual ~FileNameList();
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    class Item;
    std::vector<std::unique_ptr<Item>> items;
};

// One entry a context-command service offers for a list of file names.
struct ContextCommandEntry {
    Dispatchable *factory = nullptr; // the service's factory
    int32_t index = 0;               // the entry's index among the service's entries
    std::string submenu;             // the submenu the service puts its entries in; empty: none
    std::string text;                // the caption; empty for a separator
    bool separator = false;
    bool enabled = false;
    bool checked = false;
    int32_t sortValue = 0;
};

// The entries of every `ccmd` service that serves the names (under any menu path), in the order
// the services were registered and each service's own order. Every instance taken is given back.
std::vector<ContextCommandEntry> listContextCommands(ServiceRegistry &services,
                                                     const std::vector<std::string> &names);

// Runs an entry listed for the same names. Its service is asked again and runs it only while it
// still serves the names and offers the same enabled entry at that index; false otherwise.
bool runContextCommand(ServiceRegistry &services, const std::vector<std::string> &names,
                       const ContextCommandEntry &entry);

enum class ContextCommandRun {
    ran,           // the command ran (its own outcome is the component's to report)
    noService,     // no context-command service serves the items
    noSuchCommand, // services serve them, but none offers an enabled entry with that text
};

// The first listed enabled entry with exactly that text runs.
ContextCommandRun runContextCommand(ServiceRegistry &services, const std::vector<std::string> &names,
                                    const std::string &commandText);

} // namespace host
