// --settings and --set: listing and changing the settings of every registered configuration item.
#pragma once

#include "host/api/cfg_registry.h"
#include "host/store/setting_checker.h"

#include <string>

namespace host {

// One block per item: its name and GUID, then a line per attribute with type, group and value.
std::string listSettings(const CfgRegistry &registry);

// refused: the value is not one the setting takes; failed: the item could not keep it.
enum class SettingChange { changed, unknownSetting, refused, failed };

// Changes NAME through the item that has it (message 820), so its component hears of the change.
// Anything but changed comes with a reason: no item has the setting, or the checker or the item
// refuses the value.
SettingChange changeSetting(const CfgRegistry &registry, const SettingChecker &checker,
                            const std::string &name, const std::string &value, std::string &error);

// The current value (stored or default) of a setting of any registered item.
std::optional<std::string> currentSetting(const CfgRegistry &registry, const std::string &name);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string guidText(const GUID &guid);

} // namespace host
