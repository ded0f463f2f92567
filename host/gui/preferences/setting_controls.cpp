// One class for each kind of control the preference XML uses. Values cross as the texts the
// settings store keeps: integers and flags in decimal, texts as they stand.
#include "host/gui/preferences/setting_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "platform/dialog/file_dialog.h"

namespace host {

namespace {

// A spin box takes any number typed into it, so that the window can refuse one out of range with
// a message; its arrows stay within the range.
constexpr int TYPED_LIMIT = 999999999;
// Also sets when the grid is used: isCheckBoxList asks for more than twice this number, so 8 boxes
// stay in a plain form and 9 go into columns.
constexpr size_t CHECK_BOX_COLUMNS = 4;

// A number of the layout as a widget takes it.
int widgetNumber(long long value) {
    // Clamped while still a long long, so that a layout's 5000000000 becomes 999999999 instead of
    // being cut to some other int.
    return static_cast<int>(std::clamp<long long>(value, -TYPED_LIMIT, TYPED_LIMIT));
}

QString qText(const std::string &text) {
    return QString::fromStdString(text);
}

// Leading spaces are skipped by hand because std::from_chars does not skip them. " 2" gives 2 and
// "-5" gives -5; an empty text, "2 " and a number too large for long long give nullopt.
std::optional<long long> wholeNumber(const std::string &text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    long long value = 0;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data() + first, end, value);
    // Without the test on stop, "12px" would pass as 12, since from_chars is content with the
    // digits at the front.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Option values are compared as texts, and as numbers when both are numbers (" 2" is 2).
bool sameValue(const std::string &left, const std::string &right) {
    // The text test comes first so that words such as "low" can match at all. "01" equals "1" as a
    // number, but "" does not equal "0", because an empty text is no number.
    if (left == right)
        return true;
    std::optional<long long> a = wholeNumber(left), b = wholeNumber(right);
    return a && b && *a == *b;
}

// Works with two ranges: QSpinBox's own is the wide typing range, while the minimum and maximum
// members limit stepping. value() may therefore lie outside the members' range.
class SteppedSpinBox : public QSpinBox {
  public:
    SteppedSpinBox(long long minimum, long long maximum)
        : minimum(widgetNumber(minimum)), maximum(widgetNumber(maximum)) {
        // As wide as the numbers of the range need, not every number that may be typed.
        QSpinBox probe;
        // this-> picks the int members, already narrowed, over the long long parameters of the
        // same name. The probe is never shown; it is there to measure.
        probe.setRange(this->minimum, this->maximum);
        rangeHint = probe.sizeHint();
        setRange(-TYPED_LIMIT, TYPED_LIMIT);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return rangeHint; }
    QSize minimumSizeHint() const override { return rangeHint; }
    void stepBy(int steps) override {
        // Computed in long long so that a large step cannot overflow int. In a range of 0 to 100
        // with a step of 5, one step up from 98 gives 103, which is held at 100.
        long long next = static_cast<long long>(value()) + static_cast<long long>(steps) * singleStep();
        setValue(widgetNumber(std::clamp<long long>(next, minimum, maximum)));
        selectAll();
    }

  protected:
    // QSpinBox would judge by its own wide range, so the arrows are decided here. At 0 in a range
    // of 0 to 100 just the up arrow works; at a typed 500 just the down arrow.
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() > minimum)
            enabled |= StepDownEnabled;
        if (value() < maximum)
            enabled |= StepUpEnabled;
        return enabled;
    }

  private:
    int minimum, maximum;
    QSize rangeHint;
};

// The parts every control shares: the access to its setting and the refusal taken back.
class BoundControl : public SettingControl {
  public:
    BoundControl(const ControlLayout &layout, SettingAccess &access)
        : SettingControl(layout), access(access) {}

    // Reads the setting again and shows it, disabling the widget when no item has the setting;
    // show() then gets an empty text. It calls the pure virtual widget() and show(), so it must
    // not run in a constructor; addControls calls it once the control is complete.
    void refresh() override {
        std::optional<std::string> value = access.value(layout.setting);
        widget()->setEnabled(value.has_value());
        if (!value)
            widget()->setToolTip(qText("No component has the setting \"" + layout.setting + "\"."));
        show(value.value_or(""));
    }

  protected:
    // Puts a stored value into the widget. An implementation has to keep the widget's signals from
    // reaching change(), or merely showing a value would store it.
    virtual void show(const std::string &value) = 0;
    // The way a user's change leaves the control. After a refusal the widget still holds the
    // refused value, so refresh() puts the stored one back.
    void change(const std::string &value) {
        if (!access.store(layout.setting, value))
            refresh();
    }

  private:
    SettingAccess &access;
};

class CheckBoxControl : public BoundControl {
  public:
    CheckBoxControl(const ControlLayout &layout, SettingAccess &access)
        : BoundControl(layout, access), box(new QCheckBox(qText(layout.label))) {
        // The handler holds this, so the control must still exist whenever the box can emit. The
        // box as context ends the connection when the box is deleted.
        QObject::connect(box, &QCheckBox::toggled, box, [this](bool on) { change(on ? "1" : "0"); });
    }
    QWidget *widget() const override { return box; }

  protected:
    void show(const std::string &value) override {
        // Without the blocker, showing a stored "2" would tick the box, emit toggled and overwrite
        // the setting with "1".
        QSignalBlocker blocker(box);
        box->setChecked(wholeNumber(value).value_or(0) != 0);
    }

  private:
    QCheckBox *box;
};

class SpinControl : public BoundControl {
  public:
    SpinControl(const ControlLayout &layout, SettingAccess &access)
        : BoundControl(layout, access), spin(new SteppedSpinBox(layout.minimum, layout.maximum)) {
        spin->setSingleStep(widgetNumber(layout.step));
        // Without keyboard tracking, typing 120 gives one change when the entry is finished, not a
        // store for 1, for 12 and for 120.
        spin->setKeyboardTracking(false);
        spin->setToolTip(qText(std::to_string(layout.minimum) + " to " + std::to_string(layout.maximum)));
        // The value may be outside the layout's range here; it is passed on as typed, and a
        // refusal brings the stored number back through change().
        QObject::connect(spin, &QSpinBox::valueChanged, spin,
                         [this](int value) { change(std::to_string(value)); });
    }
    QWidget *widget() const override { return spin; }

  protected:
    void show(const std::string &value) override {
        QSignalBlocker blocker(spin);
        // A text that is no number shows as the minimum. A stored 300 in a range of 0 to 127 shows
        // as 300, because the box itself accepts the wide range.
        spin->setValue(widgetNumber(wholeNumber(value).value_or(layout.minimum)));
    }

  private:
    SteppedSpinBox *spin;
};

// A slider stores where it is let go (or where a key moved it); the number beside it follows the
// thumb.
class SliderControl : public BoundControl {
  public:
    SliderControl(const ControlLayout &layout, SettingAccess &access)
        : BoundControl(layout, access), row(new QWidget), slider(new QSlider(Qt::Horizontal)),
          number(new QLabel) {
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(slider, 1);
        line->addWidget(number);
        slider->setRange(widgetNumber(layout.minimum), widgetNumber(layout.maximum));
        slider->setSingleStep(widgetNumber(layout.step));
        slider->setPageStep(widgetNumber(layout.step * 10));
        // Holds valueChanged back until the thumb is released, so a drag stores once. sliderMoved
        // still comes during the drag and keeps the number current.
        slider->setTracking(false);
        // Room for the maximum's digits from the start, so the slider does not change its length
        // as the number grows towards it.
        number->setMinimumWidth(
            number->fontMetrics().horizontalAdvance(qText(std::to_string(layout.maximum))) + 4);
        QObject::connect(slider, &QSlider::sliderMoved, number, [this](int value) { number->setNum(value); });
        QObject::connect(slider, &QSlider::valueChanged, slider, [this](int value) {
            number->setNum(value);
            change(std::to_string(value));
        });
        // The name goes on the row, since that is what widget() returns; addControls leaves a name
        // that is already set.
        row->setObjectName(qText(layout.setting));
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QWidget *widget() const override { return row; }
    QSlider *thumb() const { return slider; }

  protected:
    void show(const std::string &value) override {
        QSignalBlocker blocker(slider);
        slider->setValue(widgetNumber(wholeNumber(value).value_or(layout.minimum)));
        // Taken from the slider and not from the text, because the slider holds values within its
        // range. A stored 300 on a slider of 0 to 127 shows 127 at both places, and the setting
        // keeps 300 until the user moves the thumb.
        number->setNum(slider->value());
    }

  private:
    QWidget *row;
    QSlider *slider;
    QLabel *number;
};

// A closed list of choices, or the choices of a feed (a device list) that may also be typed.
class ComboControl : public BoundControl {
  public:
    ComboControl(const ControlLayout &layout, SettingAccess &access)
        : BoundControl(layout, access), combo(new QComboBox) {
        // Has to come before the test for lineEdit() below, which is null while the combo box is
        // not editable.
        combo->setEditable(layout.editable);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // A name may be typed: the field takes the row's width.
        if (layout.editable)
            combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The label is what the list shows; the stored value travels as the item's data, and the
        // handler below reads it from there.
        for (const ControlOption &option : layout.options)
            combo->addItem(qText(option.label), qText(option.value));
        // activated is emitted for the user's choice and not for setCurrentIndex, so filling or
        // showing does not store through it.
        QObject::connect(combo, &QComboBox::activated, combo,
                         [this](int index) { change(combo->itemData(index).toString().toStdString()); });
        if (combo->lineEdit() != nullptr)
            QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [this] {
                // Typing sets the modified flag, while setting the text from code clears it.
                // Leaving the field untouched therefore stores nothing.
                if (!combo->lineEdit()->isModified())
                    return;
                // Cleared before storing, because pressing Enter and then leaving the field ends
                // the editing twice; the second time finds nothing modified.
                combo->lineEdit()->setModified(false);
                change(combo->currentText().toStdString());
            });
    }
    QWidget *widget() const override { return combo; }

    // Replaces the whole list with the feed's choices and keeps what was shown, even when the new
    // list lacks it. The text must be read before clear() empties the box.
    void showFeed(const std::string &text) override {
        QSignalBlocker blocker(combo);
        QString typed = combo->currentText();
        combo->clear();
        // clear() has removed the extra choice too. Were the flag left set, select() would remove
        // the last of the new choices in its place.
        extraShown = false;
        for (const std::string &choice : splitFeed(text, layout.separator))
            combo->addItem(qText(choice), qText(choice));
        if (combo->isEditable())
            showTyped(typed);
        else
            select(typed.toStdString());
    }

  protected:
    void show(const std::string &value) override {
        QSignalBlocker blocker(combo);
        if (combo->isEditable())
            showTyped(qText(value));
        else
            select(value);
    }

  private:
    // The list's current choice is the one the text names, if any, so that the arrow keys move
    // on from there.
    void showTyped(const QString &text) {
        // The order matters: changing the index writes that choice's text into the field, so the
        // wanted text is set afterwards. A text not in the list gives index -1 and still appears
        // in the field.
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
    }
    // A value the list does not hold is shown as a choice of its own.
    void select(const std::string &value) {
        // The extra choice is the last one, because it is appended below and showFeed resets the
        // flag when it refills. With choices 0, 1 and 2, a stored 7 is added as a fourth; showing
        // 1 later removes it and selects index 1.
        if (extraShown) {
            combo->removeItem(combo->count() - 1);
            extraShown = false;
        }
        for (int index = 0; index < combo->count(); index++)
            if (sameValue(combo->itemData(index).toString().toStdString(), value)) {
                combo->setCurrentIndex(index);
                return;
            }
        combo->addItem(qText(value), qText(value));
        combo->setCurrentIndex(combo->count() - 1);
        extraShown = true;
    }

    QComboBox *combo;
    bool extraShown = false;
};

class RadioGroupControl : public BoundControl {
  public:
    RadioGroupControl(const ControlLayout &layout, SettingAccess &access)
        : BoundControl(layout, access), box(new QGroupBox(qText(layout.label))),
          buttons(new QButtonGroup(box)) {
        auto *column = new QVBoxLayout(box);
        for (size_t index = 0; index < layout.options.size(); index++) {
            auto *button = new QRadioButton(qText(layout.options[index].label));
            // The button's id is its option's index, which the click handler and show() use to
            // find the option's value.
            buttons->addButton(button, static_cast<int>(index));
            column->addWidget(button);
        }
        // idClicked reports clicks by the user, not setChecked, so show() does not store through
        // it.
        QObject::connect(buttons, &QButtonGroup::idClicked, box, [this](int index) {
            change(this->layout.options[static_cast<size_t>(index)].value);
        });
        box->setObjectName(qText(layout.setting));
    }
    QWidget *widget() const override { return box; }

  protected:
    void show(const std::string &value) override {
        QSignalBlocker blocker(buttons);
        // An exclusive group does not let its checked button be unchecked. With options 0 and 1
        // and a stored 5, the old choice would stay marked; with exclusivity off, no button is.
        buttons->setExclusive(false);
        for (QAbstractButton *button : buttons->buttons())
            button->setChecked(
                sameValue(layout.options[static_cast<size_t>(buttons->id(button))].value, value));
        buttons->setExclusive(true);
    }

  private:
    QGroupBox *box;
    QButtonGroup *buttons;
};

class EditControl : public BoundControl {
  public:
    EditControl(const ControlLayout &layout, SettingAccess &access)
        : BoundControl(layout, access), edit(new QLineEdit) {
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [this] {
            // Leaving the field unchanged stores nothing, so a value changed elsewhere stays.
            if (!edit->isModified())
                return;
            // Cleared first, so that Enter followed by leaving the field does not store the same
            // text twice.
            edit->setModified(false);
            change(edit->text().toStdString());
        });
    }
    QWidget *widget() const override { return edit; }

  protected:
    void show(const std::string &value) override {
        QSignalBlocker blocker(edit);
        // setText also clears the modified flag, so a value shown from the store is not taken for
        // a typed one.
        edit->setText(qText(value));
    }

  protected:
    QLineEdit *edit;
};

// A folder typed, or chosen with the folder picker.
class FolderControl : public EditControl {
  public:
    // Typing is handled by the base class's connection; this adds the row around its field and the
    // button.
    FolderControl(const ControlLayout &layout, SettingAccess &access)
        : EditControl(layout, access), row(new QWidget) {
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(edit, 1);
        auto *browse = new QPushButton("Browse...");
        browse->setObjectName(qText(layout.setting + ".browse"));
        line->addWidget(browse);
        QObject::connect(browse, &QPushButton::clicked, row, [this] {
            platform::FolderRequest request;
            request.title = this->layout.label;
            request.startFolder = edit->text().toStdString();
            platform::FolderChoice choice = platform::chooseFolder(request);
            // Cancelling the picker leaves both field and setting as they are.
            if (choice.chosen) {
                // Setting the text from code does not end an edit, so the folder is stored by the
                // direct call that follows. If it is refused, the field returns to the stored
                // folder.
                edit->setText(qText(choice.folder));
                change(choice.folder);
            }
        });
        row->setObjectName(qText(layout.setting));
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Returning the row and not the field makes refresh() disable the button along with the field
    // when the setting is missing.
    QWidget *widget() const override { return row; }

  private:
    QWidget *row;
};

// Text a feed gives, such as the component's version.
class FeedTextControl : public SettingControl {
  public:
    explicit FeedTextControl(const ControlLayout &layout) : SettingControl(layout), label(new QLabel) {
        // There is no setting to name the label by, so the feed's name serves; being set here, it
        // is kept by addControls.
        label->setObjectName(qText(layout.feed));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Nothing to read again: the text comes through showFeed alone.
    void refresh() override {}
    void showFeed(const std::string &text) override { label->setText(qText(text)); }
    QWidget *widget() const override { return label; }

  private:
    QLabel *label;
};

bool isCheckBoxList(const ControlLayout &group) {
    // One child of another kind, even among 16 check boxes, sends the group to the ordinary form.
    return group.children.size() > CHECK_BOX_COLUMNS * 2 &&
           std::all_of(group.children.begin(), group.children.end(),
                       [](const ControlLayout &child) { return child.kind == ControlKind::checkBox; });
}

// Answers null for a group, which has no control of its own. addControls deals with top-level
// groups before calling this, and the grid's children are known to be check boxes, so it uses the
// result without a test.
std::unique_ptr<SettingControl> makeControl(const ControlLayout &layout, SettingAccess &access) {
    switch (layout.kind) {
    case ControlKind::checkBox:
        return std::make_unique<CheckBoxControl>(layout, access);
    case ControlKind::slider:
        return std::make_unique<SliderControl>(layout, access);
    case ControlKind::spin:
        return std::make_unique<SpinControl>(layout, access);
    case ControlKind::comboBox:
        return std::make_unique<ComboControl>(layout, access);
    case ControlKind::radioGroup:
        return std::make_unique<RadioGroupControl>(layout, access);
    case ControlKind::edit:
        return std::make_unique<EditControl>(layout, access);
    case ControlKind::folder:
        return std::make_unique<FolderControl>(layout, access);
    case ControlKind::feedText:
        return std::make_unique<FeedTextControl>(layout);
    case ControlKind::group:
        break;
    }
    return nullptr;
}

} // namespace

// Empty pieces are dropped, so "a;;b" gives a and b. An empty separator gives the whole text as
// one choice.
std::vector<std::string> splitFeed(const std::string &text, const std::string &separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // start may equal the size after a closing separator. For "In 1;In 2;" it goes 0, 5, 10; at 10
    // substr gives an empty piece, which is dropped, and the loop ends.
    while (start <= text.size()) {
        size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + separator.size();
    }
    return parts;
}

// Fills the form and answers one flat list in page order, with the controls inside groups
// included. The widgets belong to their Qt parents, while the caller owns the controls and must
// keep them as long as the widgets can emit.
std::vector<std::unique_ptr<SettingControl>> addControls(const std::vector<ControlLayout> &controls,
                                                         QFormLayout &form, SettingAccess &access) {
    std::vector<std::unique_ptr<SettingControl>> made;
    for (const ControlLayout &layout : controls) {
        if (layout.kind == ControlKind::group && isCheckBoxList(layout)) {
            // A long list of check boxes (such as one for each MIDI channel) reads best in columns.
            auto *box = new QGroupBox(qText(layout.label));
            auto *grid = new QGridLayout(box);
            const int columns = static_cast<int>(CHECK_BOX_COLUMNS);
            int index = 0;
            for (const ControlLayout &child : layout.children) {
                std::unique_ptr<SettingControl> control = makeControl(child, access);
                control->widget()->setObjectName(qText(child.setting));
                // Fills row by row: the sixth box has index 5 and goes to row 1, column 1, both
                // counted from 0.
                grid->addWidget(control->widget(), index / columns, index % columns);
                control->refresh();
                made.push_back(std::move(control));
                index++;
            }
            form.addRow(box);
            continue;
        }
        if (layout.kind == ControlKind::group) {
            auto *box = new QGroupBox(qText(layout.label));
            auto *inner = new QFormLayout(box);
            inner->setFieldGrowthPolicy(form.fieldGrowthPolicy());
            // The group's controls join the same list, so that the page's refreshes and feed
            // subscriptions reach them at whatever depth they stand.
            for (auto &control : addControls(layout.children, *inner, access))
                made.push_back(std::move(control));
            form.addRow(box);
            continue;
        }
        std::unique_ptr<SettingControl> control = makeControl(layout, access);
        QWidget *widget = control->widget();
        // Rows and feed texts have named themselves in their constructors; the remaining kinds are
        // named by their setting here.
        if (widget->objectName().isEmpty())
            widget->setObjectName(qText(layout.setting));
        // Check boxes and radio groups carry their own text; the other controls get a label.
        if (layout.kind == ControlKind::checkBox || layout.kind == ControlKind::radioGroup ||
            layout.label.empty())
            form.addRow(widget);
        else
            form.addRow(qText(layout.label), widget);
        // Shows the stored value from the start. Showing does not store, so building a page
        // changes no setting.
        control->refresh();
        made.push_back(std::move(control));
    }
    return made;
}

} // namespace host
