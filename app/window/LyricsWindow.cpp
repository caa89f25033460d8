#include "app/window/LyricsWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tw {

namespace {

// The sung part in a strong blue, the rest in the text colour, the next line
// in grey: three colours apart on any light background.
constexpr const char* kSungColour = "#1450c8";
constexpr const char* kNextColour = "#808080";
constexpr int kCurrentPointSize = 20;
constexpr int kNextPointSize = 15;
constexpr int kMargin = 16;
constexpr int kStartWidth = 520;
constexpr int kStartHeight = 150;

const char* kTitle = "Testo del brano";
const char* kNoWords = "Questo brano non ha testo.";
const char* kNoSong = "Nessun brano.";

QString Joined(const std::vector<LyricSyllable>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    text += words[i].Text;
  }
  return QString::fromUtf8(text);
}

QLabel* MakeLine(QWidget* parent, int pointSize, bool bold) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setBold(bold);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

LyricPlace LyricPlaceAt(const std::vector<LyricLine>& lines, const std::vector<double>& seconds,
                        double position) {
  // The pieces sung by now: those whose time has come.
  const auto sung =
      static_cast<std::size_t>(std::upper_bound(seconds.begin(), seconds.end(), position) - seconds.begin());
  if (sung == 0 || lines.empty()) {
    return LyricPlace{0, 0};
  }
  const std::size_t last = sung - 1;
  // The line that holds the last piece sung.
  const auto line = std::upper_bound(lines.begin(), lines.end(), last,
                                     [](std::size_t piece, const LyricLine& l) { return piece < l.First; }) -
                    1;
  return LyricPlace{static_cast<std::size_t>(line - lines.begin()), last - line->First + 1};
}

LyricsWindow::LyricsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromUtf8(kTitle));
  setAccessibleName(QString::fromUtf8(kTitle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  current_ = MakeLine(this, kCurrentPointSize, true);
  following_ = MakeLine(this, kNextPointSize, false);
  current_->setAccessibleName(QStringLiteral("Riga cantata"));
  current_->setToolTip(QStringLiteral("La riga che si canta: in blu la parte già cantata (Ctrl+T chiude)"));
  following_->setAccessibleName(QStringLiteral("Riga seguente"));
  following_->setToolTip(QStringLiteral("La riga seguente (Ctrl+T chiude)"));
  layout->addStretch(1);
  layout->addWidget(current_);
  layout->addWidget(following_);
  layout->addStretch(1);
  resize(kStartWidth, kStartHeight);
  Clear();
}

void LyricsWindow::SetWords(std::vector<LyricSyllable> words, std::vector<double> seconds) {
  words_ = std::move(words);
  seconds_ = std::move(seconds);
  seconds_.resize(words_.size(), 0.0);
  lines_ = LyricLines(words_);
  placeShown_ = false;
  if (words_.empty()) {
    ShowMessage(QString::fromUtf8(kNoWords));
    return;
  }
  Show(LyricPlace{});
}

void LyricsWindow::Clear() {
  words_.clear();
  seconds_.clear();
  lines_.clear();
  placeShown_ = false;
  ShowMessage(QString::fromUtf8(kNoSong));
}

void LyricsWindow::ShowAt(double position) {
  if (lines_.empty()) {
    return;
  }
  const LyricPlace place = LyricPlaceAt(lines_, seconds_, position);
  if (placeShown_ && place == shown_) {
    return;
  }
  Show(place);
}

std::optional<double> LyricsWindow::NextPieceAfter(double position) const {
  const auto next = std::upper_bound(seconds_.begin(), seconds_.end(), position);
  if (next == seconds_.end()) {
    return std::nullopt;
  }
  return *next;
}

void LyricsWindow::Show(const LyricPlace& place) {
  const LyricLine& line = lines_[place.Line];
  sung_ = Joined(words_, line.First, line.First + place.Sung);
  rest_ = Joined(words_, line.First + place.Sung, line.First + line.Count);
  next_.clear();
  message_.clear();
  if (place.Line + 1 < lines_.size()) {
    const LyricLine& after = lines_[place.Line + 1];
    next_ = Joined(words_, after.First, after.First + after.Count);
  }
  current_->setText(QStringLiteral("<span style=\"color:%1\">%2</span>%3")
                        .arg(QString::fromUtf8(kSungColour), sung_.toHtmlEscaped(), rest_.toHtmlEscaped()));
  current_->setAccessibleDescription(sung_.isEmpty() ? QString() : QStringLiteral("Cantato: ") + sung_);
  following_->setText(QStringLiteral("<span style=\"color:%1\">%2</span>")
                          .arg(QString::fromUtf8(kNextColour), next_.toHtmlEscaped()));
  shown_ = place;
  placeShown_ = true;
}

// Quietly: in the next line's grey, where the words would stand.
void LyricsWindow::ShowMessage(const QString& text) {
  sung_.clear();
  rest_.clear();
  next_.clear();
  message_ = text;
  current_->clear();
  current_->setAccessibleDescription(QString());
  following_->setText(QStringLiteral("<span style=\"color:%1\">%2</span>")
                          .arg(QString::fromUtf8(kNextColour), text.toHtmlEscaped()));
}

QString LyricsWindow::SungText() const { return sung_; }
QString LyricsWindow::RestText() const { return rest_; }
QString LyricsWindow::NextText() const { return next_; }
QString LyricsWindow::MessageText() const { return message_; }

void LyricsWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit ClosedByUser();
}

}  // namespace tw
