#pragma once

#include <QListWidget>

namespace tw {

// The play list's box (LstFiles): a single-selection list in which nothing
// the user does takes the selection away. Qt lets Ctrl with a click or with
// the space bar, and a plain click below the rows, clear the selected row of
// such a list; the Play command would then find no row, ask for a song and
// stop what plays. Here those keep the selected row. Code may still clear the
// selection (after Delete).
class FileListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit FileListBox(QWidget* parent = nullptr);

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
};

}  // namespace tw
