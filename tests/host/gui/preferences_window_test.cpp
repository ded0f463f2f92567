// The preferences window over the player component, in-process with the host's parts: the pages
// it registers, laid out from its preference XML, driven by keyboard and mouse events on Qt's
// offscreen platform and checked by what the window shows, what the settings store keeps and what
// the running component does.
#include "host/gui/preferences/preferences_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <thread>

#include "host/api/host_cfg_item.h"
#include "host/gui/main_window.h"
#include "host/playback/playback_core.h"
#include "klavex/accessories/textfeeds/text_feed_service.h"
#include "klavex/playback/component/klavex_component.h"
#include "klavex/settings/settings.h"
#include "platform/window/event_loop.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "tests/support/temporary_folder.h"

namespace {

using host::SettingsSection;

// What a person reads off a control.
std::string shownValue(QWidget *widget) {
    // The order of the tests matters: a QSpinBox and an editable QComboBox hold a QLineEdit of
    // their own, so they are recognised by class here, before the search for child widgets further
    // down.
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        return box->isChecked() ? "checked" : "unchecked";
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->text().toStdString();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText().toStdString();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text().toStdString();
    // A radio group reads as the label of its checked button, so a test expects "Normal messages"
    // here while the store holds a number.
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        for (QRadioButton *button : group->findChildren<QRadioButton *>())
            if (button->isChecked())
                return button->text().toStdString();
        return "<none chosen>";
    }
    if (auto *edit = widget->findChild<QLineEdit *>()) // a folder: its text beside the button
        return edit->text().toStdString();
    // findChild gives the first label below the widget, so this reads the right text as long as
    // the number is the first QLabel found there.
    if (widget->findChild<QSlider *>() != nullptr) // a slider: the number beside it
        return widget->findChild<QLabel *>()->text().toStdString();
    return "<unknown control>";
}

// Polls the condition and runs the event loop for 20 ms between tries, so work queued for the GUI
// thread can arrive. The condition is tested before the deadline: one that already holds returns
// true without waiting, and a timeout returns false, up to about one 20 ms slice late.
bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::processEventsFor(20);
    }
    return true;
}

std::vector<std::string> comboItems(QComboBox *combo) {
    std::vector<std::string> items;
    for (int index = 0; index < combo->count(); index++)
        items.push_back(combo->itemText(index).toStdString());
    return items;
}

bool holds(const std::vector<std::string> &items, const std::string &item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Runs the real component against host parts that live in the fixture. SetUp starts the component,
// lets it register its pages and only then builds the window from them; TearDown takes them down
// in the opposite order. The tests act on the window through clickPage, control and typeInto, then
// compare three places: the control, the settings store and the component's own variables.
class PreferencesWindowTest : public testing::Test {
  protected:
    // Set before the first component of the suite is created. The two device names are the ones
    // DeviceChoicesFollowTheFeedsWhileTheWindowIsOpen later waits for in the combo boxes.
    static void SetUpTestSuite() {
        setenv("STUDIO_MIDI", "virtual", 1);
        setenv("STUDIO_MIDI_OUTS", "Test Synth", 1);
        setenv("STUDIO_MIDI_INS", "Test Keyboard", 1);
    }

    void SetUp() override {
        // The XML is copied below the temporary folder, which is also the root given to xmlFiles
        // and hostApi. It has to be there before the loadDefinitions notification further down.
        std::filesystem::path xml = folder.folder() / "zocs/xml/pianocorder/pianocorder-prefs.xml";
        std::filesystem::create_directories(xml.parent_path());
        std::filesystem::copy_file(PREFERENCES_XML, xml);
        ASSERT_TRUE(checker.addPreferencePages(xml.string()));
        // TearDown expects this log to be empty, so a message box recorded there during a test
        // fails that test.
        setenv("STUDIO_MESSAGEBOX_LOG", folder.path("boxes.log").c_str(), 1);
        // The registry is handed plain pointers; hostItems keeps the ownership and must stay
        // unchanged while the registry is in use.
        for (auto &item : hostItems)
            cfgItems.addHostItem(item.get());
        component = std::make_unique<KlavexComponent>();
        Dispatchable *client = component->asComponentDispatchable();
        // The component gets the host's API before onCreate, so it is at hand when the component
        // starts. The cast fixes the pointer type: dispatch arguments travel as untyped pointers,
        // so the receiver cannot convert a pointer to the derived class by itself.
        dispatchSend(client, ComponentClientCode::registerServices, static_cast<HostApi *>(&hostApi));
        dispatchSend(client, ComponentClientCode::onCreate);
        const int32_t zero = 0;
        // The zeros fill the remaining notification parameters and are int32_t because the
        // arguments are passed by their exact type. After this call one XML document must be
        // loaded, which the next assertion checks.
        dispatchCall<int32_t>(client, ComponentClientCode::onNotify, 0,
                              int32_t{ComponentNotify::loadDefinitions}, zero, zero, zero, zero);
        ASSERT_EQ(xmlFiles.loadedCount(), 1u);
        // Built last, because it takes the registered pages and the loaded documents as they stand
        // now.
        window = std::make_unique<host::PreferencesWindow>(
            host::PreferencesParts{hostApi.prefsPages(), xmlFiles.loadedDocuments(), cfgItems, checker,
                                   services},
            nullptr);
        window->show();
        platform::processPendingEvents();
    }

    void TearDown() override {
        // The window goes first, while the settings and services its controls use still exist. The
        // component then gives back its services before it is told to end and is deleted.
        window.reset();
        platform::processPendingEvents();
        Dispatchable *client = component->asComponentDispatchable();
        dispatchSend(client, ComponentClientCode::deregisterServices);
        dispatchSend(client, ComponentClientCode::onDestroy);
        component.reset();
        // The global pointer would otherwise outlast this fixture's hostApi and still be set when
        // the next test starts.
        api = nullptr;
        // Checked after both window and component are gone, so a service instance that either of
        // them failed to release shows up here.
        EXPECT_EQ(services.outstandingInstances(), 0);
        EXPECT_EQ(support::readText(folder.path("boxes.log")), "");
    }

    // Searches the whole tree, so child pages such as "MIDI Devices" are found as well as the top
    // one. Gives null when no title matches exactly.
    QTreeWidgetItem *pageItem(const std::string &title) {
        QList<QTreeWidgetItem *> found = window->pageTree().findItems(QString::fromStdString(title),
                                                                      Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // The item is scrolled into view first, since a click at the rectangle of a hidden row would
    // miss the viewport. The click goes to the viewport because that is the widget that takes an
    // item view's mouse events. A failed assertion leaves this helper but not the test that called
    // it.
    void clickPage(const std::string &title) {
        QTreeWidgetItem *item = pageItem(title);
        ASSERT_NE(item, nullptr) << title;
        QTreeWidget &tree = window->pageTree();
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    }
    // The control of a setting on the page shown; null when that page has none.
    template <class Widget = QWidget> Widget *control(const std::string &setting) {
        // A page's scroll area is named by its page id and a control by its setting. The search
        // stays inside the shown page, so clickPage has to come before control.
        auto *page = window->findChild<QScrollArea *>(QString::fromStdString(window->shownPage()));
        return page != nullptr ? page->findChild<Widget *>(QString::fromStdString(setting)) : nullptr;
    }
    // A click on a check box's or radio button's mark: the row may be wider than what a click hits.
    static void clickMark(QAbstractButton *button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // Ctrl+A selects the old text so that the typed text replaces it: "-12" typed over "0" gives
    // "-12", not "0-12". Return commits the entry, and the pending events are run so that the
    // caller sees the result.
    void typeInto(QWidget *widget, const std::string &text) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(widget, QString::fromStdString(text));
        QTest::keyClick(widget, Qt::Key_Return);
        platform::processPendingEvents();
    }
    // An empty optional means that the store has no entry for the setting, which is how the tests
    // tell a default on display from a value that was saved.
    std::optional<std::string> stored(const std::string &setting) const {
        return settings.get(SettingsSection::settings, setting);
    }

    // The order of these members matters: hostItems and hostApi are built from members declared
    // above them, and members are destroyed in reverse, so the window and the component go before
    // the host parts they use.
    support::TemporaryFolder folder{"studio-preferences"};
    host::SettingsStore settings{folder.path("settings.txt")};
    host::ServiceRegistry services;
    host::CfgRegistry cfgItems;
    host::MetadataStore metadata;
    host::XmlFiles xmlFiles{folder.folder().string()};
    host::FileTypes fileTypes;
    host::TextPool texts;
    host::Console console{host::Verbosity::quiet};
    std::vector<std::unique_ptr<host::HostCfgItem>> hostItems = host::makeHostCfgItems(settings);
    host::HostApiObject hostApi{{services, cfgItems, settings, metadata, xmlFiles, fileTypes, texts, console,
                                 folder.folder().string()}};
    host::SettingChecker checker;
    std::unique_ptr<KlavexComponent> component;
    std::unique_ptr<host::PreferencesWindow> window;
};

TEST_F(PreferencesWindowTest, EveryRegisteredPageOpensWithItsControlsShowingTheSettings) {
    QTreeWidget &tree = window->pageTree();
    // The component registers one top page, and its other pages hang below it in the order
    // compared here.
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0).toStdString(), "Pianocorder");
    std::vector<std::string> children;
    for (int index = 0; index < top->childCount(); index++)
        children.push_back(top->child(index)->text(0).toStdString());
    EXPECT_EQ(children,
              (std::vector<std::string>{"MIDI Settings", "MIDI Devices", "Sync Settings",
                                        "Superscan Settings", "X-10 Settings", "QuickMove Folders"}));

    struct Shown {
        const char *page, *setting, *value;
    };
    // The settings file is new and nothing has been changed yet, so these are the values the
    // settings start with. They cover the kinds of control that shownValue can read.
    const Shown cases[] = {{"MIDI Settings", "MIDImin", "35"},
                           {"MIDI Settings", "mutech10", "checked"},
                           {"MIDI Settings", "mutech3", "unchecked"},
                           {"Pianocorder", "Volume", "230"},
                           {"Pianocorder", "Datarate", "4500"},
                           {"Pianocorder", "ThermalProtection", "checked"},
                           {"MIDI Devices", "MIDIOutDevName", "Built-in synthesizer"},
                           {"MIDI Devices", "SynthGain", "100"},
                           {"Sync Settings", "SongDelaySeconds", "2"},
                           {"Sync Settings", "DisplaySyncOffset", "1477"},
                           {"Superscan Settings", "SuperscanMode", "Normal messages"},
                           {"X-10 Settings", "X10HouseCode", "A"},
                           {"X-10 Settings", "X10UnitCode", "1"},
                           {"QuickMove Folders", "QuickMoveDir4", ""}};
    for (const Shown &expected : cases) {
        SCOPED_TRACE(std::string(expected.page) + " / " + expected.setting);
        clickPage(expected.page);
        EXPECT_EQ(window->pageTree().currentItem(), pageItem(expected.page));
        QWidget *widget = control(expected.setting);
        ASSERT_NE(widget, nullptr);
        // isVisible is true only if the widget's parents are visible too, so this also proves that
        // the click brought the page to the front.
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(shownValue(widget), expected.value);
    }
}

TEST_F(PreferencesWindowTest, AChangedControlIsStoredAndReachesTheRunningComponent) {
    clickPage("MIDI Settings");
    // The array counts from 0, so channel 3 is index 2. Checking that it starts unmuted makes sure
    // that the click below turns muting on rather than off.
    ASSERT_FALSE(pianoMuted[2]);
    clickMark(control<QCheckBox>("mutech3"));
    EXPECT_EQ(stored("mutech3"), "1");
    EXPECT_TRUE(pianoMuted[2]);

    // Cleared first, so that finding it true below can only come from the change of the tuning
    // offset.
    resendTuning = false;
    typeInto(control("MIDITuningOffset"), "-12");
    EXPECT_EQ(stored("MIDITuningOffset"), "-12");
    EXPECT_EQ(MIDITuningOffset.getValueAsInt(), -12);
    EXPECT_TRUE(resendTuning);

    clickPage("Pianocorder");
    QWidget *volume = control("Volume");
    QSlider *slider = volume->findChild<QSlider *>();
    slider->setFocus();
    // End moves the slider to its maximum, 255, from the 230 it starts with.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(stored("Volume"), "255");
    EXPECT_EQ(shownValue(volume), "255");

    clickPage("X-10 Settings");
    QComboBox *house = control<QComboBox>("X10HouseCode");
    house->setFocus();
    // The combo starts at "A", so two steps down pass "B" and reach "C". The store keeps the
    // position counted from 0, hence "2".
    QTest::keyClick(house, Qt::Key_Down);
    QTest::keyClick(house, Qt::Key_Down);
    EXPECT_EQ(house->currentText().toStdString(), "C");
    EXPECT_EQ(stored("X10HouseCode"), "2");
    EXPECT_EQ(X10HouseCode.getValueAsInt(), 2);

    clickPage("Superscan Settings");
    for (QRadioButton *button : control("SuperscanMode")->findChildren<QRadioButton *>())
        if (button->text() == "Keyboard display")
            clickMark(button);
    EXPECT_EQ(stored("SuperscanMode"), "2");
    typeInto(control("SuperscanUserMsg"), "Welcome");
    EXPECT_EQ(std::string(SuperscanUserMsg.getValue()), "Welcome");

    clickPage("QuickMove Folders");
    std::string chosen = folder.path("moved");
    // The line in this file answers the folder dialog that the browse button opens. The dialog is
    // answered within the click, so the variable can be removed right after it and the results
    // checked without waiting.
    std::ofstream(folder.path("answers.txt")) << chosen << "\n";
    setenv("STUDIO_DIALOG_ANSWERS", folder.path("answers.txt").c_str(), 1);
    QTest::mouseClick(window->findChild<QPushButton *>("QuickMoveDir2.browse"), Qt::LeftButton);
    unsetenv("STUDIO_DIALOG_ANSWERS");
    EXPECT_EQ(stored("QuickMoveDir2"), chosen);
    EXPECT_EQ(shownValue(control("QuickMoveDir2")), chosen);
    // The refusal text is still empty, so the window turned down none of the changes above.
    EXPECT_EQ(window->refusal(), "");
}

TEST_F(PreferencesWindowTest, AValueOutsideTheRangeIsRefusedWithAMessageAndNotStored) {
    struct Case {
        const char *page, *setting;
        std::string typed;
        const char *message;
        const char *shownAfter;
    };
    // Two of the cases lie exactly one past their limit: 128 against 127, and 1024 characters
    // against 1023. The first case gives the whole message, the others a part of it, since the
    // check below searches for the text within the refusal.
    const Case cases[] = {
        {"Pianocorder", "Datarate", "7000",
         "The setting \"Datarate\" takes a whole number from 3001 to 6000, not \"7000\".", "4500"},
        {"MIDI Settings", "MIDImax", "128", "takes a whole number from 1 to 127", "90"},
        // Within the control's range, but with the MIDI delay more than the delay rings can hold.
        {"Sync Settings", "DisplaySyncOffset", "5000", "together may delay by at most", "1477"},
        {"Superscan Settings", "SuperscanUserMsg", std::string(1024, 'x'), "takes at most 1023 characters",
         ""},
    };
    for (const Case &refused : cases) {
        SCOPED_TRACE(refused.setting);
        clickPage(refused.page);
        typeInto(control(refused.setting), refused.typed);
        EXPECT_NE(window->refusal().find(refused.message), std::string::npos) << window->refusal();
        QLabel *line = window->findChild<QLabel *>("refusal");
        EXPECT_TRUE(line->isVisible());
        // Nothing was stored and the control is back at its earlier value: after "7000" the
        // Datarate box shows 4500 again.
        EXPECT_EQ(stored(refused.setting), std::nullopt);
        EXPECT_EQ(shownValue(control(refused.setting)), refused.shownAfter);
    }
    EXPECT_EQ(Datarate.getValueAsInt(), 4500);

    // The arrows stop at the ends of the range; a value that may be stored takes the message away.
    clickPage("Pianocorder");
    QSpinBox *rate = control<QSpinBox>("Datarate");
    typeInto(rate, "5999");
    EXPECT_EQ(window->refusal(), "");
    // The first step goes from 5999 to 6000, the upper end; the second has no room left and must
    // neither pass 6000 nor bring up a refusal.
    QTest::keyClick(rate, Qt::Key_Up);
    QTest::keyClick(rate, Qt::Key_Up);
    EXPECT_EQ(rate->value(), 6000);
    EXPECT_EQ(stored("Datarate"), "6000");
    EXPECT_EQ(window->refusal(), "");
}

TEST_F(PreferencesWindowTest, AValueChangedElsewhereIsShownAgainAndNeverWrittenBack) {
    clickPage("MIDI Devices");
    QComboBox *outputs = control<QComboBox>("MIDIOutDevName");
    // The component changes the setting while its page is shown (as the feed publisher renames an
    // old synthesizer name); passing through the field without typing keeps the new value.
    MIDIOutDevName.setData("FLUID Synth");
    // Entering the field and leaving it again ends an edit without a change. If the window saved
    // the field's text at that point, an outdated name on display would overwrite "FLUID Synth".
    outputs->lineEdit()->setFocus();
    control("SynthSoundFont")->setFocus();
    platform::processPendingEvents();
    EXPECT_EQ(stored("MIDIOutDevName"), "FLUID Synth");
    // Leaving the page and coming back makes the control show the current setting. The same combo
    // box pointer is used afterwards, so the page's widgets must survive the switch.
    clickPage("Sync Settings");
    clickPage("MIDI Devices");
    EXPECT_EQ(shownValue(outputs), "FLUID Synth");
}

TEST_F(PreferencesWindowTest, DeviceChoicesFollowTheFeedsWhileTheWindowIsOpen) {
    clickPage("MIDI Devices");
    QComboBox *outputs = control<QComboBox>("MIDIOutDevName");
    QComboBox *inputs = control<QComboBox>("MIDIInDevName");
    // The publisher's first round comes 1.5 s after the component started.
    ASSERT_TRUE(waitFor([&] { return holds(comboItems(outputs), "Test Synth"); })) << outputs->count();
    EXPECT_TRUE(holds(comboItems(inputs), "Test Keyboard"));
    // The label is found by the name of the feed whose text it shows.
    auto *version = window->findChild<QLabel *>(VERSION_FEED);
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->isVisible());
    EXPECT_EQ(version->text().toStdString(), VERSION_TEXT);

    // A device appears, then the first one goes: the feed tells on the publisher's own thread.
    TextFeedService *feeds = component->getTextFeedFactory().getSingleService();
    // join only ensures that the feed text has been set. The combo box belongs to the GUI thread
    // and follows once events are processed, which is why waitFor comes next.
    std::thread([feeds] { feeds->setFeedText(MIDI_OUT_LIST_FEED, "Test Synth;USB Piano"); }).join();
    ASSERT_TRUE(waitFor([&] { return holds(comboItems(outputs), "USB Piano"); }));
    EXPECT_TRUE(holds(comboItems(outputs), "Test Synth"));
    std::thread([feeds] { feeds->setFeedText(MIDI_OUT_LIST_FEED, "USB Piano"); }).join();
    ASSERT_TRUE(waitFor([&] { return !holds(comboItems(outputs), "Test Synth"); }));
    // The whole list is compared, because the new feed text must replace the old choices and not
    // be added to them.
    EXPECT_EQ(comboItems(outputs), (std::vector<std::string>{"USB Piano"}));
    // The setting stays what it was until the user picks a device.
    EXPECT_EQ(outputs->currentText().toStdString(), "Built-in synthesizer");
    EXPECT_EQ(stored("MIDIOutDevName"), std::nullopt);

    outputs->setFocus();
    // The current text is not among the choices, so one step down lands on the first item, "USB
    // Piano". This is the first pick by the user, and so the first time the setting is stored.
    QTest::keyClick(outputs, Qt::Key_Down);
    EXPECT_EQ(outputs->currentText().toStdString(), "USB Piano");
    EXPECT_EQ(stored("MIDIOutDevName"), "USB Piano");
    EXPECT_EQ(std::string(MIDIOutDevName.getValue()), "USB Piano");
}

TEST_F(PreferencesWindowTest, PagesWithoutALayoutOrWithUnknownSettingsStillOpen) {
    pugi::xml_document extra;
    ASSERT_TRUE(extra.load_string(R"(<preferences><page id="extra">
        <checkbox setting="NoSuchSetting" label="Nobody has this"/>
        <dial setting="Datarate"/>
        <spin label="No setting named"/>
        <edit setting="SuperscanUserMsg" label="Message"/>
      </page></preferences>)"));
    // The registered pages are kept and two are added at the top level, which makes three top
    // items with "Pianocorder". Only the layout for "extra" is passed on, so "empty" has none.
    std::vector<host::PrefsPage> pages = hostApi.prefsPages();
    pages.push_back({"extra", "Extra", INVALID_GUID, INVALID_GUID});
    pages.push_back({"empty", "Empty", INVALID_GUID, INVALID_GUID});
    // The new window is complete before the assignment deletes the one from SetUp.
    window = std::make_unique<host::PreferencesWindow>(
        host::PreferencesParts{pages, {&extra}, cfgItems, checker, services}, nullptr);
    window->show();
    EXPECT_EQ(window->pageTree().topLevelItemCount(), 3);

    clickPage("Extra");
    EXPECT_EQ(window->shownPage(), "extra");
    auto *unknown = control<QCheckBox>("NoSuchSetting");
    ASSERT_NE(unknown, nullptr);
    // A setting that no registered item has still gets its check box, but disabled, so it cannot
    // be changed.
    EXPECT_FALSE(unknown->isEnabled());
    // The unknown element and the control without a setting are left out.
    auto *page = window->findChild<QScrollArea *>("extra");
    // The layout names four elements: the check box and the edit field remain, while the dial and
    // the spin box without a setting leave no widget behind.
    EXPECT_EQ(page->findChildren<QCheckBox *>().size(), 1);
    EXPECT_TRUE(page->findChildren<QSpinBox *>().isEmpty());
    typeInto(control("SuperscanUserMsg"), "From the extra page");
    EXPECT_EQ(stored("SuperscanUserMsg"), "From the extra page");

    clickPage("Empty");
    page = window->findChild<QScrollArea *>("empty");
    ASSERT_NE(page, nullptr);
    // A page without a layout shows this sentence in place of controls.
    EXPECT_EQ(page->findChild<QLabel *>()->text().toStdString(), "This page has no settings.");
}

TEST_F(PreferencesWindowTest, TheMainWindowsMenuOpensTheWindowOnce) {
    host::Playlist playlist;
    // This test needs its own playback core and playlist, as the fixture has none. They are
    // declared before the main window so that they outlive it.
    host::PlaybackCore core{{services, playlist, fileTypes, texts, settings, console, nullptr}};
    host::WindowedParts parts{services, hostApi, core,    playlist, fileTypes,
                              settings, console, nullptr, nullptr,  &checker};
    host::MainWindow main(parts, nullptr);
    main.show();
    QAction *entry = nullptr;
    // The entry is looked for by its caption in every menu, so the test does not depend on which
    // menu holds it.
    for (QAction *menu : main.menuBar()->actions())
        for (QAction *action : menu->menu()->actions())
            if (action->text() == "&Preferences...")
                entry = action;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    host::PreferencesWindow *opened = host::preferencesWindowOf(&main);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->windowTitle().toStdString(), "Preferences");
    EXPECT_EQ(opened->shownPage(), "vantor.preferences.pianocorder");
    // With the window already open, the same entry must lead to the existing one: the count below
    // still finds a single PreferencesWindow among the main window's children.
    entry->trigger();
    int windows = 0;
    for (QObject *child : main.children())
        windows += dynamic_cast<host::PreferencesWindow *>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(windows, 1);
    // Escape closes the window, and it is gone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
    // The key is sent to the page tree and not to the window itself, so Escape has to work while a
    // control inside the window has the focus.
    QTest::keyClick(&opened->pageTree(), Qt::Key_Escape);
    // Deletion put off with deleteLater waits for the event loop. Sending those events here
    // carries it out at once, so the lookup below finds no window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host::preferencesWindowOf(&main), nullptr);
}

} // namespace
