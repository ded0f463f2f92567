// --list-settings: every setting with its value and where it comes from.
#include "host/cli/settings_commands.h"
#include "host/commands/commands.h"
#include "host/commands/exit_status.h"

namespace host {

const CommandHandler LIST_SETTINGS_COMMAND{
    [](const CommandRun &run) { return run.options.command == Command::listSettings; },
    [](CommandRun &run) {
        run.host.console.print(listSettings(run.host.cfgItems));
        return EXIT_OK;
    }};

} // namespace host
