/*
 * Runs SoundFont loading on a worker thread that the constructor starts. Run first calls
 * LoadFirst, unless the constructor has already settled the result, then serves Use requests one
 * at a time with LoadChoice until the destructor sets quit_. mutex_ guards every field shared with
 * callers, and changed_ wakes both the worker and WaitReady. Loads run with the lock released, so
 * callers never wait on a file read.
 */
#include "platform/music/SoundFontLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/music/NotifyChannel.h"
#include "platform/music/Synthesizer.h"

namespace tw {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

SoundFontLoader::SoundFontLoader(std::vector<SoundFontPlace> order, bool fallBack, double sampleRate,
                                 Install install)
    : order_(std::move(order)), fallBack_(fallBack), sampleRate_(sampleRate), install_(std::move(install)) {
  if (!fallBack_) {
    // One SoundFont and no other: a missing one is known at once, before any
    // song starts.
    const auto place = std::find_if(order_.begin(), order_.end(),
                                    [](const SoundFontPlace& p) { return p.named || Exists(p.path); });
    // find_if stops at the first named place or the first existing one, so a named place that is
    // missing still lands here and fails the second Exists test. Example: order {named
    // missing.sf2} yields that place, Exists is false, and the error is set.
    if (place == order_.end() || !Exists(place->path)) {
      std::string tried;
      for (const SoundFontPlace& p : order_) {
        tried += (tried.empty() ? "" : ", ") + p.path;
      }
      error_ =
          Error(kErrPlatform, "SoundFont non trovato. Percorsi provati: " + tried + ". " + SoundFontAdvice());
      // ready_ already true makes Run skip LoadFirst, WaitReady throw at once and SongStarts post
      // a notice that stops the song.
      ready_ = true;
    }
  }
  thread_ = std::thread([this] { Run(); });
}

SoundFontLoader::~SoundFontLoader() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  // LoadFirst and LoadChoice never check quit_, so join waits for a load in progress to finish.
  thread_.join();
}

void SoundFontLoader::Run() {
  bool ready = false;
  {
    std::lock_guard lock(mutex_);
    ready = ready_;
  }
  if (!ready) {
    LoadFirst();
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || !requests_.empty(); });
    if (quit_) {
      return;
    }
    // The request is copied out and the lock dropped before loading, so the public calls stay
    // responsive; requests are served in the order Use queued them.
    const Request request = requests_.front();
    requests_.pop_front();
    lock.unlock();
    LoadChoice(request);
    lock.lock();
  }
}

void SoundFontLoader::LoadFirst() {
  std::string failures;
  std::string tried;
  std::unique_ptr<Synthesizer> synth;
  for (const SoundFontPlace& place : order_) {
    // A usual place with no file only joins the tried list; a named place always goes to Load, so
    // its own failure reason is reported.
    if (!place.named && !Exists(place.path)) {
      tried += (tried.empty() ? "" : ", ") + place.path;
      continue;
    }
    try {
      synth = Synthesizer::Load({place.path}, sampleRate_);
    } catch (const Error& e) {
      failures += (failures.empty() ? "" : " ") + e.Description();
    } catch (const std::exception& e) {
      failures +=
          (failures.empty() ? "" : " ") + std::string("Impossibile avviare il sintetizzatore: ") + e.what();
    }
    // Without fallBack_, the first place reached ends the walk whether or not it loaded; with it,
    // the walk goes on until one loads or the order runs out.
    if (synth || !fallBack_) {
      break;
    }
  }
  std::string path;
  if (synth) {
    path = synth->SoundFonts().front();
    install_(std::move(synth));
  }
  // What went wrong is said on the terminal too, once, for whoever started
  // the player from one (and for a player with no window to show it).
  // (A tool that names its one SoundFont says its error itself.)
  if (fallBack_ && (!failures.empty() || path.empty())) {
    std::fprintf(
        stderr, "tunewheel: %s\n",
        (path.empty() ? (failures.empty() ? "SoundFont non trovato." : failures + " " + SoundFontAdvice())
                      : failures + " Suona invece il SoundFont " + path + ".")
            .c_str());
  }
  std::lock_guard lock(mutex_);
  ready_ = true;
  if (!path.empty()) {
    inUse_ = path;
    if (!failures.empty()) {
      // Example: a named file fails and a usual place loads; failures holds the reason, and this
      // notice, which does not stop the song, names the place that plays.
      Post({false, failures + " Suona invece il SoundFont " + path + ".", {}});
    }
  } else {
    error_ = Error(kErrPlatform, failures.empty() ? "SoundFont non trovato. Percorsi provati: " + tried +
                                                        ". " + SoundFontAdvice()
                                                  : failures + " " + SoundFontAdvice());
    // A song started while the SoundFont loaded waits for it in vain: the
    // user is told now. Later starts get the error as their own.
    if (songWaits_) {
      Post({true, error_->Description(), {}});
    }
  }
  // Cleared in both cases, since a failure was told just above; notify_all wakes WaitReady callers
  // now that ready_ is set.
  songWaits_ = false;
  changed_.notify_all();
}

void SoundFontLoader::LoadChoice(const Request& request) {
  std::unique_ptr<Synthesizer> synth;
  std::string failure;
  try {
    synth = Synthesizer::Load(request.soundFonts, sampleRate_);
  } catch (const Error& e) {
    failure = e.Description();
  } catch (const std::exception& e) {
    failure = std::string("Impossibile avviare il sintetizzatore: ") + e.what();
  }
  const bool loaded = synth != nullptr;
  if (loaded) {
    install_(std::move(synth));
    if (request.remember) {
      RememberSoundFont(request.soundFonts.front());
    }
  }
  std::lock_guard lock(mutex_);
  // A failed later request leaves inUse_ and error_ unchanged; its advice depends on whether some
  // SoundFont is still in use.
  if (!loaded) {
    std::fprintf(stderr, "tunewheel: %s\n", failure.c_str());
    Post({false,
          failure + (inUse_.empty() ? " " + SoundFontAdvice() : " Resta il SoundFont " + inUse_ + "."),
          {}});
    return;
  }
  inUse_ = request.soundFonts.front();
  // Success clears any error from the first load, so ThrowIfFailed and SongStarts stop failing
  // from then on.
  error_.reset();
}

void SoundFontLoader::WaitReady() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_; });
  if (error_) {
    throw *error_;
  }
}

void SoundFontLoader::ThrowIfFailed() {
  std::lock_guard lock(mutex_);
  if (error_) {
    throw *error_;
  }
}

std::optional<Error> SoundFontLoader::LoadError() {
  std::lock_guard lock(mutex_);
  return error_;
}

std::string SoundFontLoader::SoundFontPath() {
  std::lock_guard lock(mutex_);
  return inUse_;
}

bool SoundFontLoader::SongStarts() {
  std::lock_guard lock(mutex_);
  if (!ready_) {
    // Before the first load ends, a start is always allowed; songWaits_ makes LoadFirst post a
    // stopping notice if that load fails.
    songWaits_ = true;
    return true;
  }
  if (error_) {
    Post({true, error_->Description(), {}});
    return false;
  }
  return true;
}

void SoundFontLoader::Use(std::vector<std::string> soundFonts, bool remember) {
  if (soundFonts.empty()) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({std::move(soundFonts), remember});
  }
  changed_.notify_all();
}

void SoundFontLoader::SetNoticeChannel(std::shared_ptr<NotifyChannel> channel) {
  std::lock_guard lock(mutex_);
  channel_ = std::move(channel);
  if (channel_) {
    // One signal for each notice already queued, as Post would have given each, so the receiver
    // can drain them all with TakeNotice.
    for (std::size_t i = 0; i < notices_.size(); ++i) {
      channel_->Signal();
    }
  }
}

void SoundFontLoader::ClearNoticeChannel(const NotifyChannel* channel) {
  std::lock_guard lock(mutex_);
  if (channel_.get() == channel) {
    channel_.reset();
  }
}

std::optional<SoundNotice> SoundFontLoader::TakeNotice() {
  std::lock_guard lock(mutex_);
  if (notices_.empty()) {
    return std::nullopt;
  }
  SoundNotice notice = std::move(notices_.front());
  notices_.pop_front();
  return notice;
}

void SoundFontLoader::Tell(SoundNotice notice) {
  std::lock_guard lock(mutex_);
  Post(std::move(notice));
}

void SoundFontLoader::Post(SoundNotice notice) {
  notices_.push_back(std::move(notice));
  if (channel_) {
    channel_->Signal();
  }
}

}  // namespace tw
