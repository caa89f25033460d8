/*
 * Checks how the player window takes dropped URLs: which rows the list gains, whether a song
 * starts, and which message texts are shown, with the fixture's helpers making the files and
 * sending the drop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

class Drops : public DesktopTest {};

TEST_F(Drops, FilesDroppedOnAnEmptyListAreAddedAndTheFirstPlays) {
  const std::string a = RealSong("a.mid");
  const std::string b = RealSong("b.mid");
  ASSERT_TRUE(Drop({Local(a), Local(b)}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.mid", "b.mid"}));
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), "a.mid");
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_TRUE(dialogs.Shown().empty());
}

// As Add: appended after the entries there, a play list adds its entries,
// and what plays goes on.
TEST_F(Drops, FilesDroppedOnAListAreAppendedAndNothingNewStarts) {
  const std::string a = RealSong("a.mid");
  const std::string c = RealSong("c.mid");
  const std::string d = RealSong("d.mid");
  // The play list holds the full paths of c and d on CRLF lines; dropped before b, its entries
  // take its place in the drop, between a and b.
  const std::string list = RealFile("two.m3u", c + "\r\n" + d + "\r\n");
  ASSERT_TRUE(Drop({Local(a)}));
  ASSERT_EQ(PlayingName(), "a.mid");
  const std::string b = RealSong("b.mid");
  ASSERT_TRUE(Drop({Local(list), Local(b)}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.mid", "c.mid", "d.mid", "b.mid"}));
  EXPECT_EQ(PlayingName(), "a.mid");
  // Index 1 is the first row, a.mid, so appending rows after the playing entry leaves its index
  // where it was.
  EXPECT_EQ(MdlCodice::CurrentIndex, 1);
  EXPECT_TRUE(boxes.Shown().empty());
}

// What cannot be read is refused with the message reading it gives; the
// rest of the drop is added.
TEST_F(Drops, WhatCannotBeReadIsRefusedWithItsReason) {
  const std::string a = RealSong("a.mid");
  // Never created, so reading it fails with the not-found message.
  const std::string missing = folder.path().toStdString() + "/gone.mid";
  const std::string sub = folder.path().toStdString() + "/sub";
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(sub)));
  // Messages come in drop order; the web URL is not a local file and gets the same not-a-file text
  // as the folder, while a.mid after them is still added.
  ASSERT_TRUE(
      Drop({Local(missing), Local(sub), QUrl(QStringLiteral("https://example.org/x.mid")), Local(a)}));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               "Impossibile trovare il file " + missing + ".",
                               "Il percorso " + sub + " non indica un file.",
                               "Il percorso https://example.org/x.mid non indica un file.",
                           }));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.mid"}));
  EXPECT_EQ(PlayingName(), "a.mid");
}

TEST_F(Drops, ADragWithoutFilesIsNotTaken) {
  QMimeData data;
  data.setText(QStringLiteral("/music/a.mid"));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Cleared first so that isAccepted afterwards reflects only the window's answer to text-only
  // data with no URLs.
  enter.setAccepted(false);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace tw::test
