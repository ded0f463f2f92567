// A run of the host: the command line read, the stores, host services and components started, then
// the command the user gave handed to its file in host/commands/.
#include "host/kernel/session.h"

#include "host/cli/command_line.h"
#include "host/cli/console.h"
#include "host/cli/convert_command.h"
#include "host/cli/decode_command.h"
#include "host/cli/terminal_message_box.h"
#include "host/commands/change_settings.h"
#include "host/commands/commands.h"
#include "host/commands/exit_status.h"
#include "host/commands/host_objects.h"
#include "host/kernel/component_loader.h"
#include "host/kernel/windowed_module.h"
#include "host/store/profile.h"
#include "host/store/setting_checker.h"

#include <filesystem>
#include <string>
#include <vector>

namespace host {

namespace {

// The checker with the rules of every preference-page file of the components.
SettingChecker settingChecker(const std::string &dataFolder) {
    SettingChecker checker;
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(dataFolder + "/zocs/xml", code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
        if (it->path().filename().string().ends_with("-prefs.xml"))
            checker.addPreferencePages(it->path().string());
    return checker;
}

// A value in the settings file that its setting cannot take is reported once and dropped, so the
// default is used.
void dropBadStoredValues(Host &host, const SettingChecker &checker) {
    auto stored = [&](const std::string &name) { return host.settings.get(SettingsSection::settings, name); };
    for (const auto &[name, value] : host.settings.entries(SettingsSection::settings)) {
        std::string why = checker.check(name, value, stored);
        if (why.empty())
            continue;
        host.console.error("the settings file " + host.settings.filePath() + " holds an unusable value (" +
                           why + "); the default is used");
        if (!host.settings.discard(name))
            host.console.error(host.settings.error());
    }
}

} // namespace

int runSession(const KernelIdentity &identity, const std::string &commandLine) {
    Console console;
    std::vector<std::string> arguments = splitCommandLine(commandLine);
    putSubcommandFirst(arguments);
    // convert and decode read their own arguments and leave the general options to the main parser.
    ConvertRequest convertRequest;
    DecodeRequest decodeRequest;
    std::string toolError;
    const bool converting = takeConvertCommand(arguments, convertRequest, toolError);
    const bool decoding = !converting && takeDecodeCommand(arguments, decodeRequest, toolError);
    if (!toolError.empty()) {
        console.error(toolError);
        return EXIT_USAGE;
    }
    ParseResult parsed = parseOptions(arguments);
    if (!parsed.error.empty()) {
        console.error(parsed.error);
        return EXIT_USAGE;
    }
    const Options &options = parsed.options;
    if (options.command == Command::help) {
        console.print(usageText());
        return EXIT_OK;
    }
    if (options.command == Command::version) {
        console.print(versionText());
        return EXIT_OK;
    }
    console.setLevel(options.quiet     ? Verbosity::quiet
                     : options.verbose ? Verbosity::verbose
                                       : Verbosity::normal);
    // Without songs and with a display, the windowed mode starts.
    bool windowed =
        options.gui || (options.command == Command::play && options.inputs.empty() &&
                        options.settings.empty() && !converting && !decoding && windowedModeAvailable());
    if (options.command == Command::play && options.inputs.empty() && options.settings.empty() &&
        !converting && !decoding && !windowed) {
        console.error("nothing to play: give files or folders (see --help)");
        return EXIT_USAGE;
    }

    std::string profile = profileFolder(options.profile);
    std::string error;
    if (profile.empty()) {
        console.error("no profile folder: set STUDIO_PROFILE or HOME, or use --profile");
        return EXIT_FAILED;
    }
    if (!ensureFolder(profile, error)) {
        console.error(error);
        return EXIT_FAILED;
    }
    Host host(console, profile, identity.dataFolder);
    std::string notice;
    if (!host.settings.load(notice)) {
        console.error(host.settings.error());
        return EXIT_FAILED;
    }
    if (!notice.empty())
        console.error(notice);
    SettingChecker checker = settingChecker(identity.dataFolder);
    dropBadStoredValues(host, checker);
    host.core->restoreVolume();
    // Song data is kept only by runs that play or describe songs; a listing leaves the profile as
    // it is.
    if (options.command != Command::listSettings && !host.metadata.open(profile + "/songs.sqlite"))
        console.error(host.metadata.error() + "; song data will not be kept");

    // Nothing reaches the file before the command is known: a listing never writes the profile,
    // and every --set of this run is one change.
    host.settings.holdWrites(true);
    // One-run values are in place before the components read their settings at creation.
    for (const auto &[name, value] : options.runSettings)
        host.settings.runOverrides().put(SettingsSection::settings, name, value);
    TerminalMessageBoxes boxes(&console);
    ComponentLoader loader(console);
    loader.loadAll(identity.dataFolder + "/zocs", host.api.get());
    // Standard MIDI files are a type of the host's own, after the components' types; a component
    // whose converter accepts them plays them.
    host.fileTypes.add("*.mid; *.midi; *.rmi", "MIDI files");

    int exitCode = changeSettings(host, checker, options.settings);
    if (exitCode == EXIT_OK) {
        CommandRun run{host,
                       options,
                       profile,
                       checker,
                       converting ? &convertRequest : nullptr,
                       decoding ? &decodeRequest : nullptr,
                       windowed};
        exitCode = dispatchCommand(run);
    }
    loader.unloadAll();
    return exitCode;
}

} // namespace host
