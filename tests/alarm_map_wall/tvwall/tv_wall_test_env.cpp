/*
 * Builds the TV-wall tests' surroundings: each test gets a "Config" folder, devices added to
 * g_lstDevInfo with the fields the wall reads, and a board made on first use. The board's send
 * callback notes each message in sent_ and then answers with sendResult_, or, when realSend_ is
 * set, sends it to the decoder. Its plan source returns plans_ as it is at each call. Draw gives
 * the board the same press, move and release a mouse would.
 */
#include "tv_wall_test_env.h"

#include <filesystem>
#include <ostream>

#include "alarm_map_wall/tvwall/play_list.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"

// Lets gtest print a SentMessage in a failed comparison as {decoder, code, "text"}.
void PrintTo(const SentMessage& m, std::ostream* os) {
  *os << "{" << m.decoder << ", " << m.code << ", \"" << m.text << "\"}";
}

void TVWallTest::SetUp() {
  AlarmTest::SetUp();
  std::filesystem::create_directories(File("Config"));
}

void TVWallTest::TearDown() {
  // The board is ended before the alarm fixture runs its own teardown.
  board_.reset();
  AlarmTest::TearDown();
}

std::string TVWallTest::Fixture(const std::string& name) {
  return ReadBytes(std::string(VEMO_TEST_SOURCE_DIR) + "/alarm_map_wall/tvwall/fixtures/" + name);
}

DevInfo& TVWallTest::AddCamera(const char* name, int devType, const char* ip, int videoPort) {
  DevInfo& dev = AddDevice(name, devType, ip);
  CopyFixedText(dev.LoginName, "admin");
  CopyFixedText(dev.LoginPsw, "pass");
  CopyFixedText(dev.Resolution, "D1");
  dev.VideoPort = videoPort;
  dev.RtpOverRtsp = 1;
  dev.PtzPort = 80;
  dev.nOnline = 1;
  return dev;
}

DevInfo& TVWallTest::AddDecoder(const char* name, int gimbroId) {
  DevInfo& dev = AddDevice(name, 2, "192.168.1.90");
  dev.GimbroId = gimbroId;
  dev.nOnline = 1;
  return dev;
}

CTVWallBoard& TVWallTest::Board() {
  if (!board_) {
    board_ = std::make_unique<CTVWallBoard>(
        host_,
        [this](DevInfo& decoder, LONG code, const std::string& text) {
          // The message is noted before it is answered, so sent_ holds it even when realSend_
          // sends it for real.
          sent_.push_back({FixedText(decoder.DevName), code, text});
          return realSend_ ? SendDecoderMessage(decoder, code, text) : sendResult_;
        },
        [this] { return plans_; });
    board_->LoadTVWall();
    // At 800 x 600 the 8 x 8 grid gives cells of 100 x 75, the sizes Mid's arithmetic is built on.
    board_->SetCanvasSize(800, 600);
  }
  return *board_;
}

void TVWallTest::Draw(int c0, int r0, int c1, int r1) {
  CTVWallBoard& board = Board();
  board.LButtonDown(Mid(c0, r0));
  board.MouseMove(Mid(c1, r1));
  board.LButtonUp(Mid(c1, r1));
}

PatrolPlan Plan(const char* decoder, const std::vector<std::vector<const char*>>& points) {
  PatrolPlan plan;
  CopyFixedText(plan.DecodeName, decoder);
  for (const auto& p : points) {
    PatrolPoint point;
    // Entries are read by position; a missing one becomes empty text, and entries past the sixth
    // are ignored.
    CopyFixedText(point.DispMode, p.size() > 0 ? p[0] : "");
    CopyFixedText(point.StayTime, p.size() > 1 ? p[1] : "");
    CopyFixedText(point.DevName1, p.size() > 2 ? p[2] : "");
    CopyFixedText(point.DevName2, p.size() > 3 ? p[3] : "");
    CopyFixedText(point.DevName3, p.size() > 4 ? p[4] : "");
    CopyFixedText(point.DevName4, p.size() > 5 ? p[5] : "");
    plan.points.push_back(point);
  }
  return plan;
}
