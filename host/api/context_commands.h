// The host's side of the context commands: a list of file names offered to the components'
// context-command services (`ccmd`), and a command run by its menu text.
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

enum class ContextCommandRun {
    ran,           // the command ran (its own outcome is the component's to report)
    noService,     // no context-command service serves the items
    noSuchCommand, // services serve them, but none offers an enabled entry with that text
};

// Offers the items to each `ccmd` service in registration order; the first that serves them
// (under any menu path) and offers an enabled entry with exactly that text runs it.
ContextCommandRun runContextCommand(ServiceRegistry &services, const std::vector<std::string> &names,
                                    const std::string &commandText);

} // namespace host
