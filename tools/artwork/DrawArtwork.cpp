// Draws the player's artwork: the window icon, the seven button pictures, the
// logo, the two slider knobs and the two decorations of the left column.
//
//   tunewheel-artwork OUTPUT_FOLDER
//
// The PNGs it writes are committed under app/window/resources/; run it again after a
// change to this file. Every picture is drawn at its natural size, on the
// pixel grid, so that it stays crisp at 1x: the window shows pictures unscaled.
// One family of shapes: rounded glyphs, light grey on the grey bands with a
// one-pixel dark outline; a pressed toggle lights its glyph in its own colour.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

const QColor kOutline(0x26, 0x26, 0x26);
const QColor kGlyphTop(0xfa, 0xfa, 0xfa);
const QColor kGlyphBottom(0xc8, 0xc8, 0xc8);
const QColor kPlayLit(0x6c, 0xe0, 0x5a);
const QColor kPauseLit(0xff, 0xc8, 0x3c);
const QColor kStopLit(0xff, 0x5e, 0x4a);
const QColor kLoopLit(0x4c, 0xc8, 0xff);

using Painter = std::function<void(QPainter&, int width, int height)>;

bool Save(const QString& folder, const QString& name, int width, int height, const Painter& paint) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, width, height);
  }
  const QString path = QDir(folder).filePath(name);
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// The glyph's fill: a light vertical sheen when up, the toggle's own colour
// with a brighter top when lit.
QBrush GlyphFill(int height, const QColor* lit) {
  QLinearGradient g(0, 0, 0, height);
  if (lit == nullptr) {
    g.setColorAt(0, kGlyphTop);
    g.setColorAt(1, kGlyphBottom);
  } else {
    g.setColorAt(0, lit->lighter(135));
    g.setColorAt(1, *lit);
  }
  return g;
}

// Fills a shape with the glyph's look: a soft shadow one pixel down and right,
// the outline, then the fill.
void DrawGlyph(QPainter& p, const QPainterPath& shape, int height, const QColor* lit) {
  p.save();
  p.translate(1, 1);
  p.fillPath(shape, QColor(0, 0, 0, 70));
  p.restore();
  p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(GlyphFill(height, lit));
  p.drawPath(shape);
}

QPainterPath RoundedRect(double x, double y, double w, double h, double r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

QPainterPath PlayShape() {
  QPainterPath path;
  path.moveTo(4.5, 2.5);
  path.lineTo(16.5, 9.0);
  path.lineTo(4.5, 15.5);
  path.closeSubpath();
  return path;
}

QPainterPath PauseShape() {
  QPainterPath path = RoundedRect(3.5, 2.5, 5, 14, 1.2);
  path.addPath(RoundedRect(11.5, 2.5, 5, 14, 1.2));
  return path;
}

QPainterPath StopShape() { return RoundedRect(3.5, 3.5, 13, 13, 1.5); }

// Two arrows chasing each other round a rounded rectangle.
QPainterPath LoopShape() {
  QPainterPath ring;
  ring.addRoundedRect(QRectF(2.5, 4.5, 17, 11), 5.5, 5.5);
  QPainterPath hole;
  hole.addRoundedRect(QRectF(5.5, 7.5, 11, 5), 2.5, 2.5);
  QPainterPath band = ring.subtracted(hole);
  // Gaps where the arrow heads sit.
  QPainterPath gaps;
  gaps.addRect(QRectF(12.0, 3.0, 3.0, 5.0));
  gaps.addRect(QRectF(7.0, 12.0, 3.0, 5.0));
  band = band.subtracted(gaps);
  QPainterPath heads;
  heads.moveTo(11.0, 1.5);
  heads.lineTo(15.5, 6.0);
  heads.lineTo(11.0, 10.5);
  heads.closeSubpath();
  heads.moveTo(11.0, 9.5);
  heads.lineTo(6.5, 14.0);
  heads.lineTo(11.0, 18.5);
  heads.closeSubpath();
  return band.united(heads).simplified();
}

QPainterPath FolderShape() {
  QPainterPath path;
  path.moveTo(1.5, 4.5);
  path.lineTo(7.5, 4.5);
  path.lineTo(9.5, 6.5);
  path.lineTo(18.5, 6.5);
  path.lineTo(18.5, 16.5);
  path.lineTo(1.5, 16.5);
  path.closeSubpath();
  return path;
}

// The open folder: its front flap tilted forward.
QPainterPath FolderFlap() {
  QPainterPath path;
  path.moveTo(4.5, 9.5);
  path.lineTo(21.5, 9.5);
  path.lineTo(18.5, 16.5);
  path.lineTo(1.5, 16.5);
  path.closeSubpath();
  return path;
}

void DrawOpen(QPainter& p, int, int h) {
  DrawGlyph(p, FolderShape(), h, nullptr);
  DrawGlyph(p, FolderFlap(), h, nullptr);
}

void DrawAdd(QPainter& p, int, int h) {
  // A page with a dog-ear, and a plus badge on its corner.
  QPainterPath page;
  page.moveTo(2.5, 1.5);
  page.lineTo(10.5, 1.5);
  page.lineTo(14.5, 5.5);
  page.lineTo(14.5, 18.5);
  page.lineTo(2.5, 18.5);
  page.closeSubpath();
  DrawGlyph(p, page, h, nullptr);
  p.setPen(QPen(kOutline, 1.0));
  p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 5.5));
  p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 5.5));
  QPainterPath plus;
  plus.addRect(QRectF(15.5, 7.5, 3, 11));
  plus.addRect(QRectF(11.5, 11.5, 11, 3));
  plus = plus.simplified();
  plus.translate(-1.0, 0.0);
  DrawGlyph(p, plus, h, &kPlayLit);
}

void DrawSave(QPainter& p, int, int h) {
  QPainterPath disk;
  disk.moveTo(1.5, 1.5);
  disk.lineTo(15.5, 1.5);
  disk.lineTo(18.5, 4.5);
  disk.lineTo(18.5, 18.5);
  disk.lineTo(1.5, 18.5);
  disk.closeSubpath();
  DrawGlyph(p, disk, h, nullptr);
  p.setPen(QPen(kOutline, 1.0));
  p.setBrush(QColor(0x5a, 0x5a, 0x5a));
  p.drawRect(QRectF(5.5, 1.5, 8, 5));
  p.setBrush(QColor(0xd8, 0xd8, 0xd8));
  p.drawRect(QRectF(10.5, 2.5, 2, 3));
  p.setBrush(QColor(0xff, 0xff, 0xff));
  p.drawRect(QRectF(4.5, 10.5, 11, 8));
  p.drawLine(QPointF(6.5, 13.5), QPointF(13.5, 13.5));
  p.drawLine(QPointF(6.5, 15.5), QPointF(13.5, 15.5));
}

Painter Toggle(QPainterPath (*shape)(), const QColor* lit) {
  return [shape, lit](QPainter& p, int, int h) { DrawGlyph(p, shape(), h, lit); };
}

// A vinyl disc with a note on its label: the logo and the window's icon.
void DrawDisc(QPainter& p, QRectF box) {
  const QPointF c = box.center();
  const double r = box.width() / 2;
  QRadialGradient shine(c - QPointF(r * 0.3, r * 0.4), r * 1.3);
  shine.setColorAt(0, QColor(0x48, 0x48, 0x50));
  shine.setColorAt(1, QColor(0x0c, 0x0c, 0x10));
  p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.0));
  p.setBrush(shine);
  p.drawEllipse(c, r - 0.5, r - 0.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
  for (double k : {0.82, 0.68}) {
    p.drawEllipse(c, r * k, r * k);
  }
  p.setPen(QPen(kOutline, 1.0));
  p.setBrush(kPlayLit);
  p.drawEllipse(c, r * 0.42, r * 0.42);
  // The note: a head and a stem with a flag.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x12, 0x12, 0x12));
  const double u = r / 16.0;
  p.drawEllipse(QRectF(c.x() - 5.0 * u, c.y() + 0.5 * u, 5.5 * u, 4.5 * u));
  p.drawRect(QRectF(c.x() - 0.5 * u, c.y() - 6.5 * u, 1.6 * u, 9.0 * u));
  p.drawRect(QRectF(c.x() - 0.5 * u, c.y() - 6.5 * u, 4.5 * u, 2.0 * u));
  p.setBrush(QColor(0x12, 0x12, 0x12));
  p.drawEllipse(c, 0.6 * u, 0.6 * u);
}

void DrawIcon(QPainter& p, int w, int h) {
  // A rounded tile of the window's grey, the disc on it.
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0xa8, 0xa8, 0xa8));
  g.setColorAt(1, QColor(0x70, 0x70, 0x70));
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.0));
  p.setBrush(g);
  const double r = w / 6.0;
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), r, r);
  const double m = w / 10.0;
  DrawDisc(p, QRectF(m, m, w - 2 * m, h - 2 * m));
}

void DrawLogo(QPainter& p, int w, int h) {
  DrawDisc(p, QRectF(1, 1, 24, 24));
  QFont font(QStringLiteral("Liberation Sans Narrow"));
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.drawText(QRectF(1, 26, w, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tunewheel"));
  p.setPen(QColor(0xff, 0xff, 0xff));
  p.drawText(QRectF(0, 25, w, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tunewheel"));
  // Three level bars beside the disc, lit like the pressed Play button.
  p.setPen(QPen(kOutline, 1.0));
  p.setBrush(kPlayLit);
  const double heights[] = {10, 16, 22};
  for (int i = 0; i < 3; ++i) {
    const double bh = heights[i];
    p.drawRect(QRectF(29.5 + i * 6.5, 24.5 - bh, 4, bh));
  }
  (void)h;
}

// The seek knob: a round dome.
void DrawSeekKnob(QPainter& p, int w, int h) {
  QRadialGradient g(QPointF(w * 0.38, h * 0.32), w * 0.7);
  g.setColorAt(0, QColor(0xff, 0xff, 0xff));
  g.setColorAt(0.5, QColor(0xd0, 0xd0, 0xd0));
  g.setColorAt(1, QColor(0x78, 0x78, 0x78));
  p.setPen(QPen(kOutline, 1.0));
  p.setBrush(g);
  p.drawEllipse(QRectF(2.5, 2.5, w - 5, h - 5));
  p.setPen(Qt::NoPen);
  p.setBrush(kPlayLit);
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), 3.0, 3.0);
}

// The volume knob: a flat slider cap with grip ridges.
void DrawVolumeKnob(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
  g.setColorAt(1, QColor(0x8c, 0x8c, 0x8c));
  p.setPen(QPen(kOutline, 1.0));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 4, 4);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int i = -2; i <= 2; ++i) {
    const int x = w / 2 + i * 4;
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawLine(x, 6, x, h - 7);
    p.setPen(QColor(0xff, 0xff, 0xff));
    p.drawLine(x + 1, 6, x + 1, h - 7);
  }
}

// Joins the grey column to the black corner below it.
void DrawGradient(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0x80, 0x80, 0x80));
  g.setColorAt(1, QColor(0x00, 0x00, 0x00));
  p.fillRect(QRect(0, 0, w, h), g);
}

// The black corner's picture: a small keyboard under the word MIDI.
void DrawImage1(QPainter& p, int w, int h) {
  p.fillRect(QRect(0, 0, w, h), Qt::black);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kPlayLit);
  p.drawText(QRectF(0, 2, w, 16), Qt::AlignCenter, QStringLiteral("MIDI"));
  p.setRenderHint(QPainter::Antialiasing, false);
  const int keys = 9;
  const int keyW = 7;
  const int left = (w - keys * keyW) / 2;
  const int top = 21;
  const int bottom = h - 5;
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(QColor(0xf0, 0xf0, 0xf0));
  for (int i = 0; i < keys; ++i) {
    p.drawRect(left + i * keyW, top, keyW, bottom - top);
  }
  p.setBrush(QColor(0x10, 0x10, 0x10));
  for (int i = 0; i < keys - 1; ++i) {
    const int inOctave = i % 7;
    if (inOctave == 2 || inOctave == 6) {
      continue;  // no black key between E and F, nor between B and C
    }
    p.drawRect(left + (i + 1) * keyW - 2, top, 4, (bottom - top) * 3 / 5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  bool ok = true;
  ok &= Save(out, QStringLiteral("icon32.png"), 32, 32, DrawIcon);
  for (int size : {48, 64, 128}) {
    ok &= Save(out, QStringLiteral("icon%1.png").arg(size), size, size, DrawIcon);
  }
  ok &= Save(out, QStringLiteral("open.png"), 22, 20, DrawOpen);
  ok &= Save(out, QStringLiteral("add.png"), 22, 20, DrawAdd);
  ok &= Save(out, QStringLiteral("save.png"), 20, 20, DrawSave);
  ok &= Save(out, QStringLiteral("play_up.png"), 19, 18, Toggle(PlayShape, nullptr));
  ok &= Save(out, QStringLiteral("play_down.png"), 19, 18, Toggle(PlayShape, &kPlayLit));
  ok &= Save(out, QStringLiteral("pause_up.png"), 20, 19, Toggle(PauseShape, nullptr));
  ok &= Save(out, QStringLiteral("pause_down.png"), 20, 19, Toggle(PauseShape, &kPauseLit));
  ok &= Save(out, QStringLiteral("stop_up.png"), 20, 20, Toggle(StopShape, nullptr));
  ok &= Save(out, QStringLiteral("stop_down.png"), 20, 20, Toggle(StopShape, &kStopLit));
  ok &= Save(out, QStringLiteral("loop_up.png"), 22, 20, Toggle(LoopShape, nullptr));
  ok &= Save(out, QStringLiteral("loop_down.png"), 22, 20, Toggle(LoopShape, &kLoopLit));
  ok &= Save(out, QStringLiteral("logo.png"), 50, 38, DrawLogo);
  ok &= Save(out, QStringLiteral("knob_seek.png"), 26, 26, DrawSeekKnob);
  ok &= Save(out, QStringLiteral("knob_volume.png"), 42, 21, DrawVolumeKnob);
  ok &= Save(out, QStringLiteral("gradient.png"), 72, 23, DrawGradient);
  ok &= Save(out, QStringLiteral("image1.png"), 70, 52, DrawImage1);
  return ok ? 0 : 1;
}
