// --copy-to, --move-to and --delete: the songs' files handled by the context-menu component.
#include "host/cli/context_commands.h"
#include "host/commands/commands.h"

namespace host {

const CommandHandler FILE_COMMAND{[](const CommandRun &run) { return isFileCommand(run.options.command); },
                                  [](CommandRun &run) {
                                      // The save dialog's remembered folder is kept.
                                      run.host.settings.holdWrites(false);
                                      return runFileCommand(run.host.services, run.host.console, run.options);
                                  }};

} // namespace host
