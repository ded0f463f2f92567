// The commands of the command line. Each command has its own file in this folder with one
// CommandHandler; the kernel starts the host and hands the run to the first handler of the table
// (commands.cpp) that takes it.
#pragma once

#include "host/cli/command_line.h"
#include "host/cli/convert_command.h"
#include "host/cli/decode_command.h"
#include "host/commands/host_objects.h"
#include "host/store/setting_checker.h"

#include <string>

namespace host {

// What a command gets: the host with its components loaded, the options, and what start-up found.
struct CommandRun {
    Host &host;
    const Options &options;
    const std::string &profile;
    const SettingChecker &checker;
    const ConvertRequest *convert; // the arguments of "studio convert", else null
    const DecodeRequest *decode;   // the arguments of "studio decode", else null
    bool windowed;                 // the run opens the window
};

struct CommandHandler {
    bool (*takes)(const CommandRun &run);
    int (*run)(CommandRun &run); // answers the exit status
};

extern const CommandHandler LIST_SETTINGS_COMMAND;
extern const CommandHandler INFO_COMMAND;
extern const CommandHandler LIST_PORTS_COMMAND;
extern const CommandHandler FILE_COMMAND;
extern const CommandHandler CONVERT_COMMAND;
extern const CommandHandler DECODE_COMMAND;
extern const CommandHandler WINDOWED_COMMAND;
extern const CommandHandler PLAY_COMMAND;

// Runs the first command that takes the run; EXIT_OK when none does (a run that only sets).
int dispatchCommand(CommandRun &run);

// A plain "studio SONGS" hands them to an open window; any choice of output or of this run's
// settings makes the run its own.
bool handsOverToWindow(const Options &options);

// From here on each change of the settings is written as it is made.
void writeSettingsAsChanged(Host &host);

} // namespace host
