/*
 * Hides the playlist rows that lack a word of the typed text. A change of the text runs apply over
 * all rows, while newly inserted rows are tested alone. matches decides in both cases and for
 * letsThrough, so the three agree. Filtering touches only a row's hidden state and selection; the
 * row stays in the view.
 */
#include "host/gui/playlist_filter.h"

#include <QKeyEvent>

#include "host/gui/playlist_rows.h"

namespace host {

namespace {

QStringList wordsOf(const QString &text) {
    return text.split(' ', Qt::SkipEmptyParts);
}

bool matches(const QTreeWidgetItem &item, const QStringList &words) {
    // The line breaks keep a word from matching across two fields: title "ab" and composer "cd" do
    // not match "bc".
    QString searched = item.data(PlaylistColumn::title, TITLE_ROLE).toString() + "\n" +
                       item.text(PlaylistColumn::composer) + "\n" + item.text(PlaylistColumn::file);
    // With no words, as for a text of spaces, the loop does not run and the row passes.
    for (const QString &word : words)
        if (!searched.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace

PlaylistFilter::PlaylistFilter(QTreeWidget &view) : view(view) {
    setObjectName("Filter");
    setPlaceholderText("Filter by title, composer or file name (Ctrl+F)");
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, [this] { apply(); });
    connect(view.model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                // A valid parent means child rows, and only top-level rows are filtered.
                if (parent.isValid() || text().isEmpty())
                    return;
                QStringList words = wordsOf(text());
                for (int row = first; row <= last; row++)
                    if (QTreeWidgetItem *item = this->view.topLevelItem(row))
                        applyTo(*item, words);
            });
}

bool PlaylistFilter::letsThrough(const QTreeWidgetItem &item) const {
    return matches(item, wordsOf(text()));
}

void PlaylistFilter::applyTo(QTreeWidgetItem &item, const QStringList &words) {
    bool hide = !matches(item, words);
    if (item.isHidden() != hide)
        item.setHidden(hide);
    // selectedEntries goes by selection alone, so a hidden row left selected would still be hit by
    // the menu commands.
    if (hide && item.isSelected())
        item.setSelected(false);
}

void PlaylistFilter::apply() {
    QStringList words = wordsOf(text());
    for (int i = 0; i < view.topLevelItemCount(); i++)
        applyTo(*view.topLevelItem(i), words);
}

void PlaylistFilter::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Clearing a non-empty field emits textChanged, which runs apply and shows the rows again.
        clear();
        view.setFocus();
        return;
    }
    // Kept from QLineEdit; the text and the filtering stay as they are.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        view.setFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace host
