// --settings and --set: listing and changing the settings of every registered configuration item.
#pragma once

#include "host/api/cfg_registry.h"

#include <string>

namespace host {

// One block per item: its name and GUID, then a line per attribute with type, group and value.
std::string listSettings(const CfgRegistry &registry);

// Changes NAME through the item that has it (message 820), so its component hears of the change.
// False with a reason when no item has the setting or the item refuses the value.
bool changeSetting(const CfgRegistry &registry, const std::string &name, const std::string &value,
                   std::string &error);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string guidText(const GUID &guid);

} // namespace host
