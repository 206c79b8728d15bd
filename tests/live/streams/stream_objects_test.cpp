// The stream objects of device records: shared by the record and its copies,
// freed on the UI thread once the last copy went (never where the last copy
// is dropped, which may be a worker thread holding a lock), with their
// stream, pump and sinks gone; an object that outlives its pull control is
// freed without it.
#include "live/streams/stream_objects.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <mutex>
#include <thread>

#include "core/devices/dev_info.h"
#include "live/streams/rtsp_events.h"
#include "maker_test_support.h"
#include "rtsp_test_server.h"
#include "tessaly/tessaly_ctrl.h"

namespace {

void DeliverQueued() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class StreamObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    DeliverQueued();
    before_ = LiveStreamObjects();
  }
  void TearDown() override { DeliverQueued(); }
  long Made() const { return LiveStreamObjects() - before_; }

  long before_ = 0;
};

}  // namespace

TEST_F(StreamObjectsTest, TheLastCopyDroppedUnderALockOnAWorkerIsFreedLaterOnTheUiThread) {
  CStrevaCtrl ctrl;
  DevInfo listRecord;
  listRecord.pRtspEvent1 = MakeStreamObject(&ctrl);
  listRecord.pRtspEvent2 = MakeStreamObject(&ctrl);
  ASSERT_EQ(Made(), 2);
  DevInfo paneCopy = listRecord;
  listRecord = DevInfo{};  // erased from the list; a pane still shows it
  DeliverQueued();
  EXPECT_EQ(Made(), 2) << "the pane's copy keeps them";
  EXPECT_EQ(paneCopy.pRtspEvent1->GetStreamId(), 0);

  std::mutex listLock;  // as g_csAppData, held by the thread that drops the copy
  std::thread worker([&] {
    std::lock_guard<std::mutex> lock(listLock);
    paneCopy = DevInfo{};
  });
  worker.join();
  EXPECT_EQ(Made(), 2) << "nothing is freed on the worker, under its lock";
  DeliverQueued();
  EXPECT_EQ(Made(), 0);
}

TEST_F(StreamObjectsTest, AnObjectThatOutlivesItsPullControlIsFreedWithoutIt) {
  auto ctrl = std::make_unique<CStrevaCtrl>();
  DevInfo record;
  record.pRtspEvent1 = MakeStreamObject(ctrl.get());
  EXPECT_TRUE(record.pRtspEvent1->IsStrevaCtrlAlive());
  record.pRtspEvent1->SetStreamInfo(7, 1, 0, FALSE);  // a stream id the control no longer has
  ctrl.reset();
  EXPECT_FALSE(record.pRtspEvent1->IsStrevaCtrlAlive());
  record = DevInfo{};
  DeliverQueued();
  EXPECT_EQ(Made(), 0);
}

TEST_F(StreamObjectsTest, ARunningStreamGoesWithItsObject) {
  RtspTestServer server;
  ASSERT_TRUE(server.Start(PeersDir() + "/rtsp_server.py"));
  CStrevaCtrl ctrl;
  QWidget pane;
  pane.resize(320, 180);
  pane.show();
  {
    DevInfo record;
    record.pRtspEvent1 = MakeStreamObject(&ctrl);
    CRtspEvents* events = record.pRtspEvent1;
    events->SetMediaRenderMod(&pane, TRUE);
    const long id = ctrl.OpenStream(server.Url("/h264"), "", "", TRUE);
    ASSERT_GE(id, 1);
    events->SetStreamInfo(id, 1, 0, FALSE);
    ASSERT_TRUE(
        WaitFor([&] { return events->Player(1) != nullptr && events->Player(1)->HasPicture(); }, kFirstMediaMs));
    EXPECT_TRUE(events->IsPumpRunning());
  }
  DeliverQueued();
  EXPECT_EQ(Made(), 0);
  EXPECT_EQ(StreamThreadCount(), 0) << "its pull stream went with it";
  EXPECT_TRUE(pane.findChildren<CTessalyCtrl*>().isEmpty()) << "and its player";
}

TEST_F(StreamObjectsTest, TheExitFreesTheReleasedObjectsAtOnceWhileItsControlIsThere) {
  auto ctrl = std::make_unique<CStrevaCtrl>();
  {
    DevInfo record;
    record.pRtspEvent1 = MakeStreamObject(ctrl.get());
    record.pRtspEvent2 = MakeStreamObject(ctrl.get());
  }
  EXPECT_EQ(Made(), 2) << "waiting for the UI thread";
  FreeReleasedStreamObjects();
  EXPECT_EQ(Made(), 0);
  ctrl.reset();
  DeliverQueued();  // the queued freeing finds nothing left to do
  EXPECT_EQ(Made(), 0);
}
