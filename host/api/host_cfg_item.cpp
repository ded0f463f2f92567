// The host's configuration items and their CfgItem messages.
#include "host/api/host_cfg_item.h"

#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"
#include "runtime/host_codes.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace host {

namespace {

// Presents the host's own settings as items that components can query and change by message. An
// item holds just the names, types and defaults of its attributes, while current values are read
// from the settings store at each request, so a change made there shows at once. Messages about
// the item as a whole are answered directly; those about one attribute first go through a shared
// lookup by name. The items are built once by makeHostCfgItems, and the store must outlive them
// because they keep a reference to it.
const char *configGroup(int32_t type) {
    if (type == AttributeType::integer)
        return "studio.configgroup.int";
    if (type == AttributeType::boolean)
        return "studio.configgroup.bool";
    return "studio.configgroup.string";
}

} // namespace

HostCfgItem::HostCfgItem(std::string name, GUID guid, std::vector<HostAttribute> attributes,
                         SettingsStore &store)
    : itemName(std::move(name)), itemGuid(guid), attributes(std::move(attributes)), store(store) {}

// Names match without regard to case. The returned pointer stays valid for the item's lifetime,
// since the attribute list is not changed after construction.
const HostAttribute *HostCfgItem::find(const char *attribute) const {
    if (attribute == nullptr)
        return nullptr;
    for (const HostAttribute &entry : attributes)
        if (strcasecmp(entry.name.c_str(), attribute) == 0)
            return &entry;
    return nullptr;
}

std::string HostCfgItem::value(const std::string &attribute) const {
    const HostAttribute *entry = find(attribute.c_str());
    if (entry == nullptr)
        return {};
    // The lookup uses the attribute's declared spelling, not the caller's, so "shuffle" and
    // "Shuffle" reach the same stored value. The default applies only when the store has no value;
    // a stored empty text counts as a value.
    return store.get(SettingsSection::settings, entry->name).value_or(entry->defaultValue);
}

int HostCfgItem::integerValue(const std::string &attribute) const {
    // Text that does not start with a number gives 0, and so does an unknown attribute, whose
    // value is empty.
    return std::atoi(value(attribute).c_str());
}

int HostCfgItem::dispatch(int message, void *result, void **arguments, int argumentCount) {
    const char *name = nullptr;
    // Two switches share the work: the first answers whatever needs no attribute, and the
    // attribute messages break out of it to the lookup below. A new attribute message must be
    // listed in both, or it ends in a default and goes unanswered.
    switch (message) {
    case CfgItemCode::getName:
        dispatchResult<const char *>(result, itemName.c_str());
        return 1;
    case CfgItemCode::getGuid:
        dispatchResult<GUID>(result, itemGuid);
        return 1;
    case CfgItemCode::getNumAttributes:
        dispatchResult<int32_t>(result, static_cast<int32_t>(attributes.size()));
        return 1;
    case CfgItemCode::enumAttribute: {
        int32_t index = dispatchArgument<int32_t>(arguments, argumentCount, 0);
        // The sign is tested before the cast, because -1 as size_t would be a huge number. An
        // index past the end answers null, which lets a caller enumerate until it gets null.
        bool inRange = index >= 0 && static_cast<size_t>(index) < attributes.size();
        dispatchResult<const char *>(result,
                                     inRange ? attributes[static_cast<size_t>(index)].name.c_str() : nullptr);
        return 1;
    }
    case CfgItemCode::getDependencyPtr:
    case CfgItemCode::enumChild:
    case CfgItemCode::getXmlText:
        // The host's items have no dependencies, children or XML text, so these answers are fixed.
        dispatchResult<void *>(result, nullptr);
        return 1;
    case CfgItemCode::getNumChildren:
        dispatchResult<int32_t>(result, 0);
        return 1;
    case CfgItemCode::getParentGuid:
        dispatchResult<GUID>(result, INVALID_GUID);
        return 1;
    case CfgItemCode::onRegister:
    case CfgItemCode::onDeregister:
    case CfgItemCode::twoIntegers:
    case CfgItemCode::oneInteger:
        return 1;
    case CfgItemCode::getAttributeType:
    case CfgItemCode::getAttributeConfigGroup:
    case CfgItemCode::getDataLen:
    case CfgItemCode::getData:
    case CfgItemCode::setData:
        break;
    default:
        return 0;
    }
    name = dispatchArgument<const char *>(arguments, argumentCount, 0);
    const HostAttribute *entry = find(name);
    switch (message) {
    case CfgItemCode::getAttributeType:
        // An unknown attribute still counts as answered: its type is 0 and its config group is
        // null.
        dispatchResult<int32_t>(result, entry != nullptr ? entry->type : 0);
        return 1;
    case CfgItemCode::getAttributeConfigGroup:
        dispatchResult<const char *>(result, entry != nullptr ? configGroup(entry->type) : nullptr);
        return 1;
    case CfgItemCode::getDataLen: {
        // The length -1 marks an unknown attribute and keeps it apart from a stored empty text,
        // whose length is 0.
        int32_t length = -1;
        if (entry != nullptr) {
            auto stored = store.get(SettingsSection::settings, entry->name);
            length = stored ? static_cast<int32_t>(stored->size())
                            : static_cast<int32_t>(entry->defaultValue.size()) + 1;
        }
        dispatchResult<int32_t>(result, length);
        return 1;
    }
    case CfgItemCode::getData: {
        char *buffer = dispatchArgument<char *>(arguments, argumentCount, 1);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        dispatchResult<int32_t>(result,
                                entry != nullptr ? copyTextToBuffer(value(entry->name), buffer, size) : -1);
        return 1;
    }
    case CfgItemCode::setData: {
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 1);
        int32_t stored = -1;
        // The result has three values: 1 when the store accepted the text, 0 when it did not and
        // -1 for an unknown attribute. Null text is passed on as empty text.
        if (entry != nullptr)
            stored = store.set(SettingsSection::settings, entry->name, text != nullptr ? text : "") ? 1 : 0;
        dispatchResult<int32_t>(result, stored);
        return 1;
    }
    default:
        return 0;
    }
}

// Values are stored under the attribute name alone, without the item's name or GUID. Attribute
// names must therefore differ between items, or two settings would share one value, and renaming
// one here loses sight of what was stored under the old name. Items are held by pointer, so their
// addresses stay the same while the vector grows.
std::vector<std::unique_ptr<HostCfgItem>> makeHostCfgItems(SettingsStore &store) {
    const int32_t boolean = AttributeType::boolean;
    const int32_t integer = AttributeType::integer;
    const int32_t text = AttributeType::string;
    std::vector<std::unique_ptr<HostCfgItem>> items;
    // The store is captured by reference and passed to each item, so the items read and write the
    // same settings.
    auto add = [&](const char *name, GUID guid, std::vector<HostAttribute> attributes) {
        items.push_back(std::make_unique<HostCfgItem>(name, guid, std::move(attributes), store));
    };
    add("Playlist", HOST_PLAYLIST_CFGITEM_GUID,
        {{"Enqueue as default action", boolean, "0"}, {"Shuffle", boolean, "0"}, {"Repeat", boolean, "0"}});
    add("Fading", HOST_FADING_CFGITEM_GUID,
        {{"Use fades", boolean, "0"},
         {"Fade on start enabled", boolean, "0"},
         {"Fade on end of track enabled", boolean, "0"},
         {"Fade on first start enabled", boolean, "0"},
         {"Fade on stop/pause enabled", boolean, "0"},
         {"Fade on seek enabled", boolean, "0"}});
    add("Crossfading", HOST_CROSSFADE_CFGITEM_GUID, {{"Enable crossfading", boolean, "0"}});
    add("Crossfade timing", HOST_CROSSFADE_TIMING_CFGITEM_GUID, {{"Crossfade on next", integer, "0"}});
    add("Output", HOST_OUTPUT_CFGITEM_GUID, {{"Output", text, "DirectSound"}});
    add("Tooltips", HOST_TOOLTIPS_CFGITEM_GUID, {{"Enable tooltips", boolean, "1"}});
    return items;
}

} // namespace host
