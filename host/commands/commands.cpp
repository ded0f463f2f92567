#include "host/commands/commands.h"

#include "host/commands/exit_status.h"

namespace host {

namespace {

// In the order they are asked: the first that takes the run runs it.
const CommandHandler *const COMMANDS[] = {
    &LIST_SETTINGS_COMMAND, &INFO_COMMAND,   &LIST_PORTS_COMMAND, &FILE_COMMAND,
    &CONVERT_COMMAND,       &DECODE_COMMAND, &WINDOWED_COMMAND,   &PLAY_COMMAND,
};

} // namespace

int dispatchCommand(CommandRun &run) {
    for (const CommandHandler *command : COMMANDS)
        if (command->takes(run))
            return command->run(run);
    return EXIT_OK;
}

void writeSettingsAsChanged(Host &host) {
    host.settings.holdWrites(false);
    if (!host.settings.flush() && host.settings.failureToReport())
        host.console.error("settings cannot be kept: " + host.settings.error());
}

} // namespace host
