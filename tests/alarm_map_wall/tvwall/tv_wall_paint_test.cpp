#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "alarm_map_wall/tvwall/tv_wall_paint.h"
#include "common/label_contrast.h"
#include "core/stores/dev_info_store.h"
#include "tv_wall_test_env.h"

namespace {

class TVWallPaintTest : public TVWallTest {
 protected:
  QImage Paint() {
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(230, 229, 227));
    QPainter painter(&image);
    PaintTVWall(painter, Board(), 800, 600);
    return image;
  }
  static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
};

TEST_F(TVWallPaintTest, EachStateHasItsFillAndTheSelectionARedFrame) {
  DevInfo& decoderA = AddDecoder("Decoder A");
  DevInfo& decoderB = AddDecoder("Decoder B");
  DevInfo& decoderC = AddDecoder("Decoder C");
  DevInfo& camera = AddCamera("Gate");
  plans_ = {Plan("Decoder C", {{"0", "10", "Gate"}})};
  Draw(0, 0, 1, 1);  // free
  Draw(3, 0, 4, 1);  // bound
  Draw(0, 3, 1, 4);  // playing
  Draw(3, 3, 4, 4);  // patrol, selected last
  Board().BindDecoder(Mid(3, 0), &decoderA);
  Board().BindDecoder(Mid(0, 3), &decoderB);
  Board().DecodeStreaming(Mid(0, 3), &camera);
  Board().BindDecoder(Mid(3, 3), &decoderC);
  ASSERT_EQ(Board().OnPatrol(), 0);
  const int states[] = {MONITOR_FREE, MONITOR_BOUND, MONITOR_PLAYING, MONITOR_PATROL};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Board().Monitors()[i].Status, states[i]) << i;

  const QImage image = Paint();
  EXPECT_EQ(At(image, 190, 140), QColor(Qt::white));   // free, in the corner away from any text
  EXPECT_EQ(At(image, 490, 140), QColor(Qt::black));   // bound
  EXPECT_EQ(At(image, 190, 365), QColor(Qt::yellow));  // playing
  EXPECT_EQ(At(image, 490, 365), QColor(Qt::yellow));  // patrol
  EXPECT_EQ(At(image, 198, 100), QColor(Qt::black));   // the free one's outline, a pixel inside its cells
  EXPECT_EQ(At(image, 199, 100), QColor(230, 229, 227));
  EXPECT_EQ(At(image, 300, 300), QColor(Qt::red));       // the selection's frame on the cell edge
  EXPECT_EQ(At(image, 250, 75), QColor(Qt::black));      // a grid line between two free cells
  EXPECT_EQ(At(image, 250, 37), QColor(230, 229, 227));  // a free cell shows the page
  // The captions start at the top left, in red: pure red on black, a deep red
  // on yellow, each readable on its fill.
  auto drawnIn = [&](QRect area, QColor colour) {
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y)
        if (At(image, x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(drawnIn(QRect(304, 229, 96, 16), MonitorTextColour(MONITOR_PATROL)));
  EXPECT_TRUE(drawnIn(QRect(304, 4, 96, 16), QColor(Qt::red)));  // bound: on black
  for (int status : states)
    EXPECT_GE(ContrastRatio(MonitorTextColour(status), MonitorFill(status)), kReadableContrast) << status;
}

TEST_F(TVWallPaintTest, CaptionsNameTheDecoderAndWhatItShows) {
  DevInfo& decoder = AddDecoder("Decoder A");
  DevInfo& camera = AddCamera("Gate");
  plans_ = {Plan("Decoder A", {{"0", "10", "Gate"}})};
  Draw(0, 0, 1, 1);
  const MonitorInfo& m = Board().Monitors()[0];
  EXPECT_EQ(MonitorCaption(Board(), m), "");
  Board().BindDecoder(Mid(0, 0), &decoder);
  EXPECT_EQ(MonitorCaption(Board(), m), "Decoder:Decoder A");
  Board().DecodeStreaming(Mid(0, 0), &camera);
  EXPECT_EQ(MonitorCaption(Board(), m), "Decoder:Decoder A\nEncoder:Gate");
  Board().OnPatrol();
  EXPECT_EQ(MonitorCaption(Board(), m), "Decoder:Decoder A\nEncoder:Patrol...");
  g_lstDevInfo.clear();
  EXPECT_EQ(MonitorCaption(Board(), m), "Decoder:\nEncoder:Patrol...");
}

TEST_F(TVWallPaintTest, AMonitorOfCellsTheGridDoesNotHaveIsNotDrawn) {
  Draw(6, 6, 7, 7);
  Board().SetTVWallX(4);  // as a file of another grid could hold it: the monitor stays, undrawn
  Board().SetCanvasSize(800, 600);
  ASSERT_EQ(Board().Monitors().size(), 1u);
  const QImage image = Paint();
  EXPECT_EQ(At(image, 650, 500), QColor(230, 229, 227));
}

}  // namespace
