#include "app/desktop/DropTarget.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

#include "app/desktop/PlayerControl.h"
#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "playlist/FileUrl.h"

namespace tw {

namespace {

constexpr int kErrCannotOpen = 75;

// A SoundFont is known by its name's extension, in any letter case.
bool IsSoundFontName(const std::string& path) {
  const QString name = QString::fromStdString(path);
  return name.endsWith(QStringLiteral(".sf2"), Qt::CaseInsensitive) ||
         name.endsWith(QStringLiteral(".sf3"), Qt::CaseInsensitive);
}

bool AnyUrl(const QMimeData* data) { return data != nullptr && data->hasUrls() && !data->urls().isEmpty(); }

}  // namespace

DropTarget::DropTarget(PlayerControl& control)
    : QObject(&control), control_(control), window_(control.Window()) {
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) {
    return false;
  }
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (AnyUrl(drag->mimeData())) {
        drag->acceptProposedAction();
        return true;
      }
      return false;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!AnyUrl(drop->mimeData())) {
        return false;
      }
      drop->acceptProposedAction();
      const QList<QUrl> urls = drop->mimeData()->urls();
      // The drop is answered first: the dragging program waits for the
      // answer, and a message box about a refused file waits for the user.
      // Then it waits as any request from outside the window does.
      const auto add = [this, urls] {
        std::vector<std::string> names;
        for (const QUrl& url : urls) {
          try {
            if (!url.isLocalFile()) {
              RaiseFileError(kErrCannotOpen, url.toString().toStdString());
            }
            // From the address's encoded form, whose escapes give the name's
            // bytes: the decoded form is text, and loses a name that is no UTF-8.
            const std::optional<std::string> encoded = FileUrlPath(url.toEncoded().toStdString());
            const std::string path = encoded ? *encoded : QFile::encodeName(url.toLocalFile()).toStdString();
            FrmPlayer::CheckReadableName(path);
            if (IsSoundFontName(path)) {
              // A SoundFont is no song: it becomes the synthesizer's sound.
              window_.UseSoundFont(path);
              continue;
            }
            names.push_back(path);
          } catch (const Error& e) {
            MsgBox(e.Description(), kVbInformation);
          }
        }
        control_.AddNames(names);
      };
      QTimer::singleShot(0, this, [this, add] { control_.Request(add); });
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tw
