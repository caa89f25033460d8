#include "app/window/FileListBox.h"

namespace tw {

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
  // A click below the rows would clear the selection and choose nothing.
  if (event != nullptr && !index.isValid()) {
    return QItemSelectionModel::NoUpdate;
  }
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  // A deselection or a toggle can only remove the one selected row: it is
  // dropped, and a row chosen elsewhere still replaces the selection.
  if (command.testAnyFlags(QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
    return QItemSelectionModel::NoUpdate;
  }
  return command;
}

}  // namespace tw
