#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineNotification.h"
#include "engine/MusicPlatform.h"

namespace tw {

class EngineWindow;

// The music engine: one performance, the song last loaded, pause by
// stop-and-restart, seek, volume, duration and position, the port list and the
// end-of-song notifications. There is one engine and no engine object: these
// are module-level operations over module-level state that lives for the run.
//
// Threading: every function here is called on the GUI thread only. The
// platform's notifications reach the window's DXCallback on that thread too;
// the window then calls ReadNotification, which hands them over as values.
//
// Failures: StopSong traps its own errors and shows them. Every other
// operation lets a platform failure (tw::Error) reach its caller and stops
// at once. An operation that needs a performance or a song that does not exist
// yet raises tw::kErrObjectNotSet.
//
// Music time: ticks, 768 to a quarter note, 32-bit signed. Seconds follow the
// song's tempo map; a song with one tempo uses ticks / 768 * 60 / Tempo.
namespace MdlDirectX7 {

// --- Links, installed once at start-up (and by tests) -----------------------

// Makes the platform's root object. Called the first time an operation needs
// it; the object is then kept until ResetForTests.
using DirectXFactory = std::function<std::shared_ptr<DirectX7>()>;
void SetDirectXFactory(DirectXFactory factory);

// The window: its handle, the receiver of notifications and Timer1. With no
// window set the handle is 0, no receiver is registered and Timer1 is left
// alone, so GUI-free tools can run the engine.
void SetEngineWindow(EngineWindow* window);

// --- Operations --------------------------------------------------------------

// Builds a new performance (replacing the old one), picks the port named
// "MICROSOFT SYNTHESIZER" in any letter case (or warns and uses the default
// port -1) and registers the segment notifications on a new channel.
void InitPerformance();

// Fills ports with the platform's port names, 1-based: ports[0] is an unused
// empty string and ports[i] names port i, so ports.size() - 1 is the count.
// A platform with no output port raises an error (kErrPlatform) that says so.
void GetPortNames(std::vector<std::string>& ports);

// Sends the current performance's output to port (1-based). The choice lasts
// until the next InitPerformance, made by every StopSong.
void SelectPort(std::int16_t port);

// Takes the oldest queued notification: the platform's news for the user
// (an EngineNotice) comes before the segments' notifications, and an empty
// queue reads as NothingQueued. News is a value, never raised; an engine
// without a performance still raises kErrObjectNotSet.
EngineNotification ReadNotification();

// Loads a music file (a full path), measures its tempo and duration by
// starting and stopping it at once. A failed load keeps the previous song.
// The next PlaySong starts the song from its beginning, unless a seek made
// while stopped chose a point of the same file (see SeekSong). Tempo points
// at or after the song's end are not counted.
void LoadSong(const std::string& fileName);

// Starts the song from StartOffset (0 becomes 1 first).
void PlaySong();

// Stops the song and builds a new performance. Errors are shown in an
// information box and end it.
void StopSong();

// true pauses (stop, remembering the point reached), false resumes.
void PauseSong(bool pause);

// Sets the start point to percent (0 to 100) of the song's duration; with
// restart 1 the playing song starts again from there. Otherwise, paused, the
// point is where the resume plays from; stopped, it is where the next start
// of the same file (loaded again by LoadSong) plays from. Before any song was
// loaded it does nothing.
void SeekSong(std::int16_t restart, std::int32_t percent);

// The same for a point in seconds (clamped to the song), for the desktop's
// media controls, which ask for a time rather than a share of the song.
void SeekSeconds(std::int16_t restart, double seconds);

// Makes the file the synthesizer's SoundFont from now on and remembers the
// choice; a file that is no SoundFont is refused (tw::Error) and the old one
// stays. The song playing goes on, and sounds with the new SoundFont once it
// has loaded.
void UseSoundFont(const std::string& fileName);

// level 0 to 100 (up to 255 accepted): level * 35 - 2500 hundredths of a dB.
void SetVolume(std::uint8_t level);

// Whole seconds, ties to even.
std::int32_t GetDuration();
std::int32_t GetPosition();
// The playing song's position unrounded, for the desktop's media controls;
// and the point a paused song resumes from (0 before any song).
double PositionSeconds();
double StartOffsetSeconds();

// The words of the song loaded (empty before any song, and for a song
// without words), read from its segment at each call; and the seconds from
// the song's start to a point of it, on the clock PositionSeconds uses.
std::vector<LyricSyllable> SongLyrics();
double SecondsAt(std::int32_t musicTime);

// --- Read access to the state, for the window and tests ----------------------

std::int32_t StartOffset();
double Tempo();     // beats per minute, measured at load
double Duration();  // seconds, computed at load
std::int32_t PortIndex();
bool HasSegment();  // a song has been loaded

// Releases the song, the performance and the root object, and unlinks the
// window, in that order: the performance stops and leaves the synthesizer
// before the root's notification channels close. The program calls it once
// its event loop has ended, while the window and the application object
// still exist, so that nothing of the engine is left for static destructors.
void Shutdown();

// Forgets every piece of state, the factory and the window link, as at start.
void ResetForTests();

}  // namespace MdlDirectX7
}  // namespace tw
