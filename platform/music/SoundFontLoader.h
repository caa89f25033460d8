#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Error.h"
#include "platform/music/SoundFontPath.h"

namespace tw {

class NotifyChannel;
class Synthesizer;

// Something the user is told about the SoundFont, in the program's own words.
struct SoundNotice {
  // No SoundFont can be used: what waits to play must stop.
  bool stopsSong = false;
  std::string text;
  // "" for the window's usual box; else the box's own title (a warning the
  // song plays on through).
  std::string title;
};

// Loads the synthesizer's SoundFont on a thread of its own and hands each
// synthesizer it makes, loaded, to the caller's install function (called on
// that thread).
//
// The first load walks the search order until a SoundFont loads; when one
// the user named (or the first usual one) fails, the user is told once which
// one plays instead. A later request (the user's own SoundFont) loads in the
// background while the old one plays on; a file that fails is refused with
// the reason and the old SoundFont stays.
//
// Notices wait in a queue until the window takes them; the notice channel is
// signalled once for each. Threads: every public function may be called on
// any thread; the install function and the remembering run on the loader's.
class SoundFontLoader {
 public:
  using Install = std::function<void(std::unique_ptr<Synthesizer>)>;

  // fallBack false: only the first place of order is tried, and its failure
  // is the load's error (offline rendering, tests and tools that name one).
  SoundFontLoader(std::vector<SoundFontPlace> order, bool fallBack, double sampleRate, Install install);
  ~SoundFontLoader();
  SoundFontLoader(const SoundFontLoader&) = delete;
  SoundFontLoader& operator=(const SoundFontLoader&) = delete;

  // Blocks until the first load has ended; throws its error when no
  // SoundFont loaded.
  void WaitReady();
  // Throws the load's error when no SoundFont is in use; never waits.
  void ThrowIfFailed();
  std::optional<Error> LoadError();
  // The SoundFont in use ("" before the first load ends, or when none loaded).
  std::string SoundFontPath();

  // A song starts. Returns false when no SoundFont can be used: it can never
  // sound, and the user is told so (once for this start). While the first
  // load runs, a failure at its end tells the user too.
  bool SongStarts();

  // Loads the file as the synthesizer's SoundFont, in the background;
  // remember: it becomes the user's choice once it has loaded.
  void Use(const std::string& path, bool remember) { Use(std::vector<std::string>{path}, remember); }
  // The same for SoundFonts stacked, the lowest first: each later one is
  // asked first for its instruments (a song's own SoundFont over the user's,
  // for one song; Use with the user's alone takes it off again). The first
  // is the one remembered and named as in use.
  void Use(std::vector<std::string> soundFonts, bool remember);

  // The channel signalled for each notice; nullptr for none. When notices
  // already wait, it is signalled for them at once.
  void SetNoticeChannel(std::shared_ptr<NotifyChannel> channel);
  // Forgets that channel if it is the one set (its root is going away).
  void ClearNoticeChannel(const NotifyChannel* channel);
  // Queues a notice from another part of the synthesizer (a song's bank
  // refused once the SoundFont has loaded).
  void Tell(SoundNotice notice);
  // The oldest notice not yet taken.
  std::optional<SoundNotice> TakeNotice();

 private:
  struct Request {
    std::vector<std::string> soundFonts;
    bool remember = false;
  };
  void Run();
  void LoadFirst();
  void LoadChoice(const Request& request);
  void Post(SoundNotice notice);  // with mutex_ held

  const std::vector<SoundFontPlace> order_;
  const bool fallBack_;
  const double sampleRate_;
  const Install install_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  bool ready_ = false;
  bool songWaits_ = false;
  std::optional<Error> error_;
  std::string inUse_;
  std::deque<Request> requests_;
  std::deque<SoundNotice> notices_;
  std::shared_ptr<NotifyChannel> channel_;

  std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace tw
