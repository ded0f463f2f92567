// The window's frame (page tree, page stack, the line for a refusal) and storing a value through
// the item that has the setting, checked as --set checks it.
#include "host/gui/preferences/preferences_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "host/cli/settings_commands.h"
#include "host/gui/preferences/feed_subscriptions.h"
#include "host/gui/preferences/output_page.h"
#include "host/gui/preferences/preference_layout.h"
#include "host/gui/preferences/setting_controls.h"
#include "host/gui/windowed_mode.h"

namespace host {

namespace {

// Builds a stack page for each registered component page and one for the host's own output when a
// settings store is given, then hangs their entries in the tree. The stacked widgets, pageIds and
// pageControls share one index, so whatever adds to one of them must add to the others. Selecting
// a tree entry hands its id to showPage, which rereads that page's controls before turning the
// stack. Controls read and write settings through the SettingAccess filled in the constructor, and
// a false answer from store() makes a control show the stored value again. Feeds push text into
// the controls from the other side, so the destructor ends them first.
constexpr const char *WINDOW_NAME = "Preferences";
constexpr int PAGE_ID_ROLE = Qt::UserRole;

QString qText(const std::string &text) {
    return QString::fromStdString(text);
}

// The checker's reasons are written to follow "studio: "; here they stand as a sentence.
std::string sentence(std::string text) {
    // The cast to unsigned char matters because std::toupper is undefined for a negative char,
    // such as a byte of a UTF-8 letter. "out of range" becomes "Out of range."; an empty text
    // stays empty.
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

} // namespace

// Members are initialised in the order the header declares them, so parts is filled before feeds
// takes its services from it.
PreferencesWindow::PreferencesWindow(PreferencesParts partsGiven, QWidget *parent)
    : QWidget(parent, Qt::Window), parts(std::move(partsGiven)), access(std::make_unique<SettingAccess>()),
      feeds(std::make_unique<FeedSubscriptions>(parts.services, this)) {
    setObjectName(WINDOW_NAME);
    setWindowTitle(WINDOW_NAME);
    resize(980, 600);
    // Both functions must be set before the first makePage, because addControls refreshes a
    // control as soon as it is made and that already reads its setting.
    access->value = [this](const std::string &setting) { return currentSetting(parts.items, setting); };
    access->store = [this](const std::string &setting, const std::string &value) {
        return store(setting, value);
    };

    tree = new QTreeWidget;
    tree->setObjectName("pages");
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(190);
    tree->setMaximumWidth(220);
    heading = new QLabel;
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    stack = new QStackedWidget;
    problem = new QLabel;
    problem->setObjectName("refusal");
    problem->setWordWrap(true);
    problem->setStyleSheet("color: #b00020;");

    // Pages whose parent GUID names another page's GUID go under it; the others at the top.
    std::vector<QTreeWidgetItem *> items;
    // makePage appends to pageControls itself, so a pass adds one entry to items, pageIds,
    // pageControls and the stack, and a page has the same index in them as in parts.pages.
    for (const PrefsPage &page : parts.pages) {
        auto *item = new QTreeWidgetItem({qText(page.title)});
        item->setData(0, PAGE_ID_ROLE, qText(page.id));
        items.push_back(item);
        pageIds.push_back(page.id);
        stack->addWidget(makePage(page));
    }
    const size_t count = parts.pages.size();
    // Answers count for "no parent". The first page with the GUID wins, and a page that names
    // itself is not taken as its own parent.
    auto parentOf = [&](size_t index) {
        if (parts.pages[index].parentGuid != INVALID_GUID)
            for (size_t other = 0; other < count; other++)
                if (other != index && parts.pages[other].guid == parts.pages[index].parentGuid)
                    return other;
        return count;
    };
    for (size_t index = 0; index < count; index++) {
        // Pages that name each other as parents would make a loop: such a page stays at the top.
        size_t parent = parentOf(index);
        // Walks up from the parent until the chain ends (count), returns to this page, or has used
        // up count steps. If A and B name each other, A's walk comes back to A. If C names A, its
        // walk circles between A and B until the steps run out. In both cases ancestor is not
        // count, so the page goes to the top.
        size_t ancestor = parent;
        for (size_t steps = 0; ancestor != count && ancestor != index && steps < count; steps++)
            ancestor = parentOf(ancestor);
        if (parent != count && ancestor == count)
            items[parent]->addChild(items[index]);
        else
            tree->addTopLevelItem(items[index]);
    }
    // The host's own page comes after the components' pages, so their stack indexes stay theirs.
    if (parts.settings != nullptr) {
        auto *item = new QTreeWidgetItem({OUTPUT_PAGE_TITLE});
        item->setData(0, PAGE_ID_ROLE, OUTPUT_PAGE_ID);
        tree->addTopLevelItem(item);
        pageIds.push_back(OUTPUT_PAGE_ID);
        // An empty list keeps pageControls in step with the stack; showPage then finds nothing to
        // refresh for this page.
        pageControls.emplace_back();
        stack->addWidget(makeOutputPage(*parts.settings));
    }
    tree->expandAll();
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current != nullptr)
            showPage(current->data(0, PAGE_ID_ROLE).toString().toStdString());
    });

    auto *right = new QVBoxLayout;
    right->addWidget(heading);
    right->addWidget(stack, 1);
    right->addWidget(problem);
    auto *columns = new QHBoxLayout;
    columns->addWidget(tree);
    columns->addLayout(right, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    // The tree, labels and stack were made without a parent. Nesting their layouts under this one,
    // which is installed on the window, makes the window their parent and owner.
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(buttons);

    // Selecting an entry runs the handler connected above, which sets heading and stack. With
    // pages present there is a top entry to select, since the pages of a loop stay at the top.
    if (parts.pages.empty())
        heading->setText("No component has preference pages.");
    else
        tree->setCurrentItem(tree->topLevelItem(0));
}

PreferencesWindow::~PreferencesWindow() {
    // No feed text may arrive, and no control may be asked to store, once the controls are going.
    feeds.reset();
    // The tree lives on until QWidget's destructor, after pageIds and pageControls are gone; a
    // late selection change must not reach showPage.
    QObject::disconnect(tree, nullptr, this, nullptr);
    // The stack goes before the controls because the widgets' signal handlers point into the
    // control objects. A field that reports an end of editing while it is torn down still finds
    // its control alive.
    delete stack;
    pageControls.clear();
}

// Adds one entry to pageControls even when the page has no layout. The returned widget has no
// parent yet; the caller's addWidget gives it one.
QWidget *PreferencesWindow::makePage(const PrefsPage &page) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(qText(page.id));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    std::optional<PageLayout> layout = findPageLayout(parts.documents, page.id);
    std::vector<std::unique_ptr<SettingControl>> &controls = pageControls.emplace_back();
    if (!layout || layout->controls.empty()) {
        form->addRow(new QLabel("This page has no settings."));
    } else {
        for (auto &control : addControls(layout->controls, *form, *access)) {
            // The plain pointer stays good after the move below, because moving a unique_ptr
            // leaves the control where it is. The subscription uses it until feeds is reset.
            SettingControl *shown = control.get();
            if (!shown->layout.feed.empty())
                feeds->subscribe(shown->layout.feed,
                                 [shown](const std::string &text) { shown->showFeed(text); });
            controls.push_back(std::move(control));
        }
    }
    scroll->setWidget(content);
    return scroll;
}

bool PreferencesWindow::showPage(const std::string &id) {
    for (size_t index = 0; index < pageIds.size(); index++) {
        if (pageIds[index] != id)
            continue;
        // A value may have changed elsewhere since the page was last shown.
        for (auto &control : pageControls[index])
            control->refresh();
        stack->setCurrentIndex(static_cast<int>(index));
        // Indexes past the component pages belong to the host's own page, which has no entry in
        // parts.pages.
        heading->setText(index < parts.pages.size() ? qText(parts.pages[index].title) : OUTPUT_PAGE_TITLE);
        // Brings the tree along when the call did not come from it. Setting the current item calls
        // showPage again through the handler, and the test for the current item ends that second
        // round.
        QTreeWidgetItemIterator item(tree);
        for (; *item != nullptr; ++item)
            if ((*item)->data(0, PAGE_ID_ROLE).toString().toStdString() == id && tree->currentItem() != *item)
                tree->setCurrentItem(*item);
        return true;
    }
    return false;
}

std::string PreferencesWindow::shownPage() const {
    // An empty stack has index -1, which gives an empty id.
    int index = stack->currentIndex();
    return index >= 0 && static_cast<size_t>(index) < pageIds.size() ? pageIds[static_cast<size_t>(index)]
                                                                     : std::string();
}

std::string PreferencesWindow::refusal() const {
    return problem->text().toStdString();
}

// True means the setting now holds the value, whether it was already there or has just been
// changed. A value equal to the current text goes no further, so the component is not told of a
// change that is none.
bool PreferencesWindow::store(const std::string &setting, const std::string &value) {
    std::optional<std::string> current = currentSetting(parts.items, setting);
    if (current && *current == value)
        return true;
    std::string error;
    // Every result other than changed counts as a refusal, and its reason goes to the line under
    // the page.
    if (changeSetting(parts.items, parts.checker, setting, value, error) == SettingChange::changed) {
        problem->clear();
        return true;
    }
    problem->setText(qText(sentence(error)));
    return false;
}

PreferencesWindow *preferencesWindowOf(QWidget *owner) {
    // With a null owner nothing is found, so openPreferencesWindow then makes a new window at each
    // call.
    if (owner == nullptr)
        return nullptr;
    // The class has no meta-object of its own, so Qt's typed lookups cannot tell it from a widget.
    for (QObject *child : owner->children())
        if (auto *window = dynamic_cast<PreferencesWindow *>(child))
            return window;
    return nullptr;
}

PreferencesWindow *openPreferencesWindow(WindowedParts &parts, QWidget *owner) {
    PreferencesWindow *window = preferencesWindowOf(owner);
    if (window == nullptr) {
        // Without the session's checker the host's own rules apply.
        static const SettingChecker hostRules;
        // The window keeps references to the registry, checker and services, so they must outlive
        // it; that is why the fallback rules are static.
        window = new PreferencesWindow(
            {parts.api.prefsPages(), parts.api.xmlFiles().loadedDocuments(), parts.api.cfgRegistry(),
             parts.checker != nullptr ? *parts.checker : hostRules, parts.services, &parts.settings},
            owner);
        // Closing deletes the window, so a pointer returned earlier is not valid afterwards, and
        // the next opening builds the pages afresh.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace host
