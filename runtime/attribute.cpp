// Attributes: values stored by the host under the attribute's name.
#include "runtime/attribute.h"

#include "runtime/cfgitemi.h"
#include "runtime/hostapi.h"
#include "runtime/memblock.h"
#include "runtime/std.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {
constexpr const char *MODULE = "attribute";
constexpr int INT_READ_SIZE = 1024;
} // namespace

Attribute::Attribute(const char *name, const char *defaultValue) : name(name), defaultValue(defaultValue) {}

Attribute::~Attribute() {
    // Keeps the owning item from holding on to a destroyed attribute.
    if (cfgitemi != nullptr)
        cfgitemi->deregisterAttribute(this);
}

void *Attribute::getInterface(const GUID &) {
    return nullptr;
}

int Attribute::getDataLen() {
    ASSERTPR_AT(api != NULL, "getDataLen() before API", MODULE, 69);
    int length = api != nullptr ? api->settingTextLength(name.getValue()) : -1;
    // A missing host gives -1 too, so both cases answer from the default: "abc" gives 4, its three
    // characters plus one.
    if (length < 0)
        return defaultValue.len() + 1;
    return length;
}

int Attribute::getData(char *buffer, int size) {
    if (buffer == nullptr || size < 0)
        return 0;
    ASSERTPR_AT(api != NULL, "can't get without api", MODULE, 79);
    if (api == nullptr)
        return 0;
    // The default goes along with each read, so setDefault takes effect without anything being
    // stored.
    return api->readSettingText(name.getValue(), buffer, size, defaultValue.getValueSafe());
}

int Attribute::storeAndAnnounce(const char *text) {
    if (api == nullptr)
        return 0;
    // Stored before the event goes out, so a viewer that reads the value in response gets the new
    // text.
    api->storeSettingText(name.getValue(), text, 0);
    sendEvent(&ATTRIBUTE_EVENT_CLASS_GUID, AttributeEvent::valueStored, 0, nullptr, 0);
    return 1;
}

int Attribute::setData(const char *text) {
    ASSERTPR_AT(api != NULL, "can't set data before api", MODULE, 94);
    if (storeAndAnnounce(text) == 0)
        return 0;
    // The owning item is told after the viewers, and only when the text was stored.
    if (cfgitemi != nullptr)
        cfgitemi->attributeChanged(this);
    return 1;
}

int Attribute::setDefault(const char *text) {
    defaultValue.setValue(text);
    return 1;
}

void Attribute::setCfgItem(CfgItem *item) {
    // An attribute has one owner at a time; clearCfgItem must run before another item takes it.
    ASSERT_AT(cfgitemi == NULL, MODULE, 109);
    cfgitemi = item;
}

int Attribute::readValueAsInt() {
    // One byte more than is read, so the text is always terminated.
    char buffer[INT_READ_SIZE + 1] = {0};
    // A length of zero or less gives 0 only when the buffer is empty too; text that did arrive is
    // still parsed.
    if (getData(buffer, INT_READ_SIZE) <= 0 && buffer[0] == 0)
        return 0;
    const char *text = buffer;
    while (*text == ' ' || *text == '\t')
        text++;
    char *end = nullptr;
    // Parsing stops at the first character that is no digit: "42abc" gives 42, while "abc" leaves
    // end at text and gives 0.
    long value = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    // Where long is wider than int, the value is clamped instead of truncated: "3000000000" gives
    // 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

IntAttribute::IntAttribute(const char *name, int defaultValue)
    : Attribute(name, String(defaultValue).getValue()) {}

int32_t IntAttribute::getAttributeType() {
    return AttributeType::integer;
}

const char *IntAttribute::getConfigGroup() {
    return "studio.configgroup.int";
}

int IntAttribute::setValueAsInt(int value) {
    return setData(String(value).getValue());
}

// A default of 5 is kept as "1", whereas setValueAsInt stores the number as given; getValueAsBool
// reads both as true.
BoolAttribute::BoolAttribute(const char *name, int defaultValue)
    : Attribute(name, defaultValue != 0 ? "1" : "0") {}

int32_t BoolAttribute::getAttributeType() {
    return AttributeType::boolean;
}

const char *BoolAttribute::getConfigGroup() {
    return "studio.configgroup.bool";
}

int BoolAttribute::setValueAsInt(int value) {
    return setData(String(value).getValue());
}

StringAttribute::StringAttribute(const char *name, const char *defaultValue)
    : Attribute(name, defaultValue) {}

int32_t StringAttribute::getAttributeType() {
    return AttributeType::string;
}

const char *StringAttribute::getConfigGroup() {
    return "studio.configgroup.string";
}

const char *StringAttribute::getValue() {
    int length = getDataLen();
    if (length <= 0)
        return "";
    MemBlock block(length + 2);
    if (block.getMemory() == nullptr)
        return "";
    getData(block.as<char>(), length + 1);
    // The block ends with this call, so the text is kept in cachedValue, which the next successful
    // read overwrites.
    cachedValue.setValue(block.as<char>());
    return cachedValue.getValueSafe();
}
