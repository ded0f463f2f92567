// The layout of a preference page as its XML file describes it: the controls in their order, each
// bound to one setting by name, with the range, choices or text feed the control shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace host {

enum class ControlKind { checkBox, slider, spin, comboBox, radioGroup, edit, folder, feedText, group };

struct ControlOption {
    std::string value; // what is stored
    std::string label; // what the user sees
};

struct ControlLayout {
    ControlKind kind = ControlKind::checkBox;
    std::string setting; // empty for a group and a feed text
    std::string label;
    long long minimum = 0, maximum = 0, step = 1; // slider and spin
    std::vector<ControlOption> options;           // combo box and radio group
    std::string feed;                             // a text feed that gives the choices or the text
    std::string separator = ";";                  // between the choices of a feed
    bool editable = false;                        // a combo box whose text may be typed
    std::vector<ControlLayout> children;          // a group's controls
};

struct PageLayout {
    std::string id, title;
    std::vector<ControlLayout> controls;
};

// The page with that id in the first of the documents that has it; nullopt when none has.
// Elements of kinds not listed above, and controls without the setting they need, are left out.
std::optional<PageLayout> findPageLayout(const std::vector<const pugi::xml_document *> &documents,
                                         const std::string &id);

} // namespace host
