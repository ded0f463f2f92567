// The context-command component: its identity and its one factory, which makes a new
// FileSystemContextCommand for every request.
#pragma once

#include "quastel/commands/file_system_context_command.h"
#include "runtime/component.h"
#include "runtime/servicei.h"

class QuastelComponent : public ComponentClient {
  public:
    QuastelComponent();
    GUID getGuid() override;

    MultiServiceFactory<FileSystemContextCommand> &getCommandFactory() { return commandFactory; }

  private:
    MultiServiceFactory<FileSystemContextCommand> commandFactory;
};
