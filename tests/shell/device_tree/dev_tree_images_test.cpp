// The device trees' images: a picture per state, each telling its state apart.
#include "shell/device_tree/dev_tree_images.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "core/devices/dev_state_image.h"
#include "platform/files/paths.h"

namespace {

// Renders at 16x16 and converts to ARGB32 so qAlpha reads a real alpha channel from every image.
QImage Image(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(DevTreeImages, EveryStateHasAPictureOfItsOwn) {
  const std::vector<QIcon> images = MakeDevTreeImages();
  ASSERT_EQ(images.size(), static_cast<size_t>(kDevTreeImageCount));
  const int states[] = {
      kImgMultiChannel,           kImgGroup, kImgOffline, kImgOnline, kImgOnlineRecording, kImgOnlineWatched,
      kImgOnlineWatchedRecording, kImgAlarm};
  for (int a : states) {
    const QImage image = Image(images[static_cast<size_t>(a)]);
    ASSERT_EQ(image.size(), QSize(16, 16)) << a;
    // Counts clearly opaque pixels (alpha above 128); over 30 of the 256 must be drawn.
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) drawn += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(drawn, 30) << "image " << a << " is nearly empty";
    // Comparing only pairs with b > a checks each pair of states once.
    for (int b : states) {
      if (b > a) {
        EXPECT_NE(image, Image(images[static_cast<size_t>(b)])) << a << " and " << b << " look alike";
      }
    }
  }
}

TEST(DevTreeImages, MissingPicturesLeaveBlankImagesOfTheSameSize) {
  // A folder that does not exist leaves no picture files to load; the folder is reset straight
  // after so later tests are unaffected.
  paths::SetProgramFolder("/nonexistent/");
  const std::vector<QIcon> images = MakeDevTreeImages();
  paths::SetProgramFolder("");
  ASSERT_EQ(images.size(), static_cast<size_t>(kDevTreeImageCount));
  for (const QIcon& icon : images) {
    EXPECT_FALSE(icon.isNull());
    // The centre pixel must be fully transparent, so each icon is blank, not null.
    EXPECT_EQ(qAlpha(Image(icon).pixel(8, 8)), 0);
  }
}

}  // namespace
