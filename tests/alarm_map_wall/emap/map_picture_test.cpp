// Map pictures: a large one is shown at once from a reduced decode and whole
// once the worker has it; a huge one is decoded reduced; a missing, empty,
// broken or foreign file gives no picture and a log line, never a hang.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "alarm_map_wall/emap/map_picture.h"
#include "common/wait_for.h"
#include "map_test_env.h"
#include "platform/files/paths.h"

namespace {

class MapPictureTest : public MapTest {
 protected:
  // The program's (ANSI) form of a file of the test folder.
  std::string Ansi(const std::string& name) const { return paths::FromNativePath(File(name)); }

  // Collects what the worker hands over.
  void Listen(CMapPicture& picture) {
    picture.SetReadyCallback([this](std::shared_ptr<CMapPicture::Levels> levels) {
      std::lock_guard<std::mutex> lock(mutex_);
      ready_.push_back(std::move(levels));
    });
  }
  std::shared_ptr<CMapPicture::Levels> WaitReady(size_t count = 1) {
    EXPECT_TRUE(WaitFor(
        [&] {
          std::lock_guard<std::mutex> lock(mutex_);
          return ready_.size() >= count;
        },
        60000));
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_.size() >= count ? ready_[count - 1] : nullptr;
  }

  // A JPG whose header says it is `width` x `height` (its data is that of a
  // small picture): what a decoder sees first of a huge file.
  std::string JpgClaiming(const std::string& name, int width, int height) {
    MakeJpg(name, 320, 240);
    std::string bytes = ReadBytes(File(name));
    for (size_t i = 0; i + 9 < bytes.size(); ++i) {
      const auto marker = static_cast<unsigned char>(bytes[i + 1]);
      if (static_cast<unsigned char>(bytes[i]) != 0xFF || (marker != 0xC0 && marker != 0xC2)) continue;
      bytes[i + 5] = static_cast<char>(height >> 8);
      bytes[i + 6] = static_cast<char>(height & 0xFF);
      bytes[i + 7] = static_cast<char>(width >> 8);
      bytes[i + 8] = static_cast<char>(width & 0xFF);
      WriteBytes(File(name), bytes);
      return Ansi(name);
    }
    ADD_FAILURE() << "no frame header in " << name;
    return Ansi(name);
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<CMapPicture::Levels>> ready_;
};

TEST_F(MapPictureTest, FilesThatAreNoPictureGiveNoneAndSaySo) {
  LogCapture log(Folder());
  MakeJpg("whole.jpg", 320, 240);
  const std::string jpg = ReadBytes(File("whole.jpg"));
  WriteBytes(File("empty.jpg"), "");
  WriteBytes(File("text.jpg"), "This is a floor plan, honestly.\n");
  WriteBytes(File("cut.jpg"), jpg.substr(0, 16));
  WriteBytes(File("noise.jpg"), std::string(5000, '\xFF'));
  std::filesystem::create_directory(File("folder.jpg"));
  const struct {
    const char* name;
    const char* logged;
  } cases[] = {
      {"missing.jpg", "is missing"},   {"empty.jpg", "is empty"},         {"text.jpg", "is not a picture"},
      {"cut.jpg", "is not a picture"}, {"noise.jpg", "is not a picture"}, {"folder.jpg", "is not a picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMapPicture picture;
    EXPECT_FALSE(picture.Load(Ansi(c.name), QSize(800, 600)));
    EXPECT_TRUE(picture.IsNull());
    EXPECT_FALSE(picture.Load(Ansi(c.name), QSize(800, 600))) << "asked again: the same answer";
    EXPECT_EQ(log.Count(std::string(c.name) + " " + c.logged), 1) << "said once";
    QImage canvas(100, 100, QImage::Format_RGB32);
    QPainter painter(&canvas);
    picture.Draw(painter, QRect(0, 0, 100, 100), QRect(0, 0, 100, 100));  // draws nothing, and says nothing
  }
  // A picture of another format is a picture all the same.
  QImage png(64, 48, QImage::Format_RGB32);
  png.fill(Qt::red);
  ASSERT_TRUE(png.save(QString::fromStdString(File("plan.png")), "PNG"));
  CMapPicture picture;
  EXPECT_TRUE(picture.Load(Ansi("plan.png"), QSize(800, 600)));
  EXPECT_EQ(picture.NaturalSize(), QSize(64, 48));
  EXPECT_TRUE(picture.IsWhole());
}

TEST_F(MapPictureTest, HugePicturesAreDecodedReducedOrRefused) {
  const struct {
    QSize size;
    QSize decoded;
  } sizes[] = {
      {{8000, 6000}, {8000, 6000}}, {{8001, 6000}, {4001, 3000}}, {{20000, 20000}, {5000, 5000}},
      {{65500, 65500}, {}},         {{40000, 10}, {10000, 3}},    {{0, 10}, {}},
  };
  for (const auto& s : sizes) EXPECT_EQ(CMapPicture::DecodeSize(s.size), s.decoded) << s.size.width();

  LogCapture log(Folder());
  CMapPicture picture;
  Listen(picture);
  ASSERT_TRUE(picture.Load(JpgClaiming("huge.jpg", 20000, 20000), QSize(1600, 900)));
  EXPECT_EQ(picture.NaturalSize(), QSize(5000, 5000));
  EXPECT_EQ(log.Count("huge.jpg (20000x20000) is shown at 5000x5000"), 1);
  const auto whole = WaitReady();
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->images.front().size(), QSize(5000, 5000));
  EXPECT_TRUE(picture.Take(whole));
  EXPECT_TRUE(picture.IsWhole());

  CMapPicture refused;
  EXPECT_FALSE(refused.Load(JpgClaiming("giant.jpg", 65500, 65500), QSize(1600, 900)));
  EXPECT_EQ(log.Count("giant.jpg is too large (65500x65500)"), 1);
}

// A 2400 x 1800 plan for a 500 x 400 view: a quarter at once, the whole and
// its halves from the worker; drawing picks the level that fits.
TEST_F(MapPictureTest, ALargePictureShowsReducedAtOnceAndWholeLater) {
  MakeJpg("plan.jpg", 2400, 1800);
  const std::string plan = Ansi("plan.jpg");
  CMapPicture picture;
  Listen(picture);
  ASSERT_TRUE(picture.Load(plan, QSize(500, 400)));
  EXPECT_EQ(picture.NaturalSize(), QSize(2400, 1800));
  EXPECT_FALSE(picture.IsWhole());
  EXPECT_TRUE(picture.Load(plan, QSize(500, 400))) << "the same picture again is kept";
  const auto whole = WaitReady();
  ASSERT_NE(whole, nullptr);
  std::vector<QSize> levels;
  for (const QImage& level : whole->images) levels.push_back(level.size());
  EXPECT_EQ(levels, (std::vector<QSize>{{2400, 1800}, {1200, 900}, {600, 450}, {300, 225}, {150, 113}}));
  ASSERT_TRUE(picture.Take(whole));
  EXPECT_TRUE(picture.IsWhole());

  // Drawn stretched: the gradient runs from blue at the top to light at the bottom.
  QImage canvas(1200, 900, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  picture.Draw(painter, QRect(0, 0, 1200, 900), QRect(0, 0, 1200, 900));
  painter.end();
  EXPECT_LT(qRed(canvas.pixel(600, 2)), 0x50);
  EXPECT_GT(qBlue(canvas.pixel(600, 2)), 0x90);
  EXPECT_GT(qRed(canvas.pixel(600, 897)), 0xD0);
  // Only the clip is drawn, shifted with the target.
  QImage part(100, 100, QImage::Format_RGB32);
  part.fill(Qt::black);
  QPainter partPainter(&part);
  picture.Draw(partPainter, QRect(-1000, -800, 2400, 1800), QRect(0, 0, 50, 100));
  partPainter.end();
  EXPECT_NE(part.pixel(10, 50), QColor(Qt::black).rgb());
  EXPECT_EQ(part.pixel(80, 50), QColor(Qt::black).rgb());
}

// The largest picture held whole, a photograph-sized plan made by ffmpeg,
// is decoded whole (the decoders' default allocation limit is smaller).
TEST_F(MapPictureTest, APictureOfTheLargestSizeIsDecodedWhole) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=0x406080:s=8000x6000", "-frames:v", "1", "-y",
                          QString::fromStdString(File("plan.jpg"))});
  ASSERT_TRUE(ffmpeg.waitForFinished(120000));
  ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
  CMapPicture picture;
  Listen(picture);
  ASSERT_TRUE(picture.Load(Ansi("plan.jpg"), QSize(1600, 900)));
  EXPECT_EQ(picture.NaturalSize(), QSize(8000, 6000));
  const auto whole = WaitReady();
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->images.front().size(), QSize(8000, 6000));
  ASSERT_TRUE(picture.Take(whole));
  EXPECT_TRUE(picture.IsWhole());
}

// The worker's result for a picture no longer shown is not taken.
TEST_F(MapPictureTest, AWorkersResultForAPictureNoLongerShownIsDropped) {
  MakeJpg("first.jpg", 2400, 1800);
  MakeJpg("second.jpg", 300, 200);
  CMapPicture picture;
  Listen(picture);
  ASSERT_TRUE(picture.Load(Ansi("first.jpg"), QSize(500, 400)));
  const auto late = WaitReady();
  ASSERT_NE(late, nullptr);
  ASSERT_TRUE(picture.Load(Ansi("second.jpg"), QSize(500, 400)));
  EXPECT_FALSE(picture.Take(late));
  EXPECT_EQ(picture.NaturalSize(), QSize(300, 200));
  EXPECT_TRUE(picture.IsWhole());
  picture.Clear();
  EXPECT_TRUE(picture.IsNull());
}

}  // namespace
