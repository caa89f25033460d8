#include "app/desktop/MprisAdaptors.h"

#include "app/desktop/PlayerControl.h"
#include "app/window/ShownName.h"
#include "playlist/FileUrl.h"

namespace tw {

namespace {

// A song's id on the bus: the list it was started from and the number of its
// entry there. A client that holds an older id (another list was loaded, or
// a row removed, since) finds it no longer matches, even where the number
// does, and its SetPosition is ignored, as the interface asks.
QDBusObjectPath TrackId(const PlayerControl::Track& track) {
  return QDBusObjectPath(QStringLiteral("/org/tunewheel/List%1/Track%2").arg(track.List).arg(track.Index));
}

const QDBusObjectPath kNoTrack(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

}  // namespace

MprisRoot::MprisRoot(QObject* object, PlayerControl& control)
    : QDBusAbstractAdaptor(object), control_(control) {}

QString MprisRoot::Identity() const { return QStringLiteral("Tunewheel"); }
QString MprisRoot::DesktopEntry() const { return QStringLiteral("tunewheel"); }
QStringList MprisRoot::SupportedUriSchemes() const { return {QStringLiteral("file")}; }
QStringList MprisRoot::SupportedMimeTypes() const {
  return {QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi"), QStringLiteral("audio/mid"),
          QStringLiteral("audio/x-rmi"), QStringLiteral("audio/x-mpegurl")};
}

void MprisRoot::Raise() { control_.Raise(); }

// The close runs once the call has been answered: closing stops the song and
// writes the settings, and the caller should not wait on that.
void MprisRoot::Quit() {
  QMetaObject::invokeMethod(
      &control_, [c = &control_] { c->Quit(); }, Qt::QueuedConnection);
}

MprisPlayer::MprisPlayer(QObject* object, PlayerControl& control)
    : QDBusAbstractAdaptor(object), control_(control) {
  connect(&control_, &PlayerControl::Seeked, this, [this](std::int64_t position) { emit Seeked(position); });
}

QString MprisPlayer::PlaybackStatus() const {
  switch (control_.PlaybackStatus()) {
    case PlayerControl::Status::Playing:
      return QStringLiteral("Playing");
    case PlayerControl::Status::Paused:
      return QStringLiteral("Paused");
    case PlayerControl::Status::Stopped:
      break;
  }
  return QStringLiteral("Stopped");
}

// The player loops the whole list or nothing; a request to repeat one track
// has no loop mode to map onto and changes nothing.
QString MprisPlayer::LoopStatus() const {
  return control_.Loop() ? QStringLiteral("Playlist") : QStringLiteral("None");
}

void MprisPlayer::SetLoopStatus(const QString& status) {
  if (status == QLatin1String("Playlist")) {
    control_.SetLoop(true);
  } else if (status == QLatin1String("None")) {
    control_.SetLoop(false);
  }
}

QVariantMap MprisPlayer::Metadata() const {
  const PlayerControl::Track track = control_.CurrentTrack();
  if (!track.Loaded) {
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(kNoTrack)}};
  }
  // The address from the path's bytes, so that it names the very file
  // whatever the bytes are; the title is text to show.
  QVariantMap metadata{
      {QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId(track))},
      {QStringLiteral("mpris:length"), QVariant::fromValue(static_cast<qlonglong>(track.LengthUs))},
      {QStringLiteral("xesam:url"), QString::fromLatin1(FileUrlOf(track.Path))},
      {QStringLiteral("xesam:title"), ShownName(track.Title)}};
  if (!track.Words.empty()) {
    metadata.insert(QStringLiteral("xesam:asText"), QString::fromUtf8(track.Words));
  }
  return metadata;
}

double MprisPlayer::Volume() const { return control_.Volume(); }
void MprisPlayer::SetVolume(double volume) { control_.SetVolume(volume); }
qlonglong MprisPlayer::Position() const { return control_.PositionUs(); }
bool MprisPlayer::CanGoNext() const { return control_.CanGoNext(); }
bool MprisPlayer::CanGoPrevious() const { return control_.CanGoPrevious(); }
bool MprisPlayer::CanPlay() const { return control_.CanPlay(); }
bool MprisPlayer::CanPause() const { return control_.CanPause(); }
bool MprisPlayer::CanSeek() const { return control_.CanSeek(); }

QVariantMap MprisPlayer::Announced() const {
  return {{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
          {QStringLiteral("LoopStatus"), LoopStatus()},
          {QStringLiteral("Metadata"), Metadata()},
          {QStringLiteral("Volume"), Volume()},
          {QStringLiteral("CanGoNext"), CanGoNext()},
          {QStringLiteral("CanGoPrevious"), CanGoPrevious()},
          {QStringLiteral("CanPlay"), CanPlay()},
          {QStringLiteral("CanPause"), CanPause()},
          {QStringLiteral("CanSeek"), CanSeek()}};
}

void MprisPlayer::Next() { control_.Next(); }
void MprisPlayer::Previous() { control_.Previous(); }
void MprisPlayer::Pause() { control_.Pause(); }
void MprisPlayer::PlayPause() { control_.PlayPause(); }
void MprisPlayer::Stop() { control_.Stop(); }
void MprisPlayer::Play() { control_.Play(); }

// Past the end of the song is the next entry, as the interface asks; before
// its start is its start. The offset is compared with the distance left
// rather than added, so no offset, however near the 64-bit limits, overflows.
void MprisPlayer::Seek(qlonglong offset) {
  if (!control_.CanSeek()) {
    return;
  }
  const qlonglong position = control_.PositionUs();
  const qlonglong length = control_.CurrentTrack().LengthUs;
  if (offset > 0 && (position >= length || offset > length - position)) {
    control_.Next();
    return;
  }
  // position is never negative, so adding a negative offset cannot overflow.
  const qlonglong target = offset < 0 && offset <= -position ? 0 : position + offset;
  control_.SetPositionUs(target);
}

void MprisPlayer::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  const PlayerControl::Track track = control_.CurrentTrack();
  if (!track.Loaded || trackId != TrackId(track) || position < 0 || position > track.LengthUs) {
    return;
  }
  control_.SetPositionUs(position);
}

// Only local files can be played; any other address is ignored.
void MprisPlayer::OpenUri(const QString& uri) {
  if (const auto path = FileUrlPath(uri.toStdString())) {
    control_.OpenNames({*path});
  }
}

}  // namespace tw
