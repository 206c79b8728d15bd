// VemoRemoteConfig against the fake ONVIF camera's web interface: the page is
// shown inside the host's widget, hidden and ended; a device without a web
// interface, and one that never answers, get their messages and hold nothing up.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include "common/held_port.h"
#include "common/wait_for.h"
#include "common/web_page_element.h"
#include "fake_device_process.h"
#include "remoteconfig/device_web_window.h"
#include "remoteconfig/remote_config.h"

namespace {

constexpr int kPageMs = 60000;  // a page load under a loaded machine

QString MessageOf(int handle) {
  auto* window = dynamic_cast<remoteconfig::DeviceWebWindow*>(remoteconfig::InstanceWindow(handle));
  return window != nullptr ? window->Message() : QString();
}

class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.resize(800, 600);
    host_.move(40, 30);
    host_.show();
  }
  void TearDown() override { EXPECT_EQ(remoteconfig::InstanceCount(), 0); }

  // The host's rectangle on the screen, as the configuration page passes it.
  RECT ScreenRect() const {
    const QPoint origin = host_.mapToGlobal(QPoint(0, 0));
    return RECT{origin.x(), origin.y(), origin.x() + host_.width(), origin.y() + host_.height()};
  }

  QWidget host_;
};

TEST_F(RemoteConfigTest, ShowsTheCamerasWebPageInsideTheHostAndHidesAndEndsIt) {
  FakeOnvifCamera camera(0, {"--password", "pw", "--name", "Gate <b>cam</b>"});
  ASSERT_TRUE(camera.Ready());
  const int handle = CFG_VEMO_Init("127.0.0.1", camera.Port(), "admin", "pw", "en", &host_);
  ASSERT_GT(handle, 0);
  QWidget* window = remoteconfig::InstanceWindow(handle);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), &host_);  // embedded, not a window of its own
  EXPECT_FALSE(window->isVisible());

  EXPECT_EQ(CFG_VEMO_ShowModelessDlg(handle, ScreenRect()), 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->geometry(), QRect(0, 0, 800, 600));
  // The page asked for the login and got the device's; the camera's name is
  // shown as the text it is.
  EXPECT_TRUE(WaitFor([&] { return WebPageElementText(handle, "name") == "Gate <b>cam</b>"; }, kPageMs));
  EXPECT_NE(camera.Take("WEB /", 1), "");
  EXPECT_EQ(MessageOf(handle), "");

  EXPECT_EQ(CFG_VEMO_ShowModelessDlg(handle, RECT{}), 0);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(remoteconfig::InstanceWindow(handle), window);  // hidden, kept
  EXPECT_EQ(CFG_VEMO_UnInit(handle), 0);
  EXPECT_EQ(remoteconfig::InstanceWindow(handle), nullptr);
  EXPECT_TRUE(host_.findChildren<remoteconfig::DeviceWebWindow*>().isEmpty());
  EXPECT_EQ(CFG_VEMO_UnInit(handle), -1);
}

TEST_F(RemoteConfigTest, AWrongLoginShowsTheDevicesRefusalWithoutAskingAgain) {
  FakeOnvifCamera camera(0, {"--password", "pw"});
  ASSERT_TRUE(camera.Ready());
  const int handle = CFG_VEMO_Init("127.0.0.1", camera.Port(), "admin", "wrong", "en", &host_);
  CFG_VEMO_ShowModelessDlg(handle, ScreenRect());
  EXPECT_TRUE(WaitFor(
      [&] { return WebPageElementText(handle, "name").isEmpty() && camera.Command("count WEBAUTH refused") == "OK 2"; },
      kPageMs));
  EXPECT_EQ(camera.Command("count WEB /"), "OK 0");
  EXPECT_EQ(MessageOf(handle), "");  // the device's own answer is shown
  CFG_VEMO_UnInit(handle);
}

TEST_F(RemoteConfigTest, NoWebInterfaceAndNoAnswerGetTheirMessagesAndTheHostStaysUsable) {
  // A port where nothing listens (held, so that no other program is given it meanwhile).
  const HeldPort closed;
  ASSERT_GT(closed.Port(), 0);
  const int closedPort = closed.Port();
  // A camera that takes connections and never says a word.
  FakeOnvifCamera silent(0, {"--mode", "silent"});
  ASSERT_TRUE(silent.Ready());

  struct Case {
    int port;
    const char* language;
    QString expected;
  } cases[] = {
      {closedPort, "en", QStringLiteral("The device has no web interface at http://127.0.0.1:%1/").arg(closedPort)},
      {closedPort, "zh-cn", QStringLiteral("设备没有网页配置界面：http://127.0.0.1:%1/").arg(closedPort)},
      {silent.Port(), "en",
       QStringLiteral("The device's web interface does not answer: http://127.0.0.1:%1/").arg(silent.Port())},
  };
  for (const Case& c : cases) {
    const int handle = CFG_VEMO_Init("127.0.0.1", c.port, "admin", "secret", c.language, &host_);
    ASSERT_GT(handle, 0);
    CFG_VEMO_ShowModelessDlg(handle, ScreenRect());
    // Meanwhile the host's events run: a timer of the host fires at once.
    bool hostTicked = false;
    QTimer::singleShot(0, &host_, [&] { hostTicked = true; });
    EXPECT_TRUE(WaitFor([&] { return hostTicked; }, 5000));
    EXPECT_TRUE(
        WaitFor([&] { return MessageOf(handle).startsWith(c.expected); }, (remoteconfig::kAnswerSeconds + 60) * 1000))
        << c.port << " " << MessageOf(handle).toStdString();
    EXPECT_EQ(CFG_VEMO_UnInit(handle), 0);
  }
}

TEST_F(RemoteConfigTest, MissingArgumentsAndUnknownHandlesAreRefused) {
  EXPECT_EQ(CFG_VEMO_Init(nullptr, 80, "a", "b", "en", &host_), -1);
  EXPECT_EQ(CFG_VEMO_Init("", 80, "a", "b", "en", &host_), -1);
  EXPECT_EQ(CFG_VEMO_Init("127.0.0.1", 0, "a", "b", "en", &host_), -1);
  EXPECT_EQ(CFG_VEMO_Init("127.0.0.1", 65536, "a", "b", "en", &host_), -1);
  EXPECT_EQ(CFG_VEMO_Init("127.0.0.1", 80, "a", "b", "en", nullptr), -1);
  EXPECT_EQ(CFG_VEMO_ShowModelessDlg(-1, RECT{0, 0, 10, 10}), -1);
  EXPECT_EQ(CFG_VEMO_UnInit(-1), -1);
  EXPECT_EQ(remoteconfig::WebAddress("fe80::1", 8080).toString(), "http://[fe80::1]:8080/");
}

TEST_F(RemoteConfigTest, AnInstanceWhoseHostWentFirstEndsCleanly) {
  auto* host = new QWidget;
  const int handle = CFG_VEMO_Init("127.0.0.1", 9, "admin", "x", "en", host);
  ASSERT_GT(handle, 0);
  delete host;  // the window goes with it
  EXPECT_EQ(remoteconfig::InstanceWindow(handle), nullptr);
  EXPECT_EQ(CFG_VEMO_ShowModelessDlg(handle, RECT{0, 0, 10, 10}), 0);
  EXPECT_EQ(CFG_VEMO_UnInit(handle), 0);
}

}  // namespace
