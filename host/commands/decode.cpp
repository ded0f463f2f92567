// "studio decode": songs read back from a recorded tape signal.
#include "host/commands/commands.h"

#include <unistd.h>

namespace host {

const CommandHandler DECODE_COMMAND{[](const CommandRun &run) { return run.decode != nullptr; },
                                    [](CommandRun &run) {
                                        return runDecodeCommand(run.host.services, run.host.console,
                                                                *run.decode,
                                                                isatty(STDERR_FILENO) && !run.options.quiet);
                                    }};

} // namespace host
