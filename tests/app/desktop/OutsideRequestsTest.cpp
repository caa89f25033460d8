// Requests from outside the window (media controls, a second launch's
// hand-over, drops) that arrive while a command of the window waits in a
// message box: the box's nested event loop is stood for by an event loop run
// inside the recorder's answer, as the real box runs one.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/desktop/LaunchAdaptor.h"
#include "app/desktop/SingleInstance.h"
#include "app/window/ActionGate.h"
#include "platform/dialogs/ModalScope.h"
#include "playlist/PlaylistFile.h"
#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

constexpr const char* kAbsoluteOnly = "Temporaneamente sono salvati solo i percorsi assoluti.";
// Long enough for every posted event of a box's loop to be delivered.
constexpr int kBoxLoopMs = 20;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Missing(const std::string& path) { return "Impossibile trovare il file " + path + "."; }

class Requests : public DesktopTest {
 public:
  // A drag that enters the window and is dropped on it, as the window system
  // sends it.
  void Drop(const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) {
      urls << QUrl::fromLocalFile(QString::fromStdString(path));
    }
    data.setUrls(urls);
    const QPoint at(window->width() - 40, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    ASSERT_TRUE(drop.isAccepted());
  }

  // Runs act while the first box whose text is `text` is open, then lets
  // the box's own event loop run, as a user reading it would.
  void WhileBoxOpen(const std::string& text, const std::function<void()>& act) {
    boxes.OnShow = [this, text, act, done = false](const MsgBoxRequest& request) mutable {
      if (done || request.Text != text) {
        return;
      }
      done = true;
      act();
      QTest::qWait(kBoxLoopMs);
      duringBox = {Rows(), PlayingName(), window->isVisible()};
    };
  }

  struct Seen {
    std::vector<std::string> rows;
    std::string playing;
    bool visible = false;
  };
  Seen duringBox;
};

// Save, a name chosen; while the box about absolute paths is open a song is
// asked for from outside. The list is written where the user chose, as it was
// when the dialog closed; the song is untouched and its request runs after.
TEST_F(Requests, SaveWritesWhereTheUserChoseWhateverArrivesDuringItsBox) {
  struct Case {
    const char* what;
    std::function<void(Requests&, const std::string&)> request;
    std::vector<std::string> rowsAfter;
  };
  const Case cases[] = {
      {"media-control open",
       [](Requests& t, const std::string& v) { t.control->OpenNames({v}); },
       {"victim.mid"}},
      {"second launch",
       [](Requests& t, const std::string& v) {
         // The adaptor lives with its object, as on the bus.
         auto* launch = new LaunchAdaptor(new QObject(t.control), *t.control);
         launch->Open({QByteArray::fromStdString(v)});
       },
       {"victim.mid"}},
      {"drop", [](Requests& t, const std::string& v) { t.Drop({v}); }, {"first.mid", "victim.mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->OpenFiles(kTrue, RealSong("first.mid"));
    ASSERT_EQ(PlayingName(), "first.mid");
    const std::string victim = RealFile("victim.mid", "MThd victim's own bytes");
    fake.AddSong(victim, 60 * kTicksPerSecondAt120);
    const std::string chosen = folder.path().toStdString() + "/chosen.m3u";
    const std::string first = folder.path().toStdString() + "/first.mid";
    dialogs.Answer(chosen);
    boxes.Clear();
    WhileBoxOpen(kAbsoluteOnly, [&] { c.request(*this, victim); });

    Click(window->CmdSave);
    // While the command ran, nothing of the request had happened.
    EXPECT_EQ(duringBox.rows, std::vector<std::string>{"first.mid"});
    EXPECT_EQ(duringBox.playing, "first.mid");
    EXPECT_EQ(ReadAll(chosen), first + "\r\n");
    EXPECT_EQ(ReadAll(victim), "MThd victim's own bytes");

    QTest::qWait(kBoxLoopMs);
    EXPECT_EQ(Rows(), c.rowsAfter);
    EXPECT_EQ(ReadAll(victim), "MThd victim's own bytes");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kAbsoluteOnly});
    boxes.OnShow = nullptr;
    control->Stop();
  }
}

// The Play command goes on to the next entry after one that fails, past the
// box that says why. A request made during that box runs once the command is
// done, so that its effect is what the user sees in the end.
TEST_F(Requests, ATransportRequestDuringThePlayRetryBoxIsNotUndone) {
  MakeSongs({{"bad.mid", 0, false}, {"good.mid", 120, true}});
  WhileBoxOpen(LoadFailure("bad.mid"), [&] { control->Stop(); });
  window->SelectListRow(0);
  Click(window->CmdPlay);
  EXPECT_EQ(duringBox.playing, "");  // the Stop waited: the retry had not played yet
  QTest::qWait(kBoxLoopMs);
  EXPECT_EQ(State(), "Stopped");
  EXPECT_FALSE(fake.Playing());
  EXPECT_TRUE(window->CmbPort->isEnabled());
}

// Quit during the retry box closes the window only once the command is done,
// so the command never goes on in a window that has closed; what came after
// the Quit is dropped with the window.
TEST_F(Requests, QuitDuringABoxClosesTheWindowAfterTheCommand) {
  MakeSongs({{"bad.mid", 0, false}, {"good.mid", 120, true}, {"third.mid", 120, true}});
  WhileBoxOpen(LoadFailure("bad.mid"), [&] {
    control->Quit();
    control->Next();  // after Quit: never runs
  });
  window->SelectListRow(0);
  Click(window->CmdPlay);
  EXPECT_TRUE(duringBox.visible);
  EXPECT_EQ(PlayingName(), "good.mid");
  QTest::qWait(kBoxLoopMs);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(PlayingName(), "good.mid");
  EXPECT_EQ(MdlCodice::CurrentIndex, 2);
}

// Names handed over are checked before the list is touched: what cannot be
// read is said once, in the words reading it gives, and left out; with nothing
// left the list and the song stay. A missing list is not created.
TEST_F(Requests, OpenedNamesThatCannotBeReadLeaveTheListAsItWas) {
  const std::string dir = folder.path().toStdString();
  const std::string a = RealSong("a.mid");
  const std::string b = RealSong("b.mid");
  const std::string c = RealSong("c.mid");
  const std::string d = RealSong("d.mid");
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<std::string> rows;
    const char* playing;
  };
  const Case cases[] = {
      {"a missing song",
       {dir + "/nonexistent.mid"},
       {Missing(dir + "/nonexistent.mid")},
       {"a.mid", "b.mid", "c.mid"},
       "a.mid"},
      {"a missing list",
       {dir + "/created.m3u"},
       {Missing(dir + "/created.m3u")},
       {"a.mid", "b.mid", "c.mid"},
       "a.mid"},
      {"a folder",
       {dir},
       {"Il percorso " + dir + " non indica un file."},
       {"a.mid", "b.mid", "c.mid"},
       "a.mid"},
      {"one of three missing",
       {d, dir + "/gone.mid", b},
       {Missing(dir + "/gone.mid")},
       {"d.mid", "b.mid"},
       "d.mid"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    window->OpenNames({a, b, c});
    ASSERT_EQ(PlayingName(), "a.mid");
    boxes.Clear();
    control->OpenNames(k.names);
    QTest::qWait(kBoxLoopMs);
    EXPECT_EQ(boxes.Texts(), k.texts);
    EXPECT_EQ(Rows(), k.rows);
    EXPECT_EQ(PlayingName(), k.playing);
    EXPECT_EQ(State(), "Playing");
  }
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/created.m3u")));
}

// A song started from the desktop disables the port box, as Open does; a
// request that starts nothing leaves it as it was.
TEST_F(Requests, APortCannotBeChosenWhileADesktopSongPlays) {
  const std::string a = RealSong("a.mid");
  const std::string b = RealSong("b.mid");
  const std::string missing = folder.path().toStdString() + "/missing.mid";
  struct Case {
    const char* what;
    std::function<void()> request;
    bool enabled;
  };
  const Case cases[] = {
      {"media-control open", [&] { control->OpenNames({a}); }, false},
      {"hand-over of two",
       [&] {
         control->OpenNames({a, b});
       },
       false},
      {"drop on an empty list",
       [&] {
         Drop({a, b});
       },
       false},
      {"open of a missing song", [&] { control->OpenNames({missing}); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->Stop();
    MdlCodice::ClearEntries(*window);
    ASSERT_TRUE(window->CmbPort->isEnabled());
    c.request();
    QTest::qWait(kBoxLoopMs);
    EXPECT_EQ(window->CmbPort->isEnabled(), c.enabled);
  }
}

// A name past a full list overflows, and so would every name after it: the
// first overflow is said once and the rest are left, whether the list filled
// from single names or inside a play list among them.
TEST_F(Requests, NamesPastAFullListAreRefusedWithOneBox) {
  const std::string list = RealFile("twenty.m3u", [] {
    std::string lines;
    for (int i = 0; i < 20; ++i) {
      lines += "/songs/list" + std::to_string(i) + ".mid\r\n";
    }
    return lines;
  }());
  struct Case {
    const char* what;
    int songsBefore;
    bool withList;
    int songsAfter;
  };
  const Case cases[] = {
      {"songs only", 32767 + 40, false, 0},
      {"a list that overflows, then songs", 32760, true, 5},
      {"a list that fills the list, then songs", 32747, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(c.songsBefore) + 1 + static_cast<std::size_t>(c.songsAfter));
    for (int i = 0; i < c.songsBefore; ++i) {
      names.push_back("/songs/" + std::to_string(i) + ".mid");
    }
    if (c.withList) {
      names.push_back(list);
    }
    for (int i = 0; i < c.songsAfter; ++i) {
      names.push_back("/songs/after" + std::to_string(i) + ".mid");
    }
    fake.AddSong("/songs/0.mid", 60 * kTicksPerSecondAt120);
    boxes.Clear();
    window->OpenNames(names);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Overflow."});
    EXPECT_EQ(MdlCodice::EntryCount, 32767);
    EXPECT_EQ(window->LstFiles->count(), 32767);
    EXPECT_EQ(PlayingName(), "0.mid");
  }
}

// The gate itself: what comes while no box is open runs at once; what comes
// during a box waits for the event loop and runs in the order it came, also
// behind what waited before it; a request's own steps run at once.
TEST(OutsideRequestsGate, KeepsTheOrderRequestsCameIn) {
  QObject owner;
  auto* gate = new ActionGate(&owner);
  std::vector<std::string> log;
  const auto note = [&log](const char* what) { return [&log, what] { log.emplace_back(what); }; };
  const auto request = [gate](std::function<void()> action) {
    gate->Enter(ActionGate::Entry::OutsideRequest, std::move(action));
  };

  request(note("now"));
  EXPECT_EQ(log, std::vector<std::string>{"now"});
  {
    const ModalScope box;
    request(note("A"));
    request([&] {
      log.emplace_back("B");
      request(note("B's own step"));
      const ModalScope inner;
      request(note("D"));
    });
    EXPECT_EQ(log, std::vector<std::string>{"now"});
  }
  // The box has closed, but its command has not returned to the event loop.
  EXPECT_EQ(log, std::vector<std::string>{"now"});
  request(note("C"));
  EXPECT_EQ(log, std::vector<std::string>{"now"});
  QTest::qWait(kBoxLoopMs);
  EXPECT_EQ(log, (std::vector<std::string>{"now", "A", "B", "B's own step", "C", "D"}));

  const ModalScope box;
  request(note("after close"));
  gate->Close();
  request(note("after close"));
  QTest::qWait(kBoxLoopMs);
  EXPECT_EQ(gate->WaitingCount(), 0U);
  EXPECT_EQ(log.back(), "D");
}

}  // namespace
}  // namespace tw::test
