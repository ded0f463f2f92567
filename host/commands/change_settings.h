// --set NAME=VALUE: settings changed in the profile before the run's command.
#pragma once

#include "host/commands/host_objects.h"
#include "host/store/setting_checker.h"

#include <string>
#include <utility>
#include <vector>

namespace host {

// Applies every --set of the command line as one change of the settings file: anything refused
// keeps all of them out. Answers the exit status.
int changeSettings(Host &host, const SettingChecker &checker,
                   const std::vector<std::pair<std::string, std::string>> &changes);

} // namespace host
