#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineWindow.h"
#include "engine/MdlDirectX7.h"
#include "engine/MusicPlatform.h"

namespace tw::test {

// A song the fake loader knows, by the file name it is asked for.
struct FakeSong {
  std::int32_t Length = 0;
  double Tempo = 120.0;              // what GetTempo gives once the song was started
  std::vector<TempoPoint> TempoMap;  // empty: one point, Tempo at 0
};

// A recording fake of the music platform with a manual clock.
//
// Every call the engine makes is recorded as text, "Object.Operation(args)":
// objects are "Dx", "Loader<n>", "Performance<n>" (numbered from 1 in the
// order made), "Segment[<file name>]" and "State<n>" (the n-th PlaySegment).
// Booleans are written 1/0; Stop names its segment's file and its state:
// "Performance1.Stop(a.mid,State2,0,0)".
//
// The clock does not move by itself: SetMusicTime / Advance. Nothing is queued
// by itself either: QueueNotification / EndSong queue, DeliverSignals calls
// the receivers' DXCallback, one call for each notification queued. As the
// real platform does, PlaySegment, and Stop of the state started last, take
// back an end queued and not yet read.
//
// Objects handed to the engine share the fake's record, so they stay valid
// after the fake is gone (the engine keeps its root object until reset).
class FakeMusicPlatform {
 public:
  FakeMusicPlatform();
  ~FakeMusicPlatform();
  FakeMusicPlatform(const FakeMusicPlatform&) = delete;
  FakeMusicPlatform& operator=(const FakeMusicPlatform&) = delete;

  // Resets the engine and makes it take this fake as its platform.
  void Install();
  // The factory alone, for whoever installs it by other means.
  MdlDirectX7::DirectXFactory Factory();

  // --- Configuration --------------------------------------------------------
  // Default: one port, "Microsoft Synthesizer".
  void SetPortNames(std::vector<std::string> names);
  // Files the loader reads; any other name fails with the file-not-found error.
  void AddSong(const std::string& fileName, FakeSong song);
  void AddSong(const std::string& fileName, std::int32_t length, double tempo = 120.0,
               std::vector<TempoPoint> tempoMap = {});
  // The words a song's segments give, and what they say about the song's
  // sound bank (both nothing unless set).
  void SetSongWords(const std::string& fileName, std::vector<LyricSyllable> words);
  void SetBankWarning(const std::string& fileName, std::string warning);
  // Every later call of that operation ("SetPort", "LoadSegment", "Stop",
  // "DirectMusicPerformanceCreate"...) raises tw::Error(kErrPlatform, ...)
  // after being recorded. FailOnce: the next call only.
  void FailOn(const std::string& operation);
  void FailOnce(const std::string& operation);
  // The next call of that operation runs raise after being recorded: for
  // failures that are not the program's own (memory, a library's exception).
  void RaiseOnce(const std::string& operation, std::function<void()> raise);
  void ClearFailures();
  // The description of the error a failing operation raises.
  static std::string FailureText(const std::string& operation);

  // --- Clock ------------------------------------------------------------------
  void SetMusicTime(std::int32_t musicTime);
  void Advance(std::int32_t ticks);
  std::int32_t MusicTime() const;

  // --- Notifications ----------------------------------------------------------
  // Queues a segment notification on the newest performance, when it asked
  // for segment notifications, and one signal of its channel, when it has one.
  void QueueNotification(std::int32_t option);
  // The song playing on the newest performance plays to its end: it stops
  // and kSegmentEnded is queued. Returns false when nothing plays.
  bool EndSong();
  // Calls DXCallback(channel id) once for each signal queued, oldest first.
  // Returns how many calls were made.
  int DeliverSignals();

  // --- What happened ----------------------------------------------------------
  // withQueries false leaves out the calls that only read (Get... but
  // GetNotificationPMSG, which takes from the queue).
  std::vector<std::string> Calls(bool withQueries = false) const;
  void ClearCalls();

  int PerformancesMade() const;
  int LoadersMade() const;
  int ChannelsMade() const;
  // Of the newest performance: its port (nullopt before SetPort), its master
  // volume (nullopt: the platform's default), the notifications still queued.
  std::optional<std::int32_t> Port() const;
  std::optional<std::int32_t> Volume() const;
  std::size_t Queued() const;
  // What plays on the newest performance: its file and start point.
  bool Playing() const;
  std::string PlayingFile() const;
  std::int32_t PlayingFrom() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The engine's view of the player window: a handle, a receiver of
// notifications, and Timer1.
class FakeEngineWindow : public EngineWindow, public DirectXEvent {
 public:
  std::uintptr_t WindowHandle() override { return Handle; }
  DirectXEvent* EventReceiver() override { return this; }
  void SetTimer1Enabled(bool enabled) override {
    Timer1 = enabled;
    TimerSwitches.push_back(enabled);
  }
  void DXCallback(std::int32_t eventid) override {
    Callbacks.push_back(eventid);
    if (OnCallback) {
      OnCallback(eventid);
    }
  }

  std::uintptr_t Handle = 0x5150;
  bool Timer1 = false;
  std::vector<bool> TimerSwitches;      // every switch, in order
  std::vector<std::int32_t> Callbacks;  // every eventid received
  std::function<void(std::int32_t)> OnCallback;
};

}  // namespace tw::test
