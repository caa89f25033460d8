#pragma once

#include <string>
#include <variant>

#include "engine/MusicPlatform.h"

namespace tw {

// What one read of the engine's notifications brings, as a value: nothing
// (the queue was empty), a segment's notification (started, ended, ...), or
// the platform's news for the user.
struct EngineNotice {
  // Number says what the news means: kErrNoSound, no song can sound and what
  // plays is to be stopped; kErrSongBankRefused, a warning the song plays on
  // through, said under Title, after which the notification that came with
  // it is still to be read; anything else, information the song plays on
  // through.
  int Number = 0;
  std::string Text;
  std::string Title;  // empty: the program's own title
};

struct NothingQueued {};

using EngineNotification = std::variant<NothingQueued, DMUS_NOTIFICATION_PMSG, EngineNotice>;

}  // namespace tw
