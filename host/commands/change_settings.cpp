/*
 * Puts each name and value through changeSetting, reports the ones that did not go through, and
 * flushes the store once when all of them did. A failure does not end the loop, so a single run
 * reports every bad change.
 */
#include "host/commands/change_settings.h"

#include "host/cli/settings_commands.h"
#include "host/commands/exit_status.h"

namespace host {

int changeSettings(Host &host, const SettingChecker &checker,
                   const std::vector<std::pair<std::string, std::string>> &changes) {
    if (changes.empty())
        return EXIT_OK;
    std::string error;
    int exitCode = EXIT_OK;
    for (const auto &[name, value] : changes) {
        // --set keeps its value even where a one-run option holds another for this run.
        std::optional<std::string> forThisRun =
            host.settings.runOverrides().take(SettingsSection::settings, name);
        SettingChange change = changeSetting(host.cfgItems, checker, name, value, error);
        // Put back whatever the outcome, so a refused change does not cost the run its override.
        if (forThisRun)
            host.settings.runOverrides().put(SettingsSection::settings, name, *forThisRun);
        if (change == SettingChange::changed)
            continue;
        host.console.error(error);
        // A refusal outranks a failure in either order: failed then refused goes from 1 to 2,
        // refused then failed stays at 2.
        if (change == SettingChange::refused)
            exitCode = EXIT_USAGE;
        else if (exitCode == EXIT_OK)
            exitCode = EXIT_FAILED;
    }
    // Anything refused keeps the whole run's changes out of the file.
    if (exitCode != EXIT_OK)
        return exitCode;
    if (!host.settings.flush()) {
        host.console.error("the settings were not changed: " + host.settings.error());
        return EXIT_FAILED;
    }
    // Told only after the flush succeeded, so no change is announced that did not reach the file.
    for (const auto &[name, value] : changes)
        host.console.detail("Set " + name + " to " + value);
    return EXIT_OK;
}

} // namespace host
