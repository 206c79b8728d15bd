// PTZ texts and talk audio over the device-messaging control with the fake
// device (tests/peers/fake_device.py) on the other end.
#include <gtest/gtest.h>

#include "fake_device_process.h"
#include "gimbro/gimbro.h"
#include "live/audio/audio_codec.h"
#include "live/live_messages.h"
#include "live/ptz/ptz_command_text.h"
#include "live/ptz/ptz_panel_logic.h"
#include "live/streams/gimbro_events.h"
#include "maker_test_support.h"
#include "ptz_panel_test_host.h"
#include "tests/live/message_window.h"

namespace {

// The main window's part: the pane hands the text to the control.
struct DeviceHost : RecordingPtzHost {
  // SetUp fills in ctrl and gimbroId only after the login succeeds. SendPtzXml dereferences ctrl,
  // so no panel may use this host before SetUp has finished.
  CGimbroCtrl* ctrl = nullptr;
  LONG gimbroId = 0;
  void SendPtzXml(const std::string& text) override {
    // The base call keeps the text in the recording host. The same text is then forwarded to the
    // live control under the id that AddDevice returned.
    RecordingPtzHost::SendPtzXml(text);
    ctrl->PtzCommand(gimbroId, text.c_str());
  }
};

class PtzTalkDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Ready());
    // The main window is set before Advise, so status messages posted during the login reach
    // mainWnd, which the wait below scans.
    events.SetMainWindow(mainWnd.GetSafeHwnd());
    ctrl.Advise(&events);
    id = ctrl.AddDevice("127.0.0.1", device.Port(), "admin", "secret");
    ASSERT_GT(id, 0);
    // Each poll scans every message received so far for a WM_DEVSTATUSRESPONSE whose lParam is
    // GIMBRO_STATUS_LOGIN_OK. Other status values are passed over, so a login that never succeeds
    // fails this assertion when the 15000 limit runs out.
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const ReceivedMessage& m : mainWnd.received) {
            if (m.msg == WM_DEVSTATUSRESPONSE && m.lParam == GIMBRO_STATUS_LOGIN_OK) return true;
          }
          return false;
        },
        15000));
    host.ctrl = &ctrl;
    host.gimbroId = id;
  }

  // Members are constructed in declaration order, so the fake device is running before the control
  // connects. Destruction runs in reverse, so host, ctrl, events and mainWnd all go before the
  // device.
  FakeDeviceProcess device;
  MessageWindow mainWnd;
  CGimbroEvents events;
  CGimbroCtrl ctrl;
  LONG id = 0;
  DeviceHost host;
};

}  // namespace

TEST_F(PtzTalkDeviceTest, PanelTextsReachTheDevice) {
  CPtzPanelLogic panel(host);
  // The expected text shows that direction 2 becomes "right", with 3 and 7 passed through
  // unchanged.
  panel.Press(2, 3, 7);
  panel.StopHeld();
  // Take returns the next line the device logged under the tag. The expected line is the tag plus
  // the hex of the text built by the same ptz helpers.
  EXPECT_EQ(device.Take("PTZ"), "PTZ " + Hex(ptz::MovementCommandText("right", 3, 7)));
  EXPECT_EQ(device.Take("PTZ"), "PTZ " + Hex(ptz::StopCommandText()));

  // The word Open3 comes from the loaded plugin, so it must load before Advance. The address 7 in
  // the expected text carries over from the Press above.
  ASSERT_TRUE(host.plugin.Load());
  panel.Advance(44);  // Open3
  EXPECT_EQ(device.Take("PTZ"),
            "PTZ " + Hex("<xml><cmd>tarnex</cmd><addr>7</addr><word>Open3</word><a>0</a><b>0</b></xml>"));
}

// The talk answer opens the decoder; the talk packets are taken.
TEST_F(PtzTalkDeviceTest, TalkAnswerAndPacketsFeedTheDecoder) {
  // The codec starts empty, so a packet that arrives before the talk answer records -100. The
  // expected {0, 0, 0} therefore shows that the answer came before all three packets.
  std::unique_ptr<CAudioCodec> codec;
  std::vector<int> inputs;
  events.SetTalkHandlers([&](LONG, const BYTE* data, LONG length,
                             const BYTE*) { inputs.push_back(codec ? codec->InputData(data, length) : -100); },
                         [&](LONG, std::string text) {
                           // If ReadTalkAnswer cannot read the text, the codec is left empty.
                           if (const auto params = ReadTalkAnswer(text)) OpenTalkDecoder(*params, &codec);
                         });
  ASSERT_EQ(ctrl.Talk(id, 1), GIMBRO_OK);
  ASSERT_TRUE(WaitFor([&] { return inputs.size() == 3; }, 15000));
  EXPECT_EQ(inputs, (std::vector<int>{0, 0, 0}));
  ASSERT_TRUE(codec);
  EXPECT_TRUE(codec->IsOpen());
  EXPECT_EQ(codec->AudioParams().sampleRate, 8000);
  EXPECT_EQ(codec->AudioParams().channels, 1);
  codec.reset();
}
