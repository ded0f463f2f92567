// "studio convert": a song converted by the player component's song tools.
#include "host/commands/commands.h"

namespace host {

const CommandHandler CONVERT_COMMAND{
    [](const CommandRun &run) { return run.convert != nullptr; },
    [](CommandRun &run) { return runConvertCommand(run.host.services, run.host.console, *run.convert); }};

} // namespace host
