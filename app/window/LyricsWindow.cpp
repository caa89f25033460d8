/*
 * Shows a song's words in a window of their own: the current line, with the part already sung in
 * blue, and the next line in grey below it. SetWords stores the pieces with one time each and
 * breaks them into lines that fit the window's width. ShowAt finds the line and the sung count for
 * a time in seconds, and repaints only when that place changes. A resize breaks the lines again
 * and finds the same piece in them. Clear and ShowMessage drop the words and show a short message
 * where the next line would be.
 */
#include "app/window/LyricsWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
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

// Pieces from and up to to, joined as they were given; unlike LineText, the spaces at the end
// stay.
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

// The words of a line up to a piece, as they would show: the spaces a line
// ends with take no room.
std::string LineText(const std::vector<LyricSyllable>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    text += words[i].Text;
  }
  // When the text is empty or all spaces, find_last_not_of gives npos, npos + 1 wraps to 0, and
  // erase then empties the whole text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::vector<LyricLine> FitLyricLines(const std::vector<LyricSyllable>& words,
                                     const std::vector<double>& seconds,
                                     const std::function<int(const std::string&)>& measure, int width) {
  std::vector<LyricLine> given = LyricLines(words);
  // When the words form a single line, that line is rebuilt from the timing. A line starts at
  // piece 0 and at each piece whose time comes kLyricPauseSeconds or more after the previous
  // piece.
  if (given.size() == 1) {
    given.clear();
    for (std::size_t i = 0; i < words.size(); ++i) {
      // A piece with no time of its own (i past seconds) never starts a line.
      const bool pause = i > 0 && i < seconds.size() && seconds[i] - seconds[i - 1] >= kLyricPauseSeconds;
      if (i == 0 || pause) {
        given.push_back(LyricLine{i, 0, false});
      }
      ++given.back().Count;
    }
  }
  std::vector<LyricLine> fitted;
  for (const LyricLine& line : given) {
    LyricLine part{line.First, 0, line.NewParagraph};
    for (std::size_t i = line.First; i < line.First + line.Count; ++i) {
      // Part.Count > 0 keeps at least one piece on every part, so a piece wider than the room
      // stands alone rather than leaving an empty line. Only the first part of a given line keeps
      // its NewParagraph.
      if (part.Count > 0 && measure(LineText(words, part.First, i + 1)) > width) {
        fitted.push_back(part);
        part = LyricLine{i, 0, false};
      }
      ++part.Count;
    }
    fitted.push_back(part);
  }
  return fitted;
}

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
  // Pads missing times with 0.0 or drops extra ones, so that seconds_ can be indexed by any piece,
  // as resizeEvent does.
  seconds_.resize(words_.size(), 0.0);
  placeShown_ = false;
  if (words_.empty()) {
    lines_.clear();
    ShowMessage(QString::fromUtf8(kNoWords));
    return;
  }
  FitLines();
  Show(LyricPlace{});
}

void LyricsWindow::FitLines() {
  const QFontMetrics metrics(current_->font());
  // At least 1, so that a window narrower than its margins still gives a positive room; each piece
  // then gets a line of its own.
  const int room = std::max(1, width() - 2 * kMargin);
  lines_ = FitLyricLines(
      words_, seconds_,
      [&metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); },
      room);
}

void LyricsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (lines_.empty()) {
    return;
  }
  // The place is found again in the new lines: the piece being sung may now
  // stand on another one.
  const double position = placeShown_ && shown_.Line < lines_.size() && shown_.Sung > 0
                              ? seconds_[lines_[shown_.Line].First + shown_.Sung - 1]
                              : -1.0;
  FitLines();
  placeShown_ = false;
  Show(LyricPlaceAt(lines_, seconds_, position));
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
  // An unchanged place leaves the labels alone, so a caller can ask at every tick.
  if (placeShown_ && place == shown_) {
    return;
  }
  Show(place);
}

std::optional<double> LyricsWindow::NextPieceAfter(double position) const {
  // The first time strictly after position; nullopt when every piece's time has come or there are
  // no words.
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
  // Both parts are HTML-escaped before going into the rich-text label, so characters such as < in
  // the words show as text and are not read as markup.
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
  // Emitted after the base handling, for each close event the window receives.
  emit ClosedByUser();
}

}  // namespace tw
