#pragma once

#include <QLabel>
#include <string>

#include "widgets/imgbtn/TwipsGeometry.h"

namespace tw {

// The image button's caption (Label1): centred text on a transparent
// background that wraps at the width it is given and takes the height of the
// wrapped text. Place and size are twips; the pixel geometry follows.
class CaptionLabel : public QLabel, public TwipsGeometry {
  Q_OBJECT

 public:
  explicit CaptionLabel(QWidget* parent = nullptr);

  const std::string& Caption() const noexcept { return caption_; }
  void SetCaption(const std::string& caption);
  void SetCaptionFont(const QFont& font);

  void Move(float left, float top);
  // The height follows the text wrapped at the new width.
  void SetWidth(float width);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FitHeight();
  void Place();

  std::string caption_;
};

}  // namespace tw
