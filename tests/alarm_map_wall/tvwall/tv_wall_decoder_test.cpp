// The wall against a decoder on the network: the fake decoder of tests/peers,
// reached through the device-messaging control as the program reaches it.
#include <gtest/gtest.h>

#include <map>

#include "alarm_map_wall/tvwall/play_list.h"
#include "common/wait_for.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "gimbro/gimbro.h"
#include "live/streams/gimbro_events.h"
#include "tv_wall_test_env.h"

namespace {

// The control's statuses of each device, last first.
class StatusSink : public CGimbroEventSink {
 public:
  // Only the latest code for each device id is kept; SetUp waits on this map for the login to
  // succeed.
  LONG DevStatusResponse(LONG id, LONG code, const char*) override {
    status[id] = code;
    return 0;
  }
  LONG PTZResponse(LONG, LONG, const char*) override { return 0; }
  // Answers are kept in arrival order, one per message the decoder acknowledges.
  LONG AUXResponse(LONG, LONG response, const char*) override {
    answers.push_back(response);
    return 0;
  }
  LONG AlarmRecv(LONG, const GimbroAlarmRecord*) override { return 0; }
  LONG MediaDataRecv(LONG, const BYTE*, LONG, const BYTE*, LONG) override { return 0; }
  LONG MediaParamRecv(LONG, const char*, LONG) override { return 0; }
  LONG ReplayStatus(LONG, LONG, LONG) override { return 0; }

  // Reading an id that has never reported inserts it with code 0.
  std::map<LONG, LONG> status;
  std::vector<LONG> answers;
};

class TVWallDecoderTest : public TVWallTest {
 protected:
  // The peer must be ready, and both sinks advised, before AddDevice, so that the login status
  // reaches sink_.
  void SetUp() override {
    TVWallTest::SetUp();
    ASSERT_TRUE(peer_.Ready());
    gimbro_.Advise(&sink_);
    gimbro_.Advise(&events_);  // the program's sink: it logs a decoder's refusals
    DevInfo& decoder = AddDecoder("Decoder A", 0);
    CopyFixedText(decoder.IPAddr, "127.0.0.1");
    CopyFixedText(decoder.LoginName, "admin");
    CopyFixedText(decoder.LoginPsw, "secret");
    decoder.PtzPort = peer_.Port();
    decoder.pGimbroCtrl = &gimbro_;
    decoder.GimbroId = gimbro_.AddDevice("127.0.0.1", peer_.Port(), "admin", "secret");
    // The login is awaited, with the longer limit, before anything is sent; a send made earlier
    // could find the device not yet connected.
    ASSERT_TRUE(WaitFor([&] { return sink_.status[decoder.GimbroId] == GIMBRO_STATUS_LOGIN_OK; }, 60000));
    decoder_ = &decoder;
    // Messages now go through the control to the peer, so the tests read them with peer_.Take
    // instead of sent_.
    realSend_ = true;
    // Each test starts from a 2 x 2 monitor that is bound to this decoder.
    Draw(0, 0, 1, 1);
    Board().BindDecoder(Mid(0, 0), decoder_);
  }

  // The record of a message as the decoder noted it.
  static std::string Received(const char* kind, const std::string& text) {
    // Builds the line the fake decoder records for a message: the kind, kDecoderAccess and Hex of
    // the text, separated by single spaces.
    return std::string(kind) + " " + std::to_string(kDecoderAccess) + " " + Hex(text);
  }

  // Members are destroyed in reverse order, so gimbro_ goes before the sinks it was advised of and
  // before the peer it talks to.
  FakeDeviceProcess peer_{0, {"--password", "secret"}, "fake_decoder.py"};
  StatusSink sink_;
  CGimbroEvents events_;
  CGimbroCtrl gimbro_;
  DevInfo* decoder_ = nullptr;
};

// Four messages are sent in all: two single-camera lists, a patrol and a stop. Each reply to
// "schedule" starts with the number of points the decoder then holds: 1, 1, 2 and 0.
TEST_F(TVWallDecoderTest, TheDecoderReceivesExactlyThePlayListsAndStopsSent) {
  DevInfo& gate = AddCamera("Gate", 1, "10.0.0.1", 8554);
  DevInfo& odd = AddCamera("Odd", 0, "10.0.0.2");
  // The password holds XML special characters; the count of PLAYLIST_BAD below shows the list
  // still parsed.
  CopyFixedText(odd.LoginPsw, "a&b<c>\"d\"");
  AddCamera("Yard", 1, "10.0.0.3");
  // Point "0" plays only its first camera. Point "1" joins all four with "|", and a repeated
  // camera, such as Yard, keeps both of its places.
  plans_ = {Plan("Decoder A", {{"0", "15", "Gate"}, {"1", "20", "Yard", "Odd", "Gate", "Yard"}})};

  Board().DecodeStreaming(Mid(0, 0), &gate);
  EXPECT_EQ(peer_.Take("PLAYLIST "), Received("PLAYLIST", SingleCameraPlayList(gate)));
  EXPECT_EQ(peer_.Command("schedule"), "OK 1 0,30,rtsp://10.0.0.1:8554/mpeg4");

  Board().DecodeStreaming(Mid(0, 0), &odd);
  EXPECT_EQ(peer_.Take("PLAYLIST "), Received("PLAYLIST", SingleCameraPlayList(odd)));
  EXPECT_EQ(peer_.Command("schedule"), "OK 1 0,30,rtsp://10.0.0.2:554/h264-D1");

  ASSERT_EQ(Board().OnPatrol(), 0);
  EXPECT_EQ(peer_.Take("PLAYLIST "), Received("PLAYLIST", DecoderPatrolPlayList("Decoder A", plans_)));
  EXPECT_EQ(peer_.Command("schedule"),
            "OK 2 0,15,rtsp://10.0.0.1:8554/mpeg4 1,20,rtsp://10.0.0.3:554/mpeg4cif|rtsp://10.0.0.2:554/h264cif|"
            "rtsp://10.0.0.1:8554/mpeg4cif|rtsp://10.0.0.3:554/mpeg4cif");
  // A second OnPatrol ends the patrol: a stop with empty text clears the decoder's schedule.
  ASSERT_EQ(Board().OnPatrol(), 0);
  EXPECT_EQ(peer_.Take("STOP "), Received("STOP", ""));
  EXPECT_EQ(peer_.Command("schedule"), "OK 0");
  EXPECT_EQ(peer_.Command("count PLAYLIST_BAD"), "OK 0");  // every list was XML the decoder could read
  // Answers come back asynchronously, so the test waits until all four have arrived before
  // checking their flags.
  EXPECT_TRUE(WaitFor([&] { return sink_.answers.size() == 4u; }));
  for (LONG answer : sink_.answers) EXPECT_EQ(GimbroResponseFlag(answer), 0);
}

// Three failures follow, and in each one the monitor still turns to playing. A refusal is logged
// through events_ when the answer arrives. A silent decoder receives the list, but nothing is
// logged. Only the lost connection, where the send itself fails, gives the "message 5001 to
// decoder" line, so that line is counted once.
TEST_F(TVWallDecoderTest, ARefusingSilentOrLostDecoderLeavesTheMonitorInItsNewStateWithALogLine) {
  LogCapture log(Folder());
  DevInfo& gate = AddCamera("Gate");
  EXPECT_EQ(peer_.Command("answer refuse"), "OK");
  Board().DecodeStreaming(Mid(0, 0), &gate);
  EXPECT_EQ(Board().Monitors()[0].Status, MONITOR_PLAYING);
  EXPECT_TRUE(WaitFor([&] { return log.Count("decoder refused message 5001") == 1; }));
  EXPECT_EQ(peer_.Command("schedule"), "OK 0");

  EXPECT_EQ(peer_.Command("answer silent"), "OK");
  Board().BindDecoder(Mid(0, 0), decoder_);
  Board().DecodeStreaming(Mid(0, 0), &gate);
  EXPECT_FALSE(peer_.Take("PLAYLIST ").empty());
  EXPECT_EQ(Board().Monitors()[0].Status, MONITOR_PLAYING);

  // The connection must be seen as lost before the send, so that the send fails at once rather
  // than waiting on the peer.
  peer_.Kill();
  ASSERT_TRUE(WaitFor([&] { return sink_.status[decoder_->GimbroId] == GIMBRO_STATUS_CONNECTION_LOST; }, 60000));
  Board().BindDecoder(Mid(0, 0), decoder_);
  Board().DecodeStreaming(Mid(0, 0), &gate);
  EXPECT_EQ(Board().Monitors()[0].Status, MONITOR_PLAYING);
  EXPECT_EQ(log.Count("message 5001 to decoder Decoder A"), 1);
}

}  // namespace
