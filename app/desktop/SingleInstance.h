#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tw {

class PlayerControl;

// One running player per desktop session, found by its name on the session
// bus, org.mpris.MediaPlayer2.tunewheel, which also carries the media-player
// interfaces. A later launch hands its files to the running player and ends;
// the running one opens them as its command line would and comes to the
// front. Without a session bus every launch is a player of its own, and
// nothing is said about it.
//
// The name is asked for only once the bus objects are in place, and given up
// as soon as the window has closed: whoever finds the name finds a player
// that answers, and a launch during a slow shutdown becomes the new player.
class SingleInstance {
 public:
  static constexpr const char* kBusName = "org.mpris.MediaPlayer2.tunewheel";

  // Nothing is asked of the bus yet: the first of HandOver and Publish
  // connects to it. HandOver may run on a thread of its own while the window
  // is built; Publish then follows on the GUI thread once it has returned.
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // When another player holds the name, hands it the names (made absolute
  // against this process's folder; none only raises its window) and returns
  // true once it has taken them. False when no player holds it, or the one
  // that does gives no answer: this process plays.
  bool HandOver(const std::vector<std::string>& names);

  // Publishes the media-player interfaces and the hand-over for the window,
  // then takes the name. False when another player took the name first (two
  // launches at once): the caller hands over to it instead. True otherwise,
  // also without a session bus.
  bool Publish(PlayerControl& control);

 private:
  // Connects to the session bus the first time; true when connected.
  bool Connect();
  // Takes the objects off the bus and gives up the name.
  void Withdraw();

  // Whether the bus was reached; none until it is first asked.
  std::optional<bool> connected_;
  bool owner_ = false;
  bool published_ = false;
};

}  // namespace tw
