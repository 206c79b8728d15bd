// The "Storage" folder of the local settings receives what the live grid
// records by hand and the snapshots it takes, in the picture format the
// switch-stream page sets, each file named for what it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTest>
#include <filesystem>

#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "rtsp_test_server.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/main_window_fixture.h"

namespace {

class StorageFolderTest : public MainWindowTest {
 protected:
  void TearDown() override {
    g_lstLoginInfo.clear();
    g_nCapturePicFmt = 1;
    MainWindowTest::TearDown();
  }

  // The files below `folder` whose names end in `suffix`.
  static QStringList FilesBelow(const QString& folder, const QString& suffix) {
    QStringList found;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString file = it.next();
      if (file.endsWith(suffix)) found << file;
    }
    return found;
  }
};

TEST_F(StorageFolderTest, ManualRecordingAndSnapshotsOfTheLiveGridGoToTheStorageFolder) {
  RtspTestServer server;
  ASSERT_TRUE(server.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py"));
  DevInfo camera = Dev("gate", "Gate", 1, "Default", 1);
  CopyFixedText(camera.IPAddr, "127.0.0.1");
  camera.VideoPort = server.Port();
  camera.RtpOverRtsp = 1;
  g_lstDevInfo = {camera};
  const std::string storage = folder_.File("storage");
  CopyFixedText(g_szCurUser, "admin");
  LoginInfo login;
  CopyFixedText(login.UserName, "admin");
  CopyFixedText(login.SavePath, storage.c_str());
  g_lstLoginInfo = {login};

  CVistarelDlg& dlg = Open(1366, 768);
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  CVideoManagerDlg* grid = dlg.m_pVideoManagerDlg;
  grid->AddWatch(0, &g_lstDevInfo.front(), FALSE, FALSE, -1, 0, FALSE, TRUE);
  grid->SetSelectWnd(0);
  ASSERT_TRUE(WaitFor(
      [&] {
        const QImage shown = grid->Pane(0)->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 3).lightness() > 60;
      },
      60000))
      << "the camera does not play";

  const QString folder = QString::fromStdString(storage);
  // Each picture format: raw data, JPG, BMP; each file read back.
  struct Format {
    int setting;
    const char* suffix;
    const char* kind;  // for the image reader; none for the raw frame
  };
  for (const Format& format : {Format{0, ".yuv", nullptr}, Format{1, ".jpg", "JPG"}, Format{2, ".bmp", "BMP"}}) {
    g_nCapturePicFmt = format.setting;
    grid->OnSnapShot();
    const QStringList files = FilesBelow(folder, format.suffix);
    ASSERT_EQ(files.size(), 1) << format.suffix;
    if (format.kind != nullptr) {
      EXPECT_FALSE(QImage(files.front(), format.kind).isNull()) << files.front().toStdString();
    } else {
      // The raw frame's name carries its size, as "_<width>x<height>.yuv".
      const QString name = QFileInfo(files.front()).completeBaseName();
      const QStringList size = name.section('_', -1).split('x');
      ASSERT_EQ(size.size(), 2) << name.toStdString();
      EXPECT_EQ(QFileInfo(files.front()).size(), size[0].toLongLong() * size[1].toLongLong() * 3 / 2);
    }
  }

  grid->OnManualRecord();
  ASSERT_TRUE(grid->Pane(0)->IsManualRecording());
  QTest::qWait(2500);
  grid->OnManualRecord();
  const QStringList recordings = FilesBelow(folder, ".avi");
  ASSERT_EQ(recordings.size(), 1);
  EXPECT_TRUE(recordings.front().contains(folder + "/Gate/")) << recordings.front().toStdString();
  EXPECT_GT(QFileInfo(recordings.front()).size(), 5668);  // past the header: frames were written
  // Nothing went to the program folder's own "Video" and "Picture".
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder_.File("Video"))));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder_.File("Picture"))));
  grid->RemoveAllWatch();
}

}  // namespace
