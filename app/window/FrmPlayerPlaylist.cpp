// FrmPlayer's Open, Add and Save commands, and the window as the play list
// sees it (PlaylistWindow): the commands themselves are the play list's
// (MdlCodice); the window hands them its controls, the engine and the file
// dialog.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "app/window/ShownName.h"
#include "playlist/OpenFiles.h"
#include "playlist/PlaylistFile.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

void FrmPlayer::OpenFiles(std::int16_t EmptyList, const std::string& FileName) {
  MdlCodice::OpenFiles(*this, engine_, CmDlg, EmptyList, FileName);
}

void FrmPlayer::CmdOpen_Click() { MdlCodice::OpenCommand(*this, engine_, CmDlg); }
void FrmPlayer::CmdAdd_Click() { MdlCodice::AddCommand(*this, engine_, CmDlg); }
void FrmPlayer::CmdSave_Click() { MdlCodice::SavePlaylistCommand(CmDlg); }

void FrmPlayer::AddListRow(const std::string& name) { LstFiles->addItem(ShownName(name)); }
void FrmPlayer::ClearListRows() { LstFiles->clear(); }
int FrmPlayer::ListRowCount() { return LstFiles->count(); }
void FrmPlayer::RemoveListRow(int row) { delete LstFiles->takeItem(row); }
void FrmPlayer::SelectListRow(int row) { LstFiles->setCurrentRow(row); }
void FrmPlayer::SetTxtFile(const std::string& text) { TxtFile->setText(ShownName(text)); }
void FrmPlayer::SetTxtDurata(const std::string& text) { TxtDurata->setText(QString::fromUtf8(text)); }

void FrmPlayer::SetButtonValue(TransportButton button, std::int16_t value) {
  switch (button) {
    case TransportButton::CmdPlay:
      CmdPlay->SetValue(value);
      break;
    case TransportButton::CmdPause:
      CmdPause->SetValue(value);
      break;
    case TransportButton::CmdStop:
      CmdStop->SetValue(value);
      break;
  }
}

float FrmPlayer::ImgVolumeLeft() { return ImgVolume->Left(); }
float FrmPlayer::ImgVolumeWidth() { return ImgVolume->Width(); }
float FrmPlayer::LnVolumeX1() { return LnVolume->X1(); }
float FrmPlayer::LnVolumeX2() { return LnVolume->X2(); }
void FrmPlayer::SetCmbPortEnabled(bool enabled) { CmbPort->setEnabled(enabled); }

}  // namespace tw
