#pragma once

#include <QWidget>

namespace tw {

// The player's one window. It has a fixed size and no maximise button.
class FrmPlayer : public QWidget {
  Q_OBJECT

public:
  explicit FrmPlayer(QWidget* parent = nullptr);
};

}  // namespace tw
