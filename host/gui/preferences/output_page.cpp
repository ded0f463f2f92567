/*
 * Builds the page on which the user picks what the windowed mode plays to. The constructor turns
 * the stored setting into one of three radio buttons before it connects the signals, so showing
 * the page writes nothing. From then on a click, an edited path or a chosen file leads to
 * storeChoice, which reads the widgets and writes the setting at once, without an OK button. A
 * refused path leaves the earlier setting in place.
 */
#include "host/gui/preferences/output_page.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "host/gui/window_output.h"
#include "host/playback/audio_sink.h"
#include "host/store/settings_store.h"

namespace host {

namespace {

// The values serve as button ids in the group, so checkedId() gives back a Choice.
enum Choice { soundCard, soundFile, none };

class OutputPage : public QWidget {
  public:
    explicit OutputPage(SettingsStore &settings) : settings(settings) {
        auto *layout = new QVBoxLayout(this);
        auto add = [&](const char *label, const char *name, Choice choice) {
            auto *button = new QRadioButton(label);
            button->setObjectName(name);
            choices.addButton(button, choice);
            return button;
        };
        layout->addWidget(add("The sound card", "output sound card", soundCard));
        auto *fileRow = new QHBoxLayout;
        fileRow->addWidget(add("A WAV or FLAC file:", "output file", soundFile));
        path = new QLineEdit;
        path->setObjectName("output path");
        path->setPlaceholderText("a path ending in .wav or .flac");
        fileRow->addWidget(path, 1);
        auto *browse = new QPushButton("Choose...");
        fileRow->addWidget(browse);
        layout->addLayout(fileRow);
        layout->addWidget(add("None (nothing is heard)", "output none", none));
        refusal = new QLabel;
        refusal->setObjectName("output refusal");
        refusal->setWordWrap(true);
        refusal->setStyleSheet("color: #b00020;");
        layout->addWidget(refusal);
        auto *note = new QLabel("The output chosen here is played to from the next Play on; "
                                "-o on the command line goes before it.");
        note->setWordWrap(true);
        layout->addWidget(note);
        layout->addStretch(1);

        // With nothing stored yet, the sound card is shown.
        std::string stored = settings.get(SettingsSection::settings, WINDOW_OUTPUT_SETTING).value_or("audio");
        // Whatever is neither the sound card nor "null" is taken for a file path and shown in the
        // path field.
        Choice shown = outputDescription(stored) == "sound card" ? soundCard
                       : stored == "null"                        ? none
                                                                 : soundFile;
        choices.button(shown)->setChecked(true);
        if (shown == soundFile)
            path->setText(QString::fromStdString(stored));

        // idClicked answers the user's clicks, not setChecked, so the handlers below can check a
        // button without storing twice.
        connect(&choices, &QButtonGroup::idClicked, this, [this] { storeChoice(); });
        connect(path, &QLineEdit::editingFinished, this, [this] {
            // storeChoice goes by the checked button, so the file button must be checked before it
            // runs.
            choices.button(soundFile)->setChecked(true);
            storeChoice();
        });
        connect(browse, &QPushButton::clicked, this, [this] {
            QString chosen =
                QFileDialog::getSaveFileName(this, "Output file", path->text(), "Sound files (*.wav *.flac)");
            // A cancelled dialog gives an empty path and changes nothing.
            if (chosen.isEmpty())
                return;
            path->setText(chosen);
            choices.button(soundFile)->setChecked(true);
            // setText does not raise editingFinished, so the choice is stored by hand.
            storeChoice();
        });
    }

  private:
    void storeChoice() {
        int choice = choices.checkedId();
        std::string value = choice == soundCard ? "audio"
                            : choice == none    ? "null"
                                                : path->text().toStdString();
        if (choice == soundFile && value.empty())
            return; // a path is still to come
        std::string why;
        // A file path is its own description. A value described otherwise, as "sound card" for
        // one, names another kind of output and is refused here even though it names an output.
        if (choice == soundFile && (!namesAnOutput(value, why) || outputDescription(value) != value)) {
            refusal->setText(QString::fromStdString(
                "\"" + value + "\" is no sound file: give a path ending in .wav or .flac."));
            return;
        }
        // Reached by every choice that holds, so switching to the sound card also clears the
        // message about a bad path.
        refusal->clear();
        settings.set(SettingsSection::settings, WINDOW_OUTPUT_SETTING, value);
    }

    // Held by reference: the store must outlive the page.
    SettingsStore &settings;
    QButtonGroup choices;
    QLineEdit *path;
    QLabel *refusal;
};

} // namespace

// The page has no parent yet; the caller owns it until it puts it into another widget.
QWidget *makeOutputPage(SettingsStore &settings) {
    return new OutputPage(settings);
}

} // namespace host
