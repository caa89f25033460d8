#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

class FrmPlayer;

// The player as the desktop drives it: media controls over the session bus,
// the keyboard, a second launch handing its files over, drops. Every action
// runs the window's own commands (a click's flip of a toggle's Value, then
// its Click handler; a knob moved by the drag handlers), so the window shows
// the true state whoever acted. Every action also goes through the window's
// gate (app/window/ActionGate.h) as a request from outside: while a command
// of the window waits in a message box or a file dialog, or the window's
// load is awaited, the action waits too, and runs once that is over.
//
// Where a desktop request deliberately differs from the click it stands for:
// - Media keys never ask the user anything. Play with an empty list does
//   nothing, where the Play button asks "Selezionare una musica" (a user
//   pressing a key may not see the window); Pause while nothing plays does
//   nothing, where the Pause button says "Devi prima suonare una musica".
//   A song that fails to load is still said, as after a click.
// - Space plays and pauses through this control, as a media key does, from
//   wherever the focus is in the window (Shortcuts), where a click needs the
//   Play or the Pause button; like Play above, it asks nothing.
// - Names handed over (OpenUri, a second launch, a drop) are checked before
//   the list is touched: what cannot be read is reported and the list stays,
//   where Open, given a name, empties the list before it finds out.
// - The port box follows Open's rule: after names were opened or dropped it
//   is disabled when a song plays. A desktop open that leaves nothing playing
//   leaves it as it was, where Open disables it even after a cancel.
class PlayerControl : public QObject {
  Q_OBJECT

 public:
  enum class Status { Stopped, Playing, Paused };

  // The song that the window shows as loaded: the entry the transport last
  // started, its full path, its title and length.
  struct Track {
    bool Loaded = false;
    int Index = 0;  // the window's PlayingEntry when it started, 1-based
    // The list it started from: a number that changes whenever the list is
    // emptied or loses a row, so that an index names one song of one list.
    std::uint64_t List = 0;
    std::string Path;   // bytes, as the file system has them
    std::string Title;  // the song's own name, else the file's name
    std::int64_t LengthUs = 0;
    std::string Words;  // the song's whole text, empty when it has none
  };

  explicit PlayerControl(FrmPlayer& window);

  FrmPlayer& Window() const noexcept { return window_; }

  // The window's transport state.
  Status PlaybackStatus() const;
  bool CanPlay() const;   // the list has an entry, or a song is paused
  bool CanPause() const;  // a song plays
  bool CanSeek() const;   // a song is loaded and playing or paused
  bool CanGoNext() const;
  bool CanGoPrevious() const;

  // Play: a paused song plays on; stopped, the selected row (or, with none,
  // the entry last started, else the first) plays. Playing: nothing.
  void Play();
  // Playing: the Pause button's click. Otherwise nothing: a media key has no
  // message box to answer.
  void Pause();
  void PlayPause();
  void Stop();
  // The next or previous entry plays; with Loop on past the ends they wrap,
  // with Loop off they do nothing there.
  void Next();
  void Previous();

  // The volume knob's place on its track, 0.0 at the left end, 1.0 at the
  // right; setting it drags the knob there (values outside are clamped).
  double Volume() const;
  void SetVolume(double volume);
  // A step of the knob's travel (a fraction, negative to the left), as the
  // keyboard and the wheel move it; the seek knob moves only while a song plays.
  void StepVolumeKnob(double fraction);
  void StepSeekKnob(double fraction);

  bool Loop() const;
  void SetLoop(bool on);

  std::int64_t PositionUs() const;
  // Moves to a point of the loaded song, as the seek knob does: at once when
  // it plays, else as the point to resume from. Emits Seeked.
  void SetPositionUs(std::int64_t position);

  Track CurrentTrack() const;

  // Shows the window in front of the others.
  void Raise();
  // Closes the window as its close button does.
  void Quit();
  // Names handed over (a second launch, a media control's OpenUri), opened
  // as the command line opens them: one name as Open does, several each as
  // its own entry; the first plays. Each name is first checked to be
  // readable; what is not is reported and left out, and when nothing is left
  // the list stays as it was. Runs once the caller has been answered.
  void OpenNames(const std::vector<std::string>& names);
  // Names dropped on the window, already checked by the drop: appended as Add
  // appends them; a list that was empty starts its first entry.
  void AddNames(const std::vector<std::string>& names);

  // Runs a request from outside the window through the gate: now, or once
  // the command running and the entries before it are done.
  void Request(std::function<void()> request);

 signals:
  // Something that the desktop shows may have changed: the transport state,
  // the song, the volume, the loop mode, the list. Emitted once per turn of
  // the event loop, however many changes it saw.
  void Changed();
  void Seeked(std::int64_t positionUs);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NoteChange();
  void PlayEntryAt(int index);
  void FollowOpenPortRule();
  void OpenReadable(const std::vector<std::string>& names);

  FrmPlayer& window_;
  bool changePending_ = false;
  std::uint64_t listGeneration_ = 1;
  // The song last started, kept from the moment TxtFile showed it.
  Track track_;
};

}  // namespace tw
