// The window's gate on its own: which entry runs at once and which waits,
// and the one order in which what waited runs. Boxes and file dialogs are
// stood for by their modal scopes, as the message box and the file dialog
// seams open them.

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/window/ActionGate.h"
#include "platform/dialogs/ModalScope.h"

namespace tw::test {
namespace {

using Entry = ActionGate::Entry;
using Log = std::vector<std::string>;

// Long enough for every posted drain to run.
constexpr int kLoopMs = 20;

struct GateCase {
  const char* name;
  // Acts on the gate; `now` is what the log holds when the acting is over,
  // before the event loop has run.
  std::function<void(ActionGate&, Log&)> act;
  Log now;
  Log after;  // once the event loop has run
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

std::function<void()> Note(Log& log, const char* what) {
  return [&log, what] { log.emplace_back(what); };
}

class ActionGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(ActionGateTest, RunsOrKeepsEachEntryAndDrainsInOrder) {
  const GateCase& c = GetParam();
  QObject owner;
  auto* gate = new ActionGate(&owner);
  Log log;
  c.act(*gate, log);
  EXPECT_EQ(log, c.now);
  QTest::qWait(kLoopMs);
  EXPECT_EQ(log, c.after);
  EXPECT_EQ(gate->WaitingCount(), 0U);
  EXPECT_FALSE(gate->Busy());
}

INSTANTIATE_TEST_SUITE_P(Gate, ActionGateTest,
                         ::testing::Values(
                             // A song's end while the Open command's file dialog is open acts at
                             // once: the music goes on while the user chooses. A request waits for
                             // the command.
                             GateCase{"AFileDialogLetsTheMusicGoOnButHoldsRequests",
                                      [](ActionGate& g, Log& log) {
                                        g.Enter(Entry::Control, [&g, &log] {
                                          {
                                            const ModalScope dialog(ModalKind::FileDialog);
                                            g.Enter(Entry::OutsideRequest, Note(log, "request"));
                                            g.Enter(Entry::Notification, Note(log, "song's end"));
                                          }
                                          log.emplace_back("Open done");
                                        });
                                      },
                                      {"song's end", "Open done"},
                                      {"song's end", "Open done", "request"}},
                             // A box holds the engine's notifications as well as requests; they
                             // run once the command that showed it has returned, in the order
                             // they came.
                             GateCase{"ABoxHoldsNotificationsAndRequestsInTheirOrder",
                                      [](ActionGate& g, Log& log) {
                                        g.Enter(Entry::Control, [&g, &log] {
                                          {
                                            const ModalScope box;
                                            g.Enter(Entry::Notification, Note(log, "end 1"));
                                            g.Enter(Entry::OutsideRequest, Note(log, "request"));
                                            g.Enter(Entry::Notification, Note(log, "end 2"));
                                          }
                                          log.emplace_back("Play done");
                                        });
                                      },
                                      {"Play done"},
                                      {"Play done", "end 1", "request", "end 2"}},
                             // A notification read while a command runs, outside any dialog,
                             // waits for the command; the command's own steps and the user's
                             // input run at once.
                             GateCase{"ACommandsOwnStepsRunAtOnceANotificationWaits",
                                      [](ActionGate& g, Log& log) {
                                        g.Enter(Entry::Control, [&g, &log] {
                                          g.Enter(Entry::Notification, Note(log, "song's end"));
                                          g.Enter(Entry::OutsideRequest, Note(log, "own step"));
                                          g.Enter(Entry::Key, Note(log, "key"));
                                          log.emplace_back("command done");
                                        });
                                      },
                                      {"own step", "key", "command done"},
                                      {"own step", "key", "command done", "song's end"}},
                             // Until the load, everything but the load waits, the user's input
                             // too; the load runs at once, and what waited follows it in the
                             // order it came, with nothing made inside the load overtaking it.
                             GateCase{"TheLoadGoesFirstAndReleasesWhatWaitedInOrder",
                                      [](ActionGate& g, Log& log) {
                                        g.AwaitLoad();
                                        g.Enter(Entry::OutsideRequest, Note(log, "request"));
                                        g.Enter(Entry::Key, Note(log, "key"));
                                        g.Enter(Entry::Notification, Note(log, "notification"));
                                        g.Enter(Entry::PostLoad, [&g, &log] {
                                          log.emplace_back("load");
                                          g.Enter(Entry::OutsideRequest,
                                                  Note(log, "request inside the load"));
                                          g.LoadDone();
                                        });
                                      },
                                      {"load"},
                                      {"load", "request", "key", "notification", "request inside the load"}},
                             // A load asked for while a box is open waits for it, and still goes
                             // before everything that waited.
                             GateCase{"ALoadHeldByABoxStillGoesFirst",
                                      [](ActionGate& g, Log& log) {
                                        g.AwaitLoad();
                                        g.Enter(Entry::OutsideRequest, Note(log, "request"));
                                        const ModalScope box;
                                        g.Enter(Entry::PostLoad, [&g, &log] {
                                          log.emplace_back("load");
                                          g.LoadDone();
                                        });
                                      },
                                      {},
                                      {"load", "request"}},
                             // Once the window has closed, what waits is dropped and later
                             // entries are refused, but the user's own input.
                             GateCase{"AClosedWindowDropsWhatWaits",
                                      [](ActionGate& g, Log& log) {
                                        {
                                          const ModalScope box;
                                          g.Enter(Entry::OutsideRequest, Note(log, "request"));
                                          g.Enter(Entry::Notification, Note(log, "notification"));
                                          g.Close();
                                        }
                                        g.Enter(Entry::OutsideRequest, Note(log, "late request"));
                                        g.Enter(Entry::Notification, Note(log, "late notification"));
                                        g.Enter(Entry::Control, Note(log, "click"));
                                      },
                                      {"click"},
                                      {"click"}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tw::test
