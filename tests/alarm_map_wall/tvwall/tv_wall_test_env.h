// The TV-wall tests' surroundings: the alarm tests' program folder (with its
// "Config"), English texts and device lists, and a board whose window and
// decoders are notes the tests read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/alarm_test_env.h"
#include "alarm_map_wall/tvwall/tv_wall_board.h"

// What the board asked of its window.
class BoardHostLog : public CTVWallBoardHost {
 public:
  void Repaint() override { ++repaints; }
  void SetSizeAllCursor(bool on) override { sizeAllCursor = on; }
  void SelectionPatrolPicture(UINT picture) override { pictures.push_back("selection " + std::to_string(picture)); }
  void MainPatrolPicture(UINT picture) override { pictures.push_back("main " + std::to_string(picture)); }
  void ShowMessage(UINT stringId) override { messages.push_back(stringId); }
  void ShowSaveFailed(const std::string& path) override { saveFailures.push_back(path); }

  int repaints = 0;
  bool sizeAllCursor = false;
  std::vector<std::string> pictures;
  std::vector<UINT> messages;
  std::vector<std::string> saveFailures;
};

struct SentMessage {
  std::string decoder;
  LONG code = 0;
  std::string text;
  bool operator==(const SentMessage&) const = default;
};
void PrintTo(const SentMessage& m, std::ostream* os);

class TVWallTest : public AlarmTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "Config/TVWall.xml" of the program folder (native path).
  std::string WallFile() const { return File("Config/TVWall.xml"); }
  // The bytes of tests/alarm_map_wall/tvwall/fixtures/<name>.
  static std::string Fixture(const std::string& name);

  // Devices of g_lstDevInfo: a camera (IPC unless told) and a registered decoder.
  static DevInfo& AddCamera(const char* name, int devType = 1, const char* ip = "192.168.1.20", int videoPort = 554);
  static DevInfo& AddDecoder(const char* name, int gimbroId = 5);

  // A board on a 800 x 600 canvas of 8 x 8 cells (100 x 75 each) and the
  // file's contents; its messages are noted in `sent_` and answered with
  // `sendResult_`, or, with `realSend_`, sent to the decoders for real.
  CTVWallBoard& Board();
  // The board goes, as with its window (a failed save is tried once more).
  void EndBoard() { board_.reset(); }
  // The point in the middle of cell (column, row) of that board.
  static POINT Mid(int column, int row) { return POINT{column * 100 + 50, row * 75 + 37}; }
  // Draws a monitor from cell (c0, r0) to cell (c1, r1) with the mouse.
  void Draw(int c0, int r0, int c1, int r1);

  BoardHostLog host_;
  std::vector<SentMessage> sent_;
  LONG sendResult_ = 0;
  bool realSend_ = false;
  std::vector<PatrolPlan> plans_;

 private:
  std::unique_ptr<CTVWallBoard> board_;
};

// A patrol plan for a decoder: points of (display mode, stay time, four names).
PatrolPlan Plan(const char* decoder, const std::vector<std::vector<const char*>>& points);
