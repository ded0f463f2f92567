// Reading a page's controls from its preference XML with pugixml.
#include "host/gui/preferences/preference_layout.h"

#include <pugixml.hpp>
#include <utility>

namespace host {

namespace {

// Names match exactly, case included. An unknown element gives nothing, and readControl then
// leaves it out together with all it contains.
std::optional<ControlKind> kindOf(const std::string &name) {
    static const std::pair<const char *, ControlKind> kinds[] = {{"checkbox", ControlKind::checkBox},
                                                                 {"slider", ControlKind::slider},
                                                                 {"spin", ControlKind::spin},
                                                                 {"combobox", ControlKind::comboBox},
                                                                 {"radiogroup", ControlKind::radioGroup},
                                                                 {"edit", ControlKind::edit},
                                                                 {"folder", ControlKind::folder},
                                                                 {"text", ControlKind::feedText},
                                                                 {"group", ControlKind::group}};
    for (const auto &[elementName, kind] : kinds)
        if (name == elementName)
            return kind;
    return std::nullopt;
}

// Declared ahead because the two readers call each other: a group's children are controls again.
std::vector<ControlLayout> readControls(const pugi::xml_node &parent);

// Gives nothing for an element of unknown kind or one that lacks what its kind needs. Attributes
// are read without asking whether they exist: for a missing one pugixml gives an empty string, or
// the default passed to the number readers.
std::optional<ControlLayout> readControl(const pugi::xml_node &element) {
    std::optional<ControlKind> kind = kindOf(element.name());
    if (!kind)
        return std::nullopt;
    ControlLayout control;
    control.kind = *kind;
    control.setting = element.attribute("setting").value();
    control.label = element.attribute(control.kind == ControlKind::group ? "title" : "label").value();
    control.feed = element.attribute("feed").value();
    // A missing or empty separator leaves the value that ControlLayout starts with.
    if (pugi::xml_attribute separator = element.attribute("separator");
        separator && separator.value()[0] != 0)
        control.separator = separator.value();
    control.editable = element.attribute("editable").as_bool();
    control.minimum = element.attribute("min").as_llong(0);
    // The maximum defaults to the minimum and is never below it: min 10 with max 5, or with no
    // max, gives the range 10 to 10.
    control.maximum = element.attribute("max").as_llong(control.minimum);
    if (control.maximum < control.minimum)
        control.maximum = control.minimum;
    control.step = element.attribute("step").as_llong(1);
    // A step of zero or less becomes 1, so a control can always move.
    if (control.step < 1)
        control.step = 1;
    // An option without a label attribute shows its value; a label that is present but empty stays
    // empty.
    for (pugi::xml_node option : element.children("option"))
        control.options.push_back({option.attribute("value").value(),
                                   option.attribute("label") ? option.attribute("label").value()
                                                             : option.attribute("value").value()});
    // What each kind must have: a feed text its feed, a radio group a setting and at least one
    // option, the others a setting. A group needs none of these and is kept even when it has no
    // children.
    switch (control.kind) {
    case ControlKind::group:
        // Groups may stand inside groups; each level is read by the same call.
        control.children = readControls(element);
        return control;
    case ControlKind::feedText:
        if (control.feed.empty())
            return std::nullopt;
        return control;
    case ControlKind::radioGroup:
        if (control.setting.empty() || control.options.empty())
            return std::nullopt;
        return control;
    default:
        if (control.setting.empty())
            return std::nullopt;
        return control;
    }
}

// Keeps the document's order. Comments and text between the elements are passed over, and an
// element that gives no control is dropped without stopping the rest.
std::vector<ControlLayout> readControls(const pugi::xml_node &parent) {
    std::vector<ControlLayout> controls;
    for (pugi::xml_node element : parent.children())
        if (element.type() == pugi::node_element)
            if (std::optional<ControlLayout> control = readControl(element))
                controls.push_back(std::move(*control));
    return controls;
}

} // namespace

// Documents are searched in the order given, and the first page with the id wins; a later one with
// the same id is not looked at. Only direct children of the root element count as pages. Null
// documents are skipped, and an id found nowhere gives nothing.
std::optional<PageLayout> findPageLayout(const std::vector<const pugi::xml_document *> &documents,
                                         const std::string &id) {
    for (const pugi::xml_document *document : documents) {
        if (document == nullptr)
            continue;
        pugi::xml_node page = document->document_element().find_child_by_attribute("page", "id", id.c_str());
        if (!page)
            continue;
        return PageLayout{id, page.attribute("title").value(), readControls(page)};
    }
    return std::nullopt;
}

} // namespace host
