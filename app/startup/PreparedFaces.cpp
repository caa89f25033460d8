#include "app/startup/PreparedFaces.h"

#include <QFontMetrics>
#include <QString>

namespace tw {

std::jthread PrepareFaces(std::vector<QFont> faces) {
  return std::jthread([faces = std::move(faces)] {
    // Measuring a word is what a label does first: it resolves the face to a
    // font file, which is the slow part.
    for (const QFont& face : faces) {
      static_cast<void>(QFontMetrics(face).horizontalAdvance(QStringLiteral("Informazioni")));
    }
  });
}

}  // namespace tw
