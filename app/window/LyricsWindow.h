#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>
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

 private:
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
