// The main window's playlist view: one row an entry. Files dropped from outside join it; rows
// dragged inside it move, and it tells the new order; Delete removes the selected rows; a double
// click or Enter on a row asks for that row to play.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

namespace host {

class PlaylistView : public QTreeWidget {
  public:
    PlaylistView();

    std::function<void(const std::vector<std::string> &paths)> onFilesDropped;
    // The rows were moved: row i now holds what was row order[i].
    std::function<void(const std::vector<int> &order)> onRowsMoved;
    std::function<void()> onDelete;
    std::function<void(int row)> onPlayRow;

    // Moves the rows to where a drop at the viewport point puts them: before the row under the
    // point's upper half, after it for its lower half, at the end below the last row. Answers
    // false when nothing moved.
    bool moveRows(std::vector<int> rows, QPoint viewportPoint);

  protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace host
