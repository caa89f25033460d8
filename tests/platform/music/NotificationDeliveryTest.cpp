// Notifications signalled on the rendering thread reach the receiver as
// calls on the GUI thread, one call per notification.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <thread>

#include "MusicTestSupport.h"

namespace tw::test {
namespace {

class Receiver : public DirectXEvent {
 public:
  explicit Receiver(DirectMusicPerformance*& performance) : performance_(performance) {}
  void DXCallback(std::int32_t eventid) override {
    ids.push_back(eventid);
    onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    DMUS_NOTIFICATION_PMSG record;
    options.push_back(performance_->GetNotificationPMSG(record) ? record.NotificationOption : -1);
  }
  std::vector<std::int32_t> ids;
  std::vector<std::int32_t> options;
  bool onGuiThread = true;

 private:
  DirectMusicPerformance*& performance_;
};

TEST(NotificationDelivery, EachNotificationIsOneQueuedCallOnTheGuiThread) {
  OfflineRig rig;
  DirectMusicPerformance* performance = rig.performance.get();
  Receiver receiver(performance);
  const std::int32_t id = rig.root->CreateEvent(&receiver);
  rig.performance->SetNotificationHandle(id);
  auto segment = rig.Load({NoteOn(0, 0, 60), NoteOff(384, 0, 60)}, 768);
  rig.Play(segment);
  // Nothing is called from inside the platform's own calls.
  EXPECT_TRUE(receiver.ids.empty());

  // The song plays to its end on another thread, as on the audio thread.
  std::thread audio([&rig] { rig.RenderTo(1.0); });
  audio.join();
  EXPECT_TRUE(receiver.ids.empty()) << "called before the GUI thread's event loop ran";

  EXPECT_TRUE(QTest::qWaitFor([&receiver] { return receiver.ids.size() >= 3; }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(receiver.ids, (std::vector<std::int32_t>{id, id, id}));
  EXPECT_EQ(receiver.options,
            (std::vector<std::int32_t>{kSegmentStarted, kSegmentAlmostEnded, kSegmentEnded}));
  EXPECT_TRUE(receiver.onGuiThread);
}

TEST(NotificationDelivery, ANewChannelGetsANewIdAndAGonePerformanceSignalsNothing) {
  OfflineRig rig;
  DirectMusicPerformance* performance = rig.performance.get();
  Receiver receiver(performance);
  const std::int32_t first = rig.root->CreateEvent(&receiver);
  rig.performance->SetNotificationHandle(first);
  auto segment = rig.Load({NoteOn(0, 0, 60), NoteOff(384, 0, 60)}, 768 * 8);
  rig.Play(segment);
  EXPECT_TRUE(QTest::qWaitFor([&receiver] { return !receiver.ids.empty(); }, 5000));
  ASSERT_EQ(receiver.ids, std::vector<std::int32_t>{first});

  // As the engine does at every stop: a new performance on a new channel,
  // while the old one is released with its song still playing.
  auto next = rig.root->DirectMusicPerformanceCreate();
  next->Init(0);
  next->AddNotificationType(kNotifySegment);
  const std::int32_t second = rig.root->CreateEvent(&receiver);
  EXPECT_NE(second, first);
  next->SetNotificationHandle(second);
  rig.performance.reset();
  performance = next.get();
  rig.RenderTo(0.5);
  QTest::qWait(50);
  EXPECT_EQ(receiver.ids, std::vector<std::int32_t>{first});
  segment->SetStartPoint(0);
  next->PlaySegment(segment, 0, 0);
  EXPECT_TRUE(QTest::qWaitFor([&receiver] { return receiver.ids.size() >= 2; }, 5000));
  EXPECT_EQ(receiver.ids, (std::vector<std::int32_t>{first, second}));
  EXPECT_EQ(receiver.options, (std::vector<std::int32_t>{kSegmentStarted, kSegmentStarted}));
}

// The rendering thread hands a notification to the GUI thread once: the
// wake it sends is the event in which the receiver is called, with no second
// queued call after it. A burst of notifications is one wake and as many calls.
TEST(NotificationDelivery, TheWakeItselfCallsTheReceiver) {
  OfflineRig rig;
  DirectMusicPerformance* performance = rig.performance.get();
  Receiver receiver(performance);
  rig.performance->SetNotificationHandle(rig.root->CreateEvent(&receiver));
  QCoreApplication::processEvents();
  rig.Play(rig.Load({NoteOn(0, 0, 60), NoteOff(384, 0, 60)}, 768));
  std::thread audio([&rig] { rig.RenderTo(1.0); });
  audio.join();
  QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
  EXPECT_EQ(receiver.options,
            (std::vector<std::int32_t>{kSegmentStarted, kSegmentAlmostEnded, kSegmentEnded}));
}

// A window that closes with notifications on their way is not called: the
// call would reach a destroyed object.
class WindowLikeReceiver : public QObject, public DirectXEvent {
 public:
  explicit WindowLikeReceiver(int& calls) : calls_(calls) {}
  void DXCallback(std::int32_t) override { ++calls_; }

 private:
  int& calls_;
};

TEST(NotificationDelivery, AReceiverThatIsGoneIsNotCalled) {
  OfflineRig rig;
  int calls = 0;
  auto receiver = std::make_unique<WindowLikeReceiver>(calls);
  rig.performance->SetNotificationHandle(rig.root->CreateEvent(receiver.get()));
  rig.Play(rig.Load({NoteOn(0, 0, 60), NoteOff(384, 0, 60)}, 768));
  rig.RenderTo(1.0);
  receiver.reset();
  QTest::qWait(50);
  EXPECT_EQ(calls, 0);

  // A receiver that lives is called as before.
  auto next = std::make_unique<WindowLikeReceiver>(calls);
  rig.performance->SetNotificationHandle(rig.root->CreateEvent(next.get()));
  rig.Play(rig.Load({NoteOn(0, 0, 60), NoteOff(384, 0, 60)}, 768));
  EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls == 1; }, 5000));
}

}  // namespace
}  // namespace tw::test
