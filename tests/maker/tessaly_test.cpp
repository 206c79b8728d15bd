// The stream player decoding a pulled stream into an offscreen widget.
#include <gtest/gtest.h>

#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "maker_test_support.h"
#include "rtsp_test_server.h"
#include "streva/media_blocks.h"
#include "streva/streva_ctrl.h"
#include "tessaly/tessaly_ctrl.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// A raw frame (yuv420p of `size`) decoded by ffmpeg into a PNG file, read.
QImage DecodeRawFrame(const std::string& raw, const QSize& size, const std::string& png) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-y", "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size",
                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-i", QString::fromStdString(raw),
                "-frames:v", "1", QString::fromStdString(png)});
  if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
  return QImage(QString::fromStdString(png));
}

// The mean difference of the two pictures' grey values, sampled on a grid.
int MeanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  long total = 0;
  int samples = 0;
  for (int y = 4; y < a.height(); y += 16) {
    for (int x = 4; x < a.width(); x += 16) {
      total += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
      ++samples;
    }
  }
  return static_cast<int>(total / samples);
}

bool NotAllBlack(const QImage& image) {
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) {
      if (qGray(image.pixel(x, y)) > 40) return true;
    }
  }
  return false;
}

class TessalyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 300);
    player_ = new CTessalyCtrl(&window_);
    player_->setGeometry(0, 0, 400, 300);
    player_->show();
    render_ = player_->CreateRender("TEST");
  }

  // Pulls /h264aac and feeds the player from the events until it has a picture.
  void Play() {
    ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py"));
    streva_ = std::make_unique<CStrevaCtrl>();
    events_.onMedia = [this](const MediaParamBlock& block) {
      EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kVideo, render_, reinterpret_cast<const BYTE*>(&block.video), 536),
                0);
      EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kAudio, render_, reinterpret_cast<const BYTE*>(&block.audio), 276),
                0);
    };
    events_.onFrame = [this](const RecordedFrame& frame) {
      player_->InputData(frame.video ? CTessalyCtrl::kVideo : CTessalyCtrl::kAudio, render_, frame.data.data(),
                         static_cast<long>(frame.data.size()), reinterpret_cast<const BYTE*>(&frame.header), 16);
    };
    streva_->Advise(&events_);
    ASSERT_GE(streva_->OpenStream(server_.Url("/h264aac"), "", "", TRUE), 1);
    ASSERT_TRUE(WaitFor([&] { return player_->HasPicture() && events_.VideoFrames() > 30; }, kFirstMediaMs));
    streva_.reset();
  }

  QWidget window_;
  CTessalyCtrl* player_ = nullptr;  // owned by window_
  long render_ = 0;
  RtspTestServer server_;
  EventRecorder events_;
  std::unique_ptr<CStrevaCtrl> streva_;
};

TEST_F(TessalyTest, DecodesIntoTheWidgetAndSnapshots) {
  ASSERT_EQ(render_, 1);
  EXPECT_EQ(player_->CreateRender("TEST"), -1);  // one render per player
  Play();
  const QImage picture = player_->LastPicture();
  EXPECT_EQ(picture.size(), QSize(640, 360));
  QImage shown = player_->grab().toImage();
  EXPECT_TRUE(NotAllBlack(shown));
  // Aspect kept: 400x300 shows 640x360 as 400x225 with black bands.
  EXPECT_EQ(qGray(shown.pixel(200, 10)), 0);
  player_->FillScreen(1);
  shown = player_->grab().toImage();
  EXPECT_TRUE(NotAllBlack(shown.copy(0, 0, 400, 30)));

  // Each picture format of the setting, read back by a decoder of its kind:
  // 0 raw data (ffmpeg's raw video reader, told the size the name carries),
  // 1 JPG, 2 BMP (Qt's image readers, told the kind).
  TempFolder folder;
  struct Case {
    long format;
    std::string path;     // asked for
    std::string written;  // the file the player says it wrote
  };
  const std::vector<Case> cases = {{0, folder.File("snap/a.yuv"), folder.File("snap/a_640x360.yuv")},
                                   {1, folder.File("b.jpg"), folder.File("b.jpg")},
                                   {2, folder.File("snap/c.bmp"), folder.File("snap/c.bmp")},
                                   {7, folder.File("d.bmp"), folder.File("d.bmp")}};
  for (const Case& c : cases) {
    std::string written;
    ASSERT_EQ(player_->Snapshot(render_, c.format, c.path, &written), 0) << c.format;
    EXPECT_EQ(written, c.written) << c.format;
    QImage saved;
    if (c.format == 0) {
      EXPECT_EQ(QFileInfo(QString::fromStdString(written)).size(), 640 * 360 * 3 / 2);
      saved = DecodeRawFrame(written, QSize(640, 360), folder.File("raw.png"));
    } else {
      saved = QImage(QString::fromStdString(written), c.format == 1 ? "JPG" : "BMP");
    }
    EXPECT_EQ(saved.size(), QSize(640, 360)) << c.format;
    EXPECT_TRUE(NotAllBlack(saved)) << c.format;
    EXPECT_LT(MeanDifference(saved, player_->LastPicture()), 12) << c.format;  // the picture shown, not another
  }
  // A folder: the file is named in it.
  ASSERT_EQ(player_->Snapshot(render_, 1, folder.Path()), 0);
  EXPECT_EQ(FilesIn(folder.Path(), ".jpg").size(), 2u);
  EXPECT_EQ(player_->Snapshot(render_ + 1, 1, folder.File("c.jpg")), -1);
}

TEST_F(TessalyTest, DrawsThePictureAtEachSizeAndModeThePlayerTakes) {
  window_.show();  // pictures are converted as they are decoded only for a shown player
  Play();
  struct Case {
    QSize size;
    bool fill;
    QRect black;    // a band outside the picture (empty: none)
    QRect picture;  // a part of the picture
  };
  const std::vector<Case> cases = {
      {{400, 300}, false, {0, 0, 400, 30}, {0, 100, 400, 100}},
      {{200, 300}, false, {0, 0, 200, 80}, {0, 110, 200, 80}},   // taller than the picture
      {{300, 100}, false, {0, 0, 60, 100}, {100, 0, 100, 100}},  // wider
      {{200, 300}, true, {}, {0, 0, 200, 80}},
  };
  for (const Case& c : cases) {
    player_->FillScreen(c.fill ? 1 : 0);
    player_->resize(c.size);
    const QImage shown = player_->grab().toImage();
    ASSERT_EQ(shown.size(), c.size);
    if (!c.black.isEmpty()) {
      EXPECT_FALSE(NotAllBlack(shown.copy(c.black))) << c.size.width() << "x" << c.size.height();
    }
    EXPECT_TRUE(NotAllBlack(shown.copy(c.picture))) << c.size.width() << "x" << c.size.height();
  }
  EXPECT_EQ(player_->LastPicture().size(), QSize(640, 360));
}

TEST_F(TessalyTest, APlayerHiddenWhileDecodingShowsThePictureWhenShown) {
  window_.show();
  player_->hide();
  Play();
  ASSERT_TRUE(player_->HasPicture());
  player_->show();
  EXPECT_TRUE(NotAllBlack(player_->grab().toImage().copy(0, 100, 400, 100)));
  EXPECT_EQ(player_->LastPicture().size(), QSize(640, 360));
}

TEST_F(TessalyTest, KeepLastFrameDecidesWhatClosingLeaves) {
  Play();
  player_->KeepLastFrame(1);
  EXPECT_EQ(player_->CloseDecoder(CTessalyCtrl::kVideo, render_), 0);
  EXPECT_TRUE(player_->HasPicture());
  player_->KeepLastFrame(0);
  EXPECT_EQ(player_->CloseDecoder(CTessalyCtrl::kVideo, render_), 0);
  EXPECT_FALSE(player_->HasPicture());
  EXPECT_FALSE(NotAllBlack(player_->grab().toImage()));
  // With no decoder, frames are refused; no snapshot without a picture.
  BYTE data[4] = {0, 0, 1, 0x65};
  EXPECT_EQ(player_->InputData(CTessalyCtrl::kVideo, render_, data, 4, nullptr, 0), -1);
  TempFolder folder;
  EXPECT_EQ(player_->Snapshot(render_, 0, folder.File("x.bmp")), -1);
}

TEST_F(TessalyTest, BadBlocksAndGarbageFramesAreRefusedOrSurvived) {
  MediaParamBlock block{};
  EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kVideo, render_, reinterpret_cast<BYTE*>(&block.video), 536), -1);
  block.video.dwValid = 1;
  block.video.dwCodec = 99;
  EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kVideo, render_, reinterpret_cast<BYTE*>(&block.video), 536), -1);
  block.video.dwCodec = kVideoCodecH264;
  EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kVideo, render_, reinterpret_cast<BYTE*>(&block.video), 100), -1);
  block.video.dwExtraSize = 100000;  // beyond the field: ignored
  EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kVideo, render_, reinterpret_cast<BYTE*>(&block.video), 536), 0);
  EXPECT_EQ(player_->SetupDecoder(7, render_, reinterpret_cast<BYTE*>(&block.video), 536), -1);
  EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kVideo, 5, reinterpret_cast<BYTE*>(&block.video), 536), -1);
  std::vector<BYTE> garbage(5000);
  const std::string noise = RandomBytes(50 * garbage.size(), 1);
  for (size_t round = 0; round < 50; ++round) {
    std::memcpy(garbage.data(), noise.data() + round * garbage.size(), garbage.size());
    garbage[0] = garbage[1] = garbage[2] = 0;
    garbage[3] = 1;
    player_->InputData(CTessalyCtrl::kVideo, render_, garbage.data(), static_cast<long>(garbage.size()), nullptr, 0);
  }
  EXPECT_EQ(player_->InputData(CTessalyCtrl::kVideo, render_, nullptr, 10, nullptr, 0), -1);
  block.audio.dwValid = 1;
  block.audio.wCodec = kAudioCodecPcma;
  block.audio.dwSampleRate = 8000;
  block.audio.byChannels = 1;
  EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kAudio, render_, reinterpret_cast<BYTE*>(&block.audio), 276), 0);
  // Sound on without a sound device: accepted, stays silent.
  EXPECT_EQ(player_->Sound(render_, 1), 0);
  EXPECT_EQ(player_->InputData(CTessalyCtrl::kAudio, render_, garbage.data(), 320, nullptr, 0), 0);
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(player_->Sound(render_, 0), 0);
  EXPECT_EQ(player_->DeleteRender(render_), 0);
  EXPECT_EQ(player_->DeleteRender(render_), -1);
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A player that cannot paint for a while (its UI thread busy) paints every
// picture decoded meanwhile, one paint each; one that falls further behind
// paints the newest few and keeps up.
TEST_F(TessalyTest, EveryPictureDecodedIsPaintedOnce) {
  window_.show();
  Play();
  std::vector<const RecordedFrame*> video;
  for (const RecordedFrame& frame : events_.frames) {
    if (frame.video) video.push_back(&frame);
  }
  ASSERT_GE(video.size(), 30u);
  PaintCounter counter;
  player_->installEventFilter(&counter);
  size_t next = 0;
  auto burst = [&](size_t frames) {
    WaitFor([] { return false; }, 200);  // everything before is painted
    counter.paints = 0;
    const unsigned long long decoded = player_->PicturesDecoded();
    for (size_t i = 0; i < frames; ++i, ++next) {
      const RecordedFrame& frame = *video[next % video.size()];
      player_->InputData(CTessalyCtrl::kVideo, render_, frame.data.data(), static_cast<long>(frame.data.size()),
                         reinterpret_cast<const BYTE*>(&frame.header), 16);
    }
    return static_cast<int>(player_->PicturesDecoded() - decoded);
  };
  const int few = burst(3);
  ASSERT_EQ(few, 3);
  EXPECT_TRUE(WaitFor([&] { return counter.paints >= few; }));
  WaitFor([] { return false; }, 200);
  EXPECT_EQ(counter.paints, few);

  ASSERT_EQ(burst(12), 12);
  EXPECT_TRUE(WaitFor([&] { return counter.paints >= 3; }));
  WaitFor([] { return false; }, 200);
  EXPECT_EQ(counter.paints, 3);
  player_->removeEventFilter(&counter);
}

// The stream's parameters are taken from its start (its first key frame is
// 320x180); when its pictures grow to 640x360 a second later (new parameter
// sets and a key frame), the player goes on decoding and shows them.
TEST_F(TessalyTest, AStreamWhosePictureSizeChangesAfterItsFirstKeyFrameStillPlays) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py"));
  streva_ = std::make_unique<CStrevaCtrl>();
  events_.onMedia = [this](const MediaParamBlock& block) {
    EXPECT_EQ(player_->SetupDecoder(CTessalyCtrl::kVideo, render_, reinterpret_cast<const BYTE*>(&block.video), 536),
              0);
  };
  events_.onFrame = [this](const RecordedFrame& frame) {
    if (frame.video) {
      player_->InputData(CTessalyCtrl::kVideo, render_, frame.data.data(), static_cast<long>(frame.data.size()),
                         reinterpret_cast<const BYTE*>(&frame.header), 16);
    }
  };
  streva_->Advise(&events_);
  ASSERT_GE(streva_->OpenStream(server_.Url("/resize"), "", "", TRUE), 1);
  ASSERT_TRUE(WaitFor([&] { return player_->HasPicture(); }, kFirstMediaMs));
  ASSERT_EQ(events_.media.size(), 1u);
  EXPECT_EQ(Field(events_.media[0].video.dwWidth), 320u);
  EXPECT_EQ(Field(events_.media[0].video.dwHeight), 180u);
  EXPECT_EQ(player_->LastPicture().size(), QSize(320, 180));
  ASSERT_TRUE(WaitFor([&] { return player_->LastPicture().size() == QSize(640, 360); }, 15000));
  const unsigned long long atChange = player_->PicturesDecoded();
  ASSERT_TRUE(WaitFor([&] { return player_->PicturesDecoded() >= atChange + 25; }, 15000))
      << "pictures go on after the change";
  EXPECT_EQ(player_->LastPicture().size(), QSize(640, 360));
  EXPECT_TRUE(NotAllBlack(player_->grab().toImage()));
  EXPECT_EQ(events_.media.size(), 1u) << "the change is the stream's own: no new parameters are announced";
  streva_.reset();
}

TEST_F(TessalyTest, SettingsAreKept) {
  EXPECT_EQ(player_->MouseMode(render_, 2), 0);
  EXPECT_EQ(player_->MouseMode(render_ + 1, 3), -1);
  EXPECT_EQ(player_->Talk(1, 1), 0);
  EXPECT_EQ(player_->Flip(1, 2), 0);
  EXPECT_EQ(player_->BufferTick(40), 0);
  EXPECT_EQ(player_->BufferCount(3), 0);
  EXPECT_EQ(player_->GetMouseMode(), 2);
  EXPECT_EQ(player_->GetTalk(), 1);
  EXPECT_EQ(player_->GetFlip(), 2);
  EXPECT_EQ(player_->GetBufferTick(), 40);
  EXPECT_EQ(player_->GetBufferCount(), 3);
  // The record mark shows on an empty player.
  EXPECT_FALSE(NotAllBlack(player_->grab().toImage()));
  player_->RecordMark(1, 1);
  QImage marked = player_->grab().toImage();
  EXPECT_GT(qRed(marked.pixel(11, 11)), 150);
  player_->RecordMark(1, 0);
  EXPECT_FALSE(NotAllBlack(player_->grab().toImage()));
}

}  // namespace

// A stream joined between two key frames (the pull control hands the frames
// as they come): the player shows nothing for the frames before the next key
// frame, whatever the codec, and the picture from that key frame on.
TEST(TessalyKeyFrames, NothingIsShownBeforeTheFirstKeyFrame) {
  for (const char* codec : {"libx264", "mpeg4"}) {
    SCOPED_TRACE(codec);
    TempFolder folder;
    const std::string file = folder.File("clip.mkv");
    const std::string command = std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 3 -c:v ") +
                                codec + " -g 25 -bf 0 -flags +global_header -pix_fmt yuv420p '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    AVFormatContext* input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, file.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    VideoParamBlock video{};
    ASSERT_TRUE(mediablocks::FillVideo(input->streams[0]->codecpar, AVRational{25, 1}, AVRational{1, 1000}, &video));
    QWidget window;
    auto* player = new CTessalyCtrl(&window);
    const long render = player->CreateRender("KEY");
    ASSERT_EQ(player->SetupDecoder(CTessalyCtrl::kVideo, render, reinterpret_cast<const BYTE*>(&video), 536), 0);
    AVPacket* packet = av_packet_alloc();
    int index = 0;
    int fedBeforeKey = 0;
    bool keyFed = false;
    while (av_read_frame(input, packet) == 0 && !keyFed) {
      const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
      if (index++ >= 5) {  // joined at the fifth frame of the first second
        if (key) {
          keyFed = true;
        } else {
          ++fedBeforeKey;
        }
        player->InputData(CTessalyCtrl::kVideo, render, packet->data, packet->size, nullptr, 0);
        if (!keyFed) {
          EXPECT_FALSE(player->HasPicture()) << "after frame " << index - 1;
        }
      }
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    EXPECT_GT(fedBeforeKey, 10);
    ASSERT_TRUE(keyFed);
    EXPECT_TRUE(player->HasPicture());
    EXPECT_TRUE(NotAllBlack(player->LastPicture()));
  }
}
