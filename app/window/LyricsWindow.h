#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Lyric.h"

class QLabel;

namespace tw {

// Where the song stands in its words: the line being sung and how many of
// its pieces have been sung. Before the first piece it is the first line
// with none; after a line's last piece the line stays, all sung, until the
// next line's first piece.
struct LyricPlace {
  std::size_t Line = 0;
  std::size_t Sung = 0;
  bool operator==(const LyricPlace&) const = default;
};

// The place at a song position; seconds[i] is the time of piece i, sorted.
LyricPlace LyricPlaceAt(const std::vector<LyricLine>& lines, const std::vector<double>& seconds,
                        double position);

// How long a silence between two pieces counts as a pause in the words.
inline constexpr double kLyricPauseSeconds = 2.0;

// The lines to show, so that the piece being sung is always on screen. Many
// files give no breaks at all (one word to a lyric event) or lines of forty
// syllables, which wrapped in a window of a few lines hide the words being
// sung. So: words without a single break are first cut at each pause of
// kLyricPauseSeconds or more; then each line is cut, before the piece that
// would not fit, into lines no wider than `width` as `measure` gives a
// text's width (a piece wider than the width alone is a line of its own). A
// cut line is no paragraph. seconds[i] is the time of piece i.
std::vector<LyricLine> FitLyricLines(const std::vector<LyricSyllable>& words,
                                     const std::vector<double>& seconds,
                                     const std::function<int(const std::string&)>& measure, int width);

// The small window of the song's words: the line being sung, the part
// already sung marked in colour, and the next line below in grey. A normal
// top-level window the user moves and resizes. It only shows what it is
// given; LyricsView drives it. GUI thread only.
class LyricsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LyricsWindow(QWidget* parent = nullptr);

  // A new song: its pieces and their times in seconds (one each). With no
  // pieces the window says that the song has no words.
  void SetWords(std::vector<LyricSyllable> words, std::vector<double> seconds);
  // No song loaded.
  void Clear();
  // Shows the words at that song position; repaints only on a change.
  void ShowAt(double position);
  // When the first piece after that position is sung; none past the last.
  std::optional<double> NextPieceAfter(double position) const;

  // What the window shows, for those who cannot see it (and for tests): the
  // line's sung part, its part still to sing, the next line.
  QString SungText() const;
  QString RestText() const;
  QString NextText() const;
  // The quiet message shown instead of words ("no song", "no words"); empty
  // while words show.
  QString MessageText() const;

 signals:
  // The user closed the window with its own close button.
  void ClosedByUser();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The lines cut to the sung line's width, as it is now.
  void FitLines();
  void Show(const LyricPlace& place);
  void ShowMessage(const QString& text);

  std::vector<LyricSyllable> words_;
  std::vector<double> seconds_;
  std::vector<LyricLine> lines_;
  LyricPlace shown_;
  bool placeShown_ = false;
  QString sung_;
  QString rest_;
  QString next_;
  QString message_;
  QLabel* current_ = nullptr;
  QLabel* following_ = nullptr;
};

}  // namespace tw
