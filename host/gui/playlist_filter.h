// The filter field above the playlist: as one types, only the rows whose title, composer or file
// name hold every word typed (ignoring case) stay shown; rows that join the view meanwhile are
// filtered too. Escape empties the field and goes back to the playlist.
#pragma once

#include <QLineEdit>
#include <QTreeWidget>

namespace host {

class PlaylistFilter : public QLineEdit {
  public:
    explicit PlaylistFilter(QTreeWidget &view);

    // Shows the rows the text lets through and hides the others (a hidden row is not selected).
    void apply();
    // Whether the row is let through by the text.
    bool letsThrough(const QTreeWidgetItem &item) const;

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void applyTo(QTreeWidgetItem &item, const QStringList &words);

    QTreeWidget &view;
};

} // namespace host
