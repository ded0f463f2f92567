// studio --copy-to DIR FILE..., --move-to DIR FILE... and --delete FILE...: the components'
// file-system context commands, run on the files given, with DIR as the answer to their dialogs.
#pragma once

#include "host/api/service_registry.h"
#include "host/cli/command_line.h"
#include "host/cli/console.h"

namespace host {

// The menu text of the context command that a file command runs.
const char *contextCommandText(Command command);

// Runs the command; 0 when every file ended where it should, 1 otherwise (a file missing, a
// refusal, a failure or a cancelled question).
int runFileCommand(ServiceRegistry &services, Console &console, const Options &options);

} // namespace host
