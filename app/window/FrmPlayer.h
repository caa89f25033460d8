#pragma once

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/KnobTrack.h"
#include "common/Lyric.h"
#include "engine/EngineWindow.h"
#include "engine/MdlDirectX7Engine.h"
#include "engine/MusicPlatform.h"
#include "platform/dialogs/CmDlg.h"
#include "playlist/PlaylistWindow.h"
#include "settings/PlayerSettingsTarget.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace tw {

class ActionGate;
class ImgBtn;
class LineItem;
class PictureItem;
class ShapeItem;

// The player's one window. It owns every control the user touches, and the
// controls hold most of the player's state: the transport state is the Value
// of CmdPlay, CmdPause and CmdStop, the loop mode the Value of CmdLoop, the
// volume setting the place of ImgVolume on LnVolume, the play list's rows
// LstFiles' rows. Controls are public members named as the design names
// them; lengths and places are twips.
//
// The handlers of the controls' events are the commands. Each is a member
// function named after its control and event (CmdPlay_Click); FrmPlayer.cpp
// wires them to the events. Every command shows its failures through the one
// error trap, Trapped (platform/dialogs/ErrorTrap.h). The members live in:
//   FrmPlayer.cpp           the controls and their design data, the events'
//                           wiring and the list's event filter, the load,
//                           StartEngine and Form_Unload (closeEvent),
//                           CmbPort_Click, the engine's reaches but
//                           DXCallback, the settings' view
//   FrmPlayerPlaylist.cpp   OpenFiles, CmdOpen_Click, CmdAdd_Click,
//                           CmdSave_Click and the play list's view
//   FrmPlayerTransport.cpp  CmdStop_Click, CmdPause_Click, CmdPlay_Click,
//                           DXCallback and the notifications it reads,
//                           LstFiles_DblClick, LstFiles_KeyDown
//   FrmPlayerSliders.cpp    ImgVolume_MouseDown/MouseMove, ImgSeek_MouseDown/MouseMove
//   FrmPlayerPositionTimer.cpp  Timer1_Timer
//   FrmPlayerOpenNames.cpp  several names: the command line, a drop, a second launch
//   FrmPlayerOperations.cpp the operations for callers outside the window
// LstFiles is a FileListBox (FileListBox.h), which keeps its selected row.
//
// The window reaches the engine through one route, its PlayerEngine (the
// private engine_, engine/SongEngine.h), which it hands to the play list's
// commands; callers outside the window reach the engine only through the
// window's operations.
//
// Everything runs on the GUI thread; the engine's notifications arrive there
// as calls of DXCallback from its event loop. The controls' events, the
// list's keys and the engine's notifications all come through the window's
// gate (Gate(), ActionGate.h), as do the desktop's requests: it says who
// may act while a command runs, a box is open or the load is awaited.
class FrmPlayer : public QWidget,
                  public EngineWindow,
                  public DirectXEvent,
                  public PlayerSettingsTarget,
                  public PlaylistWindow {
  Q_OBJECT

 public:
  // Builds the window as designed: every control at its place, the seven
  // buttons from their stored settings, the title "Tunewheel". Nothing runs
  // until its load (LoadView, LoadPlayer).
  explicit FrmPlayer(QWidget* parent = nullptr);
  ~FrmPlayer() override;

  // The face of the labels, text boxes, list and port box: 11 pixels (8.25
  // points on a standard screen), the size the design's boxes were made for,
  // in the metric twin of Arial that Debian ships.
  static QFont TextFont();

  // The window's load, in two halves. LoadView, before the window is shown:
  // the title and the stored settings (the window's place, the loop mode,
  // the volume knob), all that its first picture shows. LoadPlayer, once
  // that picture is up: the engine, the port box, volume 50 and the command
  // line's names; it does nothing once the window has closed, and nothing
  // the second time; once done, the window's gate lets through what waited
  // for the load. Form_Load runs both at once. Each runs once.
  void Form_Load();
  void LoadView();
  void LoadPlayer();
  bool PlayerLoaded() const noexcept { return life_ == Life::PlayerLoaded; }
  // The door every entry that acts on the player comes through.
  ActionGate& Gate() const noexcept { return *gate_; }
  // The engine's part of the load: links the engine to this window (until
  // the window closes or goes) and builds its first performance. A failure
  // raises its error; LoadPlayer shows it.
  void StartEngine();
  // The window's unload: the Stop command, then the settings are written.
  // Runs from the close event, once per load; closing is never refused.
  void Form_Unload();

  // Opens files into the play list (EmptyList -1: replace and play the first;
  // 0: append). An empty FileName asks with the Open dialog.
  void OpenFiles(std::int16_t EmptyList, const std::string& FileName);

  // Several names at once, each taken as Add takes one (a play list adds its
  // entries; a failure is shown and the other names go on, but for the
  // overflow of a full list, which is shown once and ends). OpenNames: they
  // replace the list and its first entry plays, as Open does for one name.
  // AddNames: they are appended; a list that was empty starts its first entry.
  // Empty names are passed over: they would ask with the dialog.
  void OpenNames(const std::vector<std::string>& names);
  void AddNames(const std::vector<std::string>& names);

  // --- Operations for callers outside the window (FrmPlayerOperations.cpp) ---
  // The desktop (media controls, keys, screen readers) drives the window
  // through these alone. Each runs the window's own commands, so the window
  // shows the true state whoever acted.
  enum class TransportState { Stopped, Playing, Paused };
  // Read from the Value of CmdPlay and CmdPause.
  TransportState Transport() const;
  // A click on Play, Pause or Stop: the button's Value flips, then its Click
  // command runs, with every message box it may show.
  void ClickPlay();
  void ClickPause();
  void ClickStop();
  // The Loop button's Value (it has no command).
  bool LoopOn() const;
  void SetLoopOn(bool on);
  // The volume knob's place as a fraction of its travel, clamped to 0.0 to
  // 1.0, and in whole steps of 0 to 100 as a drag sets the level (a knob off
  // its track raises the overflow error).
  double VolumeFraction() const;
  std::int32_t VolumePercent() const;
  // Drags the volume knob to a fraction of its travel, with the drag's own
  // clamping, and sets the engine's level as the drag does.
  void SetVolumeFraction(double fraction);
  // Drags a knob by a fraction of its travel (negative to the left), as the
  // keys and the wheel move it: the seek knob's drag seeks a playing song.
  void StepVolumeKnob(double fraction);
  void StepSeekKnob(double fraction);
  // The seek knob's place as a fraction of its travel, 0.0 to 1.0.
  double SeekFraction() const;
  // The loaded song's length (0 with none) and the point it has reached:
  // playing, where it plays; paused, where it resumes; stopped, 0.
  double SongSeconds() const;
  double PositionSeconds() const;
  // Moves the loaded song to a point (clamped to its length): at once when it
  // plays, else as the point to resume from; the seek knob shows the point.
  // A failure of the engine raises its error.
  void SeekToSeconds(double seconds);
  // The song that plays as TxtFile shows it: its path as the file system has
  // it, and its own name (its first track's), else the file's name.
  std::string PlayingPath() const;
  std::string PlayingTitle() const;
  // The point the song has reached, unrounded, as its words are timed:
  // playing, where it plays; paused, where it resumes; stopped, none. A
  // failure of the engine raises its error.
  std::optional<double> SongPoint() const;
  // The words of the song loaded (none before any song, and for a song
  // without words), and the second of the song at which each is sung, on the
  // clock of SongPoint. A failure of the engine raises its error.
  std::vector<LyricSyllable> SongLyrics() const;
  std::vector<double> LyricSeconds(const std::vector<LyricSyllable>& words) const;
  // Makes a file the synthesizer's SoundFont from now on; a file that is no
  // SoundFont raises its error and the old one stays. The song playing goes on.
  void UseSoundFont(const std::string& path);
  // Whether a row of the play list is selected.
  bool HasSelectedRow() const;
  // The play list's entry that plays, or plays next (1-based, entry i on row
  // i - 1 of LstFiles); 0 before any.
  int PlayingEntry() const;
  // The full path of the entry on a row of LstFiles (from 0), as it is
  // loaded and saved; nothing for a row without an entry.
  std::optional<std::string> RowPath(int row) const;
  // A name from outside the window (a drop, a media control, a second
  // launch): CheckReadableName raises the error reading it would give
  // (missing, no permission, a folder) before it is added; AbsoluteName
  // makes it absolute against the working folder, its bytes kept.
  static void CheckReadableName(const std::string& name);
  static std::string AbsoluteName(const std::string& name);
  // The knobs' tracks.
  KnobTrack VolumeTrack() const;
  KnobTrack SeekTrack() const;

  // --- Commands: the handlers of the controls' events --------------------------
  void CmdOpen_Click();
  void CmdAdd_Click();
  void CmdSave_Click();
  void CmdPlay_Click();
  void CmdPause_Click();
  void CmdStop_Click();
  void CmbPort_Click();
  void LstFiles_DblClick();
  void LstFiles_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
  void Timer1_Timer();
  void ImgVolume_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void ImgVolume_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void ImgSeek_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void ImgSeek_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);

  // --- The engine's reaches (EngineWindow, DirectXEvent) ----------------------
  std::uintptr_t WindowHandle() override;
  DirectXEvent* EventReceiver() override { return this; }
  void SetTimer1Enabled(bool enabled) override;
  void DXCallback(std::int32_t eventid) override;

  // --- The settings' view (PlayerSettingsTarget) ------------------------------
  float FormTop() const override;
  float FormLeft() const override;
  void SetFormTop(float top) override;
  void SetFormLeft(float left) override;
  std::int16_t LoopValue() const override;
  void SetLoopValue(std::int16_t value) override;
  float VolumeKnobLeft() const override;
  void SetVolumeKnobLeft(float left) override;

  // --- The play list's view (PlaylistWindow) ----------------------------------
  void AddListRow(const std::string& name) override;
  void ClearListRows() override;
  int ListRowCount() override;
  void RemoveListRow(int row) override;
  void SelectListRow(int row) override;
  void SetTxtFile(const std::string& text) override;
  void SetTxtDurata(const std::string& text) override;
  void SetButtonValue(TransportButton button, std::int16_t value) override;
  float ImgVolumeLeft() override;
  float ImgVolumeWidth() override;
  float LnVolumeX1() override;
  float LnVolumeX2() override;
  void SetCmbPortEnabled(bool enabled) override;

  // --- Controls, back to front among the drawn items, then the others ---------
  LineItem* Line2 = nullptr;
  ShapeItem* Shape2 = nullptr;
  LineItem* Line1 = nullptr;
  ShapeItem* Shape1 = nullptr;
  PictureItem* Image1 = nullptr;
  LineItem* LnVolume = nullptr;
  PictureItem* ImgVolume = nullptr;
  PictureItem* Image2 = nullptr;
  LineItem* LnSeek = nullptr;
  PictureItem* ImgSeek = nullptr;
  ShapeItem* Shape3 = nullptr;
  LineItem* Line4 = nullptr;
  LineItem* Line3 = nullptr;
  PictureItem* Image3 = nullptr;

  QComboBox* CmbPort = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* TxtFile = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* TxtDurata = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* TxtPos = nullptr;
  QListWidget* LstFiles = nullptr;
  ImgBtn* CmdOpen = nullptr;
  ImgBtn* CmdAdd = nullptr;
  ImgBtn* CmdSave = nullptr;
  ImgBtn* CmdPlay = nullptr;
  ImgBtn* CmdPause = nullptr;
  ImgBtn* CmdStop = nullptr;
  ImgBtn* CmdLoop = nullptr;
  QTimer* Timer1 = nullptr;
  ::tw::CmDlg CmDlg;

  // Where inside a knob the pointer grabbed it, in whole twips.
  std::int32_t VolumeGrabX = 0;
  std::int32_t SeekGrabX = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildDrawnItems();
  void BuildControls();
  void LoadDesignData();
  void ConnectEvents();
  void ClickToggle(ImgBtn& button, void (FrmPlayer::*command)());
  void DragVolumeKnobTo(float left);
  void DragSeekKnobTo(float left);

  // The window's life: built; its view loaded (LoadView); the player's half
  // loaded too, the engine started or its failure shown (LoadPlayer); closed,
  // after which nothing loads again.
  enum class Life { Built, ViewLoaded, PlayerLoaded, Closed };
  Life life_ = Life::Built;
  // StartEngine linked the engine to this window, which unlinks it before
  // it goes.
  bool engineLinked_ = false;
  // The engine, the window's one route into it (see the class comment).
  MdlDirectX7Engine engine_;

  // The one door for every entry that acts on the player (ActionGate.h).
  ActionGate* gate_ = nullptr;
  void HandleNotification(std::int32_t eventid);
};

// The window's title for a version: "Tunewheel 1.0 (15)".
std::string FormTitle(int major, int minor, int revision);

}  // namespace tw
