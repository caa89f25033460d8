// What the desktop hands the player and what it is shown: names that are no
// UTF-8 through a drop, a second launch and OpenUri, kept as bytes and shown
// as text; Seek at the 64-bit limits; a track id of an earlier list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusObjectPath>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cstdint>
#include <limits>

#include "app/desktop/LaunchAdaptor.h"
#include "app/desktop/MprisAdaptors.h"
#include "app/desktop/SingleInstance.h"
#include "app/window/ShownName.h"
#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

TEST(ShownName, EachPartOfAPathIsUtf8OrWindows1252AndControlsShowAsTheirPictures) {
  struct Case {
    std::string bytes;
    QString shown;
  };
  const Case cases[] = {
      {"plain.mid", QStringLiteral("plain.mid")},
      {"caf\xc3\xa9.mid", QStringLiteral("caf\u00e9.mid")},      // UTF-8
      {"caf\xe9.mid", QStringLiteral("caf\u00e9.mid")},          // Latin-1
      {"\x93Hi\x94.mid", QStringLiteral("\u201cHi\u201d.mid")},  // Windows-1252
      // One name holds one encoding: a bad byte makes the valid pair two letters.
      {"\xe9t\xc3\xa9", QStringLiteral("\u00e9t\u00c3\u00a9")},
      // A folder named in UTF-8 holding a file named in Latin-1.
      {"/home/jos\xc3\xa9/caf\xe9.mid", QStringLiteral("/home/jos\u00e9/caf\u00e9.mid")},
      {"a\xc3", QStringLiteral("a\u00c3")},                              // cut sequence at the end
      {"\xc0\xaf", QStringLiteral("\u00c0\u00af")},                      // over-long "/"
      {"\xed\xa0\x80", QStringLiteral("\u00ed\u00a0\u20ac")},            // a surrogate
      {"\xf4\x90\x80\x80", QStringLiteral("\u00f4\u0090\u20ac\u20ac")},  // past U+10FFFF
      {"\xf0\x9f\x8e\xb5 x", QString::fromUtf8("\xf0\x9f\x8e\xb5 x")},   // four bytes
      {"\xff\xfe", QStringLiteral("\u00ff\u00fe")},
      {"new\nline\r\t\x7f.mid", QStringLiteral("new\u240aline\u240d\u2409\u2421.mid")},
      {"caf\xe9\n.mid", QStringLiteral("caf\u00e9\u240a.mid")},
      {"/", QStringLiteral("/")},
      {"", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ShownName(c.bytes), c.shown);
  }
}

class DesktopNames : public DesktopTest {
 public:
  void SetUp() override {
    DesktopTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    // The bus's adaptors, on objects of the window as the bus has them.
    mpris = new MprisPlayer(new QObject(window.get()), *control);
    launch = new LaunchAdaptor(new QObject(window.get()), *control);
  }

  std::string Latin1Song() { return RealSong("caf\xe9.mid"); }
  std::string Folder() const { return folder.path().toStdString(); }
  QString TrackId() const {
    return mpris->Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
  }

  MprisPlayer* mpris = nullptr;
  LaunchAdaptor* launch = nullptr;
};

// Each door from outside gives the name's bytes to the list; the desktop is
// told the address from those bytes and the name as text.
TEST_F(DesktopNames, ANameThatIsNoUtf8ComesInByEveryDoorAsItsBytes) {
  const std::string latin = Latin1Song();
  const std::string url = "file://" + Folder() + "/caf%E9.mid";
  const std::function<void()> doors[] = {
      [&] { ASSERT_TRUE(Drop({QUrl::fromEncoded(QByteArray::fromStdString(url))})); },
      [&] {
        launch->Open({QByteArray::fromStdString(latin)});
        QTest::qWait(20);
      },
      [&] {
        // The bus caller is answered first; the open runs from the event loop.
        mpris->OpenUri(QString::fromStdString(url));
        ASSERT_TRUE(QTest::qWaitFor([] { return MdlCodice::EntryCount == 1; }, 5000));
      },
  };
  const char* names[] = {"drop", "second launch", "OpenUri"};
  for (std::size_t i = 0; i < std::size(doors); ++i) {
    SCOPED_TRACE(names[i]);
    control->Stop();
    MdlCodice::ClearEntries(*window);
    doors[i]();
    ASSERT_EQ(MdlCodice::EntryCount, 1);
    EXPECT_EQ(MdlCodice::Entry(1).Path, latin);
    EXPECT_EQ(fake.PlayingFile(), latin);
    EXPECT_EQ(Rows(), std::vector<std::string>{"caf\xc3\xa9.mid"});
    EXPECT_EQ(control->CurrentTrack().Path, latin);
    const QVariantMap metadata = mpris->Metadata();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString().toStdString(), url);
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("caf\u00e9.mid"));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Texts().front();
  }
}

// An offset compared with what is left of the song: past its end, however
// far, the next entry; before its start, however far, the start.
TEST_F(DesktopNames, SeekAtThe64BitLimitsNeitherOverflowsNorMisses) {
  // A song started or sought to its start plays from the fake clock's next tick.
  constexpr std::int64_t kOneTickUs = 1'000'000 / kTicksPerSecondAt120 + 1;
  constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
  constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();
  struct Case {
    qlonglong offset;
    const char* plays;
    std::int64_t positionUs;  // where the song that plays is afterwards, to a tick
  };
  const Case cases[] = {
      {kMax, "b.mid", 0},        {kMax - 30'000'000, "b.mid", 0},
      {90'000'001, "b.mid", 0},  {90'000'000, "a.mid", 120'000'000},
      {kMin, "a.mid", 0},        {kMin + 1, "a.mid", 0},
      {-30'000'001, "a.mid", 0}, {-10'000'000, "a.mid", 20'000'000},
      {0, "a.mid", 30'000'000},
  };
  MakeList({"a.mid", "b.mid"});
  SetLoop(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    control->Stop();
    window->SelectListRow(0);
    control->Play();
    control->SetPositionUs(30'000'000);
    ASSERT_EQ(control->PositionUs(), 30'000'000);
    mpris->Seek(c.offset);
    EXPECT_EQ(PlayingName(), c.plays);
    EXPECT_NEAR(control->PositionUs(), c.positionUs, kOneTickUs);
  }
  // At the last entry with Loop off there is no next one: nothing changes.
  control->SetPositionUs(30'000'000);
  control->Next();
  ASSERT_EQ(PlayingName(), "b.mid");
  mpris->Seek(kMax);
  EXPECT_EQ(PlayingName(), "b.mid");
  EXPECT_EQ(State(), "Playing");
}

// A track id names one song of one list: once another list is loaded, or a
// row removed, an earlier id moves nothing, even where its number plays.
TEST_F(DesktopNames, ATrackIdOfAnEarlierListMovesNothing) {
  const std::string a = RealSong("a.mid");
  const std::string b = RealSong("b.mid");
  const std::string c = RealSong("c.mid");
  // An open from the desktop runs from the event loop, after the caller's answer.
  control->OpenNames({a, b});
  ASSERT_TRUE(QTest::qWaitFor([&] { return PlayingName() == "a.mid"; }, 5000));
  const QString first = TrackId();
  control->OpenNames({c, b});
  ASSERT_TRUE(QTest::qWaitFor([&] { return PlayingName() == "c.mid"; }, 5000));
  const QString second = TrackId();
  EXPECT_NE(second, first);
  mpris->SetPosition(QDBusObjectPath(first), 60'000'000);
  EXPECT_LT(control->PositionUs(), 1000);  // where the song started, not moved
  mpris->SetPosition(QDBusObjectPath(second), 60'000'000);
  EXPECT_EQ(control->PositionUs(), 60'000'000);

  // The same list again: the same numbers, other ids.
  control->SetPositionUs(10'000'000);
  control->OpenNames({c, b});
  ASSERT_TRUE(QTest::qWaitFor([&] { return control->PositionUs() < 1000; }, 5000));  // started again
  const QString third = TrackId();
  EXPECT_NE(third, second);
  mpris->SetPosition(QDBusObjectPath(second), 10'000'000);
  EXPECT_LT(control->PositionUs(), 1000);  // where the song started, not moved

  // Entry 2 plays; removing entry 1 renumbers it, and its earlier id moves nothing.
  control->Next();
  ASSERT_EQ(PlayingName(), "b.mid");
  const QString beforeRemoval = TrackId();
  window->SelectListRow(0);
  PressKey(Qt::Key_Delete);
  ASSERT_EQ(Rows(), std::vector<std::string>{"b.mid"});
  EXPECT_NE(TrackId(), beforeRemoval);
  mpris->SetPosition(QDBusObjectPath(beforeRemoval), 10'000'000);
  EXPECT_LT(control->PositionUs(), 1000);  // where the song started, not moved
}

}  // namespace
}  // namespace tw::test
