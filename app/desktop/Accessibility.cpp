#include "app/desktop/Accessibility.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "app/desktop/AccessibleKnob.h"
#include "app/desktop/AccessibleWindow.h"
#include "app/desktop/FocusMark.h"
#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "app/window/ShownName.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

namespace {

void Describe(QWidget* widget, const char* name, const char* tip) {
  widget->setAccessibleName(QString::fromUtf8(name));
  widget->setToolTip(QString::fromUtf8(tip));
}

// A button is named by its caption, as it reads on the window; its tooltip
// says what it does, with its key.
void DescribeButton(ImgBtn* button, const char* tip) {
  button->setAccessibleName(QString::fromStdString(button->Caption()));
  button->SetToolTip(tip);
}

// Each new row's tooltip is its entry's full path: the row shows the name
// only, and two entries may share one.
void ShowPathsOfNewRows(FrmPlayer& window) {
  QListWidget* list = window.LstFiles;
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                   [list, &window](const QModelIndex&, int first, int last) {
                     for (int row = first; row <= last; ++row) {
                       if (const auto path = window.RowPath(row)) {
                         list->item(row)->setToolTip(ShownName(*path));
                       }
                     }
                   });
}

// Installed with the application object, before any window is built: a
// description asked for while the window is built (a title set, a name
// given) would otherwise be Qt's plain one, which Qt keeps.
void InstallDescriptions() {
  QAccessible::installFactory(&AccessibleWindow::Describe);
  QAccessible::installFactory(&AccessibleKnob::Describe);
}

// Tab goes through the window as it reads: the file buttons down the left,
// the transport buttons along the top, the information boxes, the volume
// and position knobs, the port box, then the list on the right.
void SetTabOrder(FrmPlayer& window) {
  const QWidget* const order[] = {window.CmdOpen,   window.CmdAdd,  window.CmdSave,   window.CmdPlay,
                                  window.CmdPause,  window.CmdStop, window.CmdLoop,   window.TxtFile,
                                  window.TxtDurata, window.TxtPos,  window.ImgVolume, window.ImgSeek,
                                  window.CmbPort,   window.LstFiles};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QWidget::setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
  }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallDescriptions)

void DescribeControls(FrmPlayer& window) {
  AnnounceKnobValues(window);
  DescribeButton(window.CmdOpen, "Apri un file o una lista (Ctrl+O)");
  DescribeButton(window.CmdAdd, "Aggiungi file alla lista");
  DescribeButton(window.CmdSave, "Salva la lista (Ctrl+S)");
  DescribeButton(window.CmdPlay, "Suona (Spazio)");
  DescribeButton(window.CmdPause, "Pausa (Spazio)");
  DescribeButton(window.CmdStop, "Ferma");
  DescribeButton(window.CmdLoop, "Ripeti la lista");
  Describe(window.ImgVolume, "Volume", "Volume (frecce e rotella)");
  Describe(window.ImgSeek, "Posizione", "Posizione nel brano (frecce e rotella)");
  Describe(window.LstFiles, "Lista", "Lista dei brani: Invio suona, Canc toglie");
  Describe(window.CmbPort, "Porta MIDI", "Porta MIDI di uscita");
  Describe(window.TxtFile, "File", "");
  Describe(window.TxtDurata, "Durata", "Durata del brano");
  Describe(window.TxtPos, "Posizione", "Posizione nel brano");
  QLineEdit* file = window.TxtFile;
  QObject::connect(file, &QLineEdit::textChanged, file,
                   [file](const QString& text) { file->setToolTip(text); });
  ShowPathsOfNewRows(window);
  SetTabOrder(window);
  new FocusMark(window);
}

}  // namespace tw
