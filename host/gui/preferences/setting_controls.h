// The widgets of a preference page, made from its layout: each control shows its setting's value
// as it stands and hands every change the user makes to the window, which stores it or refuses
// it; a refused value is taken back, so a control always shows what is stored.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/gui/preferences/preference_layout.h"

class QFormLayout;
class QWidget;

namespace host {

struct SettingAccess {
    // The setting's value (stored or default); nullopt when no configuration item has it.
    std::function<std::optional<std::string>(const std::string &setting)> value;
    // Stores a value the user chose; false when it was refused (the window says why).
    std::function<bool(const std::string &setting, const std::string &value)> store;
};

class SettingControl {
  public:
    explicit SettingControl(const ControlLayout &layout) : layout(layout) {}
    virtual ~SettingControl() = default;
    SettingControl(const SettingControl &) = delete;
    SettingControl &operator=(const SettingControl &) = delete;

    // Shows the setting's value as it stands.
    virtual void refresh() = 0;
    // The text of the control's feed: its choices, or the text it shows.
    virtual void showFeed(const std::string &) {}
    // The widget the control was made of (named after its setting, or its feed).
    virtual QWidget *widget() const = 0;

    const ControlLayout layout;
};

// Adds a row to the form for each control of the list (a group becomes a titled box with a form
// of its own) and answers the controls made, in the order of the list.
std::vector<std::unique_ptr<SettingControl>> addControls(const std::vector<ControlLayout> &controls,
                                                         QFormLayout &form, SettingAccess &access);

// The choices of a feed's text: the parts between separators, empty parts left out.
std::vector<std::string> splitFeed(const std::string &text, const std::string &separator);

} // namespace host
