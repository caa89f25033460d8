// A bare Qt window of the player window's size and title, and nothing else:
// the yardstick for how soon the player's window can appear.

#include <QApplication>
#include <QWidget>

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kClientWidth = 8370 / kTwipsPerPixel;
constexpr int kClientHeight = 3960 / kTwipsPerPixel;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tunewheel 1.0 (15)"));
  window.setFixedSize(kClientWidth, kClientHeight);
  window.show();
  return QApplication::exec();
}
