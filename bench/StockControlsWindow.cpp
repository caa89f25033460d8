// The player window's controls made of Qt's stock widgets, at the design's
// places, with the same faces and pictures, and nothing else: no engine, no
// bus, no settings. bench/startup_window.py shows it beside the bare window
// and the player: what any window with these controls costs before it can
// appear, whoever builds it.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

namespace {

// The design's positions are in twips, 15 to a pixel, so the 8370 × 3960 window becomes 558 × 264
// pixels.
constexpr int kTwipsPerPixel = 15;

// Integer division truncates each value: a width of 4215 twips becomes 281 pixels.
void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

// Pictures come from the Qt resource path ":/images/<name>". A name that is not there gives a null
// pixmap.
QPixmap Art(const char* name) { return QPixmap(QStringLiteral(":/images/%1").arg(QLatin1String(name))); }

// Only the top-left corner is given. adjustSize then sizes the label to its pixmap.
void Picture(QWidget* parent, int left, int top, const char* name) {
  auto* label = new QLabel(parent);
  label->setPixmap(Art(name));
  label->move(left / kTwipsPerPixel, top / kTwipsPerPixel);
  label->adjustSize();
}

// setAutoFillBackground is what makes the frame paint its palette's Window colour; without it the
// frame stays transparent.
void Block(QWidget* parent, int left, int top, int width, int height, const QColor& colour) {
  auto* block = new QFrame(parent);
  block->setAutoFillBackground(true);
  QPalette palette = block->palette();
  palette.setColor(QPalette::Window, colour);
  block->setPalette(palette);
  Place(block, left, top, width, height);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tunewheel 1.0 (15)"));
  window.setWindowIcon(QIcon(QStringLiteral(":/images/icon32.png")));
  window.setFixedSize(8370 / kTwipsPerPixel, 3960 / kTwipsPerPixel);
  // The 11-pixel font set on the window is inherited by every child that is not given its own. The
  // style hint falls back to a sans serif when Liberation Sans is absent.
  QFont small(QStringLiteral("Liberation Sans"));
  small.setStyleHint(QFont::SansSerif);
  small.setPixelSize(11);
  window.setFont(small);

  const QColor grey(0x80, 0x80, 0x80);
  // Siblings created later are drawn over earlier ones where they overlap, so this order of blocks
  // and pictures sets what covers what.
  Block(&window, 1200, 2940, 4200, 30, grey);
  Block(&window, 0, 2940, 1095, 1035, Qt::black);
  Block(&window, 1200, 2460, 4200, 30, grey);
  Block(&window, 0, 0, 1095, 2715, grey);
  Picture(&window, 0, 3060, "image1.png");
  Picture(&window, 3180, 2280, "knob_volume.png");
  Picture(&window, 0, 2640, "gradient.png");
  Picture(&window, 1200, 2760, "knob_seek.png");
  Block(&window, 1080, 0, 4335, 915, grey);
  Picture(&window, 1200, 120, "logo.png");

  // Editable, so the edit text can show a port name while the list holds no items.
  auto* ports = new QComboBox(&window);
  ports->setEditable(true);
  Place(ports, 1200, 3540, 4215, 315);
  ports->setEditText(QStringLiteral("Microsoft Synthesizer"));

  auto* frame = new QGroupBox(QStringLiteral("Informazioni"), &window);
  Place(frame, 1140, 960, 4275, 1095);
  // These coordinates are in twips relative to the group box: a caption at the left and a
  // read-only box beside it.
  const struct {
    const char* caption;
    int labelLeft, labelTop, boxLeft, boxTop, boxWidth;
  } rows[] = {{"File:", 120, 360, 720, 300, 3435},
              {"Durata:", 120, 720, 720, 660, 1215},
              {"Posizione:", 2160, 720, 2940, 660, 1215}};
  for (const auto& row : rows) {
    auto* label = new QLabel(QString::fromUtf8(row.caption), frame);
    label->move(row.labelLeft / kTwipsPerPixel, row.labelTop / kTwipsPerPixel);
    label->adjustSize();
    auto* box = new QLineEdit(frame);
    box->setReadOnly(true);
    Place(box, row.boxLeft, row.boxTop, row.boxWidth, 285);
  }

  // Spans the right edge: 5520 + 2835 = 8355 twips wide, over the full 3960 height.
  auto* list = new QListWidget(&window);
  Place(list, 5520, 0, 2835, 3960);

  // A bold 9.75-point caption font, kept apart from the window's 11-pixel font.
  QFont caption(QStringLiteral("Arial"));
  caption.setPointSizeF(9.75);
  caption.setBold(true);
  const struct {
    const char* picture;
    const char* caption;
    int left, top;
  } buttons[] = {{"open.png", "Open", 180, 120},      {"add.png", "Add", 180, 960},
                 {"save.png", "Save", 180, 1800},     {"play_up.png", "Play", 2040, 60},
                 {"pause_up.png", "Pause", 2880, 60}, {"stop_up.png", "Stop", 3720, 60},
                 {"loop_up.png", "Loop", 4560, 60}};
  // Each button is 735 twips square, which is 49 pixels, with its caption under its picture.
  for (const auto& b : buttons) {
    auto* button = new QToolButton(&window);
    button->setIcon(QIcon(Art(b.picture)));
    button->setText(QString::fromUtf8(b.caption));
    button->setFont(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Place(button, b.left, b.top, 735, 735);
  }

  window.show();
  return QApplication::exec();
}
