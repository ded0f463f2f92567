// The preferences window of the windowed mode: the tree of the pages the components registered,
// each page with the controls its XML layout gives, bound to the settings of the configuration
// items. A change is stored through the item at once, so the component hears of it; a value the
// setting cannot take is refused with the reason shown under the page, and nothing is stored.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "host/api/cfg_registry.h"
#include "host/api/host_api.h"
#include "host/api/service_registry.h"
#include "host/store/setting_checker.h"

class QLabel;
class QStackedWidget;
class QTreeWidget;

namespace pugi {
class xml_document;
}

namespace host {

struct WindowedParts;
class SettingsStore;
class FeedSubscriptions;
class SettingControl;
struct SettingAccess;

struct PreferencesParts {
    std::vector<PrefsPage> pages;                      // in registration order
    std::vector<const pugi::xml_document *> documents; // where the pages' layouts are looked up
    CfgRegistry &items;
    const SettingChecker &checker;
    ServiceRegistry &services;         // the text-feed services
    SettingsStore *settings = nullptr; // where the host's own Output page keeps its choice; null: no page
};

class PreferencesWindow : public QWidget {
  public:
    PreferencesWindow(PreferencesParts parts, QWidget *parent);
    ~PreferencesWindow() override;

    // Shows the page with that id; false when no page has it.
    bool showPage(const std::string &id);
    // The id of the page shown.
    std::string shownPage() const;
    QTreeWidget &pageTree() const { return *tree; }
    // Why the last value was refused; empty after a value was stored.
    std::string refusal() const;

  private:
    QWidget *makePage(const PrefsPage &page);
    bool store(const std::string &setting, const std::string &value);

    PreferencesParts parts;
    std::unique_ptr<SettingAccess> access;
    std::unique_ptr<FeedSubscriptions> feeds;
    std::vector<std::vector<std::unique_ptr<SettingControl>>> pageControls; // by stack index
    QTreeWidget *tree;
    QLabel *heading;
    QStackedWidget *stack;
    QLabel *problem;
    std::vector<std::string> pageIds; // by stack index
};

// Opens the preferences window over `owner` with the windowed mode's parts, or brings the one
// already open to the front; answers it.
PreferencesWindow *openPreferencesWindow(WindowedParts &parts, QWidget *owner);
// The preferences window open over `owner`, or null.
PreferencesWindow *preferencesWindowOf(QWidget *owner);

} // namespace host
