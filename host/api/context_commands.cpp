// Finding a context command by its text and running it.
#include "host/api/context_commands.h"

#include "host/api/service_instance.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

namespace host {

class FileNameList::Item : public Dispatchable {
  public:
    explicit Item(std::string name) : name(std::move(name)) {}
    virtual ~Item() = default;
    int dispatch(int message, void *result, void **, int) override {
        if (message != ListItemCode::getFileName)
            return 0;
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
        bool inside = index >= 0 && static_cast<size_t>(index) < items.size();
        dispatchResult<Dispatchable *>(result, inside ? items[static_cast<size_t>(index)].get() : nullptr);
        return 1;
    }
    default:
        return 0;
    }
}

ContextCommandRun runContextCommand(ServiceRegistry &services, const std::vector<std::string> &names,
                                    const std::string &commandText) {
    FileNameList list(names);
    Dispatchable *items = &list;
    const char *anyPath = nullptr;
    ContextCommandRun outcome = ContextCommandRun::noService;
    for (int32_t index = 0;; index++) {
        Dispatchable *factory = services.enumerate(ServiceType::ccmd, index);
        if (factory == nullptr)
            return outcome;
        ServiceInstance command(services, factory);
        if (!command ||
            dispatchCall<int32_t>(command.get(), ContextCmdCode::testItem, 0, items, anyPath) == 0)
            continue;
        outcome = ContextCommandRun::noSuchCommand;
        for (int32_t entry = 0;; entry++) {
            const char *text =
                dispatchCall<const char *>(command.get(), ContextCmdCode::getCommand, nullptr, items, entry);
            if (text == nullptr)
                break;
            if (commandText != text ||
                dispatchCall<int32_t>(command.get(), ContextCmdCode::getEnabled, 0, items, entry) == 0)
                continue;
            dispatchSend(command.get(), ContextCmdCode::onCommand, items, entry);
            return ContextCommandRun::ran;
        }
    }
}

} // namespace host
