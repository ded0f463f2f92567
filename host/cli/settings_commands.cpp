// Listing and changing settings through the CfgItem messages.
#include "host/cli/settings_commands.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <cstdio>
#include <vector>

namespace host {

namespace {

// A type other than the three named ones is read as up to four characters, highest byte first,
// with zero bytes left out: 0x41424300 gives "ABC". If no byte is left, the result is "?".
std::string typeName(int32_t type) {
    if (type == AttributeType::integer)
        return "int";
    if (type == AttributeType::boolean)
        return "bool";
    if (type == AttributeType::string)
        return "str";
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((static_cast<uint32_t>(type) >> shift) & 0xFF);
        if (c != 0)
            text += c;
    }
    return text.empty() ? "?" : text;
}

// Asks for the length first and then for the data, in a buffer two bytes larger than the length. A
// missing or negative length still gives a buffer of two bytes, so back() below is valid. A failed
// read gives an empty text, which looks the same as an empty value.
std::string attributeValue(Dispatchable *item, const char *name) {
    int32_t length = dispatchCall<int32_t>(item, CfgItemCode::getDataLen, -1, name);
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 0) + 2, 0);
    int32_t read = dispatchCall<int32_t>(item, CfgItemCode::getData, -1, name, buffer.data(),
                                         static_cast<int32_t>(buffer.size()));
    if (read < 0)
        return {};
    // Ends the text even when the item filled the whole buffer.
    buffer.back() = 0;
    return buffer.data();
}

} // namespace

std::string guidText(const GUID &guid) {
    // The text takes 38 characters, 32 digits, 4 hyphens and 2 braces, plus the ending zero.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::string listSettings(const CfgRegistry &registry) {
    std::string out;
    for (Dispatchable *top : registry.items()) {
        for (Dispatchable *item : withChildren(top)) {
            const char *name = dispatchCall<const char *>(item, CfgItemCode::getName, nullptr);
            GUID guid = dispatchCall<GUID>(item, CfgItemCode::getGuid, INVALID_GUID);
            out += std::string(name != nullptr ? name : "(unnamed)") + " " + guidText(guid) + "\n";
            int32_t count = dispatchCall<int32_t>(item, CfgItemCode::getNumAttributes, 0);
            for (int32_t i = 0; i < count; i++) {
                const char *attribute =
                    dispatchCall<const char *>(item, CfgItemCode::enumAttribute, nullptr, i);
                // An index without a name is skipped and does not end the list, so the attributes
                // after it still appear.
                if (attribute == nullptr)
                    continue;
                int32_t type = dispatchCall<int32_t>(item, CfgItemCode::getAttributeType, 0, attribute);
                const char *group = dispatchCall<const char *>(item, CfgItemCode::getAttributeConfigGroup,
                                                               nullptr, attribute);
                // The group is optional: "  Name (int, Group) = 5" with one, "  Name (int) = 5"
                // without.
                out += "  " + std::string(attribute) + " (" + typeName(type) +
                       (group != nullptr ? ", " + std::string(group) : "") +
                       ") = " + attributeValue(item, attribute) + "\n";
            }
        }
    }
    return out;
}

// No value means that no registered item has the setting; an empty text means that one has it but
// gave nothing.
std::optional<std::string> currentSetting(const CfgRegistry &registry, const std::string &name) {
    Dispatchable *item = registry.findByAttribute(name);
    if (item == nullptr)
        return std::nullopt;
    return attributeValue(item, name.c_str());
}

// The checks run from the cheapest to the item itself: the name, the form of the value, the
// checker, then the store. Nothing is written until the earlier ones pass. On success error is
// empty, since the checker's empty answer was assigned to it.
SettingChange changeSetting(const CfgRegistry &registry, const SettingChecker &checker,
                            const std::string &name, const std::string &value, std::string &error) {
    Dispatchable *item = registry.findByAttribute(name);
    if (item == nullptr) {
        error = "there is no setting \"" + name + "\" (see --settings)";
        return SettingChange::unknownSetting;
    }
    int32_t type = dispatchCall<int32_t>(item, CfgItemCode::getAttributeType, 0, name.c_str());
    if (type == AttributeType::integer || type == AttributeType::boolean) {
        size_t used = 0;
        bool number = false;
        try {
            std::stoll(value, &used);
            // The whole text has to be the number: for "12x" used is 2 of 3, so it is refused.
            // stoll throws for an empty text or one beyond 64 bits, and number then stays false.
            number = used == value.size();
        } catch (...) {
        }
        if (!number) {
            error = "the setting \"" + name + "\" takes a whole number, not \"" + value + "\"";
            return SettingChange::refused;
        }
        // Compares the text, not the number, so "01" and "+1" are refused for a boolean.
        if (type == AttributeType::boolean && value != "0" && value != "1") {
            error = "the setting \"" + name + "\" takes 0 or 1, not \"" + value + "\"";
            return SettingChange::refused;
        }
    }
    // The checker gets a way to look up other settings, so it can judge the value against them. It
    // sees them as they are before this change.
    error =
        checker.check(name, value, [&](const std::string &other) { return currentSetting(registry, other); });
    if (!error.empty())
        return SettingChange::refused;
    int32_t stored = dispatchCall<int32_t>(item, CfgItemCode::setData, 0, name.c_str(), value.c_str());
    // Only an answer of 1 counts as stored. The 0 passed above as the default therefore ends up as
    // a failure.
    if (stored != 1) {
        error = "the setting \"" + name + "\" could not be changed";
        return SettingChange::failed;
    }
    return SettingChange::changed;
}

} // namespace host
