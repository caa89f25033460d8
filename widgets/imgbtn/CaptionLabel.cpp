#include "widgets/imgbtn/CaptionLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace tw {

CaptionLabel::CaptionLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setWordWrap(true);
  setAutoFillBackground(false);
  // A caption is text, never markup: "<b>" shows as typed.
  setTextFormat(Qt::PlainText);
  setMargin(0);
  setIndent(0);
  Place();
}

void CaptionLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(QString::fromUtf8(caption_.data(), static_cast<qsizetype>(caption_.size())));
  FitHeight();
}

void CaptionLabel::SetCaptionFont(const QFont& font) {
  setFont(font);
  FitHeight();
}

void CaptionLabel::Move(float left, float top) {
  rect_.Left = left;
  rect_.Top = top;
  Place();
}

void CaptionLabel::SetWidth(float width) {
  rect_.Width = width < 0 ? 0 : width;
  FitHeight();
}

void CaptionLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    FitHeight();
  }
}

void CaptionLabel::FitHeight() {
  // The height of the text wrapped at the label's pixel width, drawn the way
  // QLabel draws it. An empty caption still takes one line, as a label does.
  const QFontMetrics metrics(font());
  const int pixelWidth = Pixels().width();
  int pixelHeight = metrics.height();
  if (!text().isEmpty()) {
    const QRect bounds = metrics.boundingRect(QRect(0, 0, pixelWidth > 0 ? pixelWidth : 1, 1 << 24),
                                              Qt::AlignHCenter | Qt::TextWordWrap, text());
    pixelHeight = bounds.height();
  }
  rect_.Height = PixelsToTwips(pixelHeight);
  Place();
}

void CaptionLabel::Place() { PlaceInPixels(*this); }

}  // namespace tw
