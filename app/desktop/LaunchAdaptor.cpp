#include "app/desktop/LaunchAdaptor.h"

#include <QTimer>
#include <string>
#include <vector>

#include "app/desktop/PlayerControl.h"

namespace tw {

LaunchAdaptor::LaunchAdaptor(QObject* object, PlayerControl& control)
    : QDBusAbstractAdaptor(object), control_(control) {}

// The caller is answered at once; the files are opened afterwards, where a
// message box about one of them may wait for the user.
void LaunchAdaptor::Open(const QByteArrayList& names) {
  std::vector<std::string> list;
  for (const QByteArray& name : names) {
    list.push_back(name.toStdString());
  }
  QTimer::singleShot(0, &control_, [c = &control_, list] {
    c->Raise();
    c->OpenNames(list);
  });
}

}  // namespace tw
