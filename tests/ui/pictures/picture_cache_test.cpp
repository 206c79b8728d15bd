// The skin's pictures are decoded once and stretched once per size; a picture
// is known by its path (another skin folder, another picture), and a file
// that changes or goes is read again.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

#include "common/temp_folder.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "ui/pictures/gdi_manager.h"
#include "ui/pictures/picture_cache.h"
#include "ui/pictures/picture_resource.h"

namespace {

const QColor kRed(200, 40, 40);
const QColor kBlue(30, 60, 200);
const QColor kGreen(20, 160, 60);

class PictureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* skin : {"SkinA", "SkinB"}) std::filesystem::create_directories(folder_.File(skin));
  }
  // A one-colour picture of the given size, written where the skin keeps it.
  std::string Write(const std::string& name, QColor colour, QSize size = QSize(8, 4)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(QString::fromStdString(folder_.File(name)), "PNG"));
    return folder_.File(name);
  }
  // What CGdiManger draws of `path` stretched over a 40 x 20 target.
  static QColor Drawn(const std::string& path) {
    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
      QPainter painter(&target);
      CGdiManger().DrawImageFile(path, RECT{0, 0, 40, 20}, &painter);
    }
    return target.pixelColor(20, 10);
  }

  TempFolder folder_;
};

}  // namespace

TEST_F(PictureCacheTest, APictureIsDecodedOnceAndStretchedOncePerSize) {
  const std::string path = Write("SkinA/Maindlgbk.png", kBlue);
  const unsigned long long before = picturecache::Decodes();
  const QImage first = LoadPictureFile(path);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(LoadPictureFile(path).cacheKey(), first.cacheKey());

  // Window sizes a window goes through and back: each stretched copy is made once.
  const QSize sizes[] = {{1024, 768}, {1920, 1080}, {1280, 1024}, {1024, 768}, {1920, 1080}};
  std::vector<qint64> keys;
  for (const QSize& size : sizes) {
    const QImage stretched = picturecache::Stretched(path, size);
    ASSERT_EQ(stretched.size(), size);
    EXPECT_EQ(stretched.pixelColor(size.width() / 2, size.height() / 2), kBlue);
    keys.push_back(stretched.cacheKey());
  }
  EXPECT_EQ(keys[3], keys[0]);
  EXPECT_EQ(keys[4], keys[1]);
  EXPECT_NE(keys[1], keys[0]);
  EXPECT_EQ(picturecache::Decodes(), before + 1) << "read and decoded once for every size";
}

TEST_F(PictureCacheTest, EachSkinHasItsOwnPictureAndAChangedOrMissingFileIsReadAgain) {
  const std::string a = Write("SkinA/Pagebk.png", kBlue);
  const std::string b = Write("SkinB/Pagebk.png", kRed);
  EXPECT_EQ(Drawn(a), kBlue);
  EXPECT_EQ(Drawn(b), kRed);
  EXPECT_EQ(Drawn(a), kBlue);

  // Replaced the way a new skin is copied in: a new file under the same name,
  // of the same size in bytes.
  const std::string replacement = Write("SkinA/new.png", kGreen);
  ASSERT_EQ(std::filesystem::file_size(replacement), std::filesystem::file_size(a));
  std::filesystem::rename(replacement, a);
  EXPECT_EQ(Drawn(a), kGreen);
  EXPECT_EQ(LoadPictureFile(a).pixelColor(0, 0), kGreen);

  // Written again in place with another picture.
  Write("SkinA/Pagebk.png", kRed, QSize(16, 16));
  EXPECT_EQ(Drawn(a), kRed);

  // Gone: nothing is drawn (the window's own background stays); back: drawn again.
  std::filesystem::remove(a);
  EXPECT_EQ(Drawn(a), QColor(Qt::black));
  EXPECT_TRUE(LoadPictureFile(a).isNull());
  Write("SkinA/Pagebk.png", kBlue);
  EXPECT_EQ(Drawn(a), kBlue);
  EXPECT_EQ(Drawn(b), kRed) << "the other skin's picture is untouched";
}

TEST_F(PictureCacheTest, AFileThatIsNotAPictureDrawsNothing) {
  ASSERT_TRUE(fileapi::WriteWhole(folder_.File("SkinA/Broken.png"), "not a picture", 13));
  EXPECT_EQ(Drawn(folder_.File("SkinA/Broken.png")), QColor(Qt::black));
  EXPECT_TRUE(picturecache::Stretched(folder_.File("SkinA/Broken.png"), QSize(10, 10)).isNull());
  EXPECT_TRUE(picturecache::Stretched(Write("SkinA/Tiny.png", kBlue), QSize(0, 10)).isNull());
}
