/*
 * Ties a host tooltip to an object's lifetime: the constructor begins it and may obtain a service
 * instance to show the text, and the destructor undoes both. Without a host api neither does
 * anything.
 */
#include "toolkit/tooltip.h"

#include <cstdlib>

#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"
#include "runtime/servicei.h"

namespace {

constexpr const char *ENABLE_TOOLTIPS = "Enable tooltips";

// The host's "Enable tooltips" as an integer; no item, no attribute, an empty value or no answer
// count as 0.
int tooltipsEnabled() {
    Dispatchable *item = api->getCfgItemByGuid(HOST_TOOLTIPS_CFGITEM_GUID);
    if (item == nullptr)
        return 0;
    char value[64] = {};
    dispatchCall<int32_t>(item, CfgItemCode::getData, -1, ENABLE_TOOLTIPS, static_cast<char *>(value),
                          static_cast<int32_t>(sizeof value));
    // Keeps the text terminated even if the answer filled the whole buffer.
    value[sizeof value - 1] = 0;
    return static_cast<int>(std::strtol(value, nullptr, 10));
}

} // namespace

Tooltip::Tooltip(const char *text) {
    if (api == nullptr)
        return;
    // Begun before the text and the setting are checked, so the destructor's endTooltip has its
    // match on every path.
    api->beginTooltip(0);
    if (text == nullptr || text[0] == 0 || tooltipsEnabled() == 0)
        return;
    instance = takeServiceInstance(api->enumService(ServiceType::ttip, 0));
    if (instance != nullptr)
        dispatchSend(instance, TooltipServiceCode::showText, api->translateText(text));
}

Tooltip::~Tooltip() {
    if (api == nullptr)
        return;
    if (instance != nullptr)
        api->releaseService(instance);
    api->endTooltip(0);
}
