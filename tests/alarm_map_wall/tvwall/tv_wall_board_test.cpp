#include <gtest/gtest.h>

#include "alarm_map_wall/tvwall/play_list.h"
#include "alarm_map_wall/tvwall/tv_wall_file.h"
#include "common/full_disk.h"
#include "core/config_files/save_failure.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "tv_wall_test_env.h"

void PrintTo(const CTVWallBoard::DecoderStop& s, std::ostream* os) {
  *os << "{" << s.decoder << ", " << s.camera << (s.patrol ? ", patrol" : ", alone")
      << (s.told ? ", told}" : ", not told}");
}

namespace {

using Stop = CTVWallBoard::DecoderStop;

class TVWallBoardTest : public TVWallTest {
 protected:
  const MonitorInfo& M(size_t i) { return Board().Monitors().at(i); }
  // Decoders A, B and C, each bound to a monitor of one cell (columns 0, 2 and
  // 4 of the top row), and the cameras Gate and Yard.
  struct ThreeMonitors {
    DevInfo* decoders[3];
    DevInfo* gate;
  };
  ThreeMonitors DrawThreeMonitors() {
    ThreeMonitors wall{{&AddDecoder("Decoder A"), &AddDecoder("Decoder B"), &AddDecoder("Decoder C")},
                       &AddCamera("Gate")};
    AddCamera("Yard");
    for (int i = 0; i < 3; ++i) {
      Draw(2 * i, 0, 2 * i, 0);
      Board().BindDecoder(Mid(2 * i, 0), wall.decoders[i]);
    }
    return wall;
  }
  // A click on the monitor whose cell is in this column of the top row.
  void Select(int column) {
    Board().LButtonDown(Mid(column, 0));
    Board().LButtonUp(Mid(column, 0));
  }
  // The wall as the file holds it now.
  TVWallFileContent Saved() const {
    TVWallFileContent content;
    LoadTVWallFile(WallFile(), content);
    return content;
  }
};

TEST_F(TVWallBoardTest, ADrawnRectangleOfFreeCellsBecomesAFreeMonitorAndIsSaved) {
  Draw(1, 2, 3, 3);
  ASSERT_EQ(Board().Monitors().size(), 1u);
  EXPECT_EQ(M(0).Status, MONITOR_FREE);
  EXPECT_EQ(M(0).nBegin, 1 * 8 + 2);
  EXPECT_EQ(M(0).nEnd, 3 * 8 + 3);
  EXPECT_EQ(M(0).Rect(), (RECT{100, 150, 400, 300}));
  EXPECT_FALSE(Board().IsDrawing());
  EXPECT_FALSE(host_.sizeAllCursor);
  const TVWallFileContent saved = Saved();
  ASSERT_EQ(saved.monitors.size(), 1u);
  EXPECT_EQ(saved.monitors[0].nEnd, 27);
  EXPECT_EQ(saved.nRows, 8);  // the default file's values count from the next start only
}

TEST_F(TVWallBoardTest, DrawingUpOrLeftOrIntoAMonitorAddsNothingNorDoesAClickInOneCell) {
  Draw(0, 0, 1, 1);  // a monitor to run into
  const struct {
    const char* what;
    std::vector<POINT> moves;
  } gestures[] = {
      {"click without a move", {}},      {"one cell left", {Mid(3, 4)}},
      {"one cell up", {Mid(4, 3)}},      {"down then two cells left", {Mid(4, 5), Mid(2, 5)}},
      {"into the monitor", {Mid(1, 1)}},
  };
  for (const auto& g : gestures) {
    Board().LButtonDown(Mid(4, 4));
    EXPECT_TRUE(Board().IsDrawing()) << g.what;
    POINT last = Mid(4, 4);
    for (POINT p : g.moves) Board().MouseMove(last = p);
    Board().LButtonUp(last);
    EXPECT_EQ(Board().Monitors().size(), 1u) << g.what;
  }
  // A move that stays in the start cell makes a monitor of that cell.
  Board().LButtonDown(Mid(4, 4));
  Board().MouseMove(POINT{Mid(4, 4).x + 5, Mid(4, 4).y + 5});
  Board().LButtonUp(Mid(4, 4));
  ASSERT_EQ(Board().Monitors().size(), 2u);
  EXPECT_EQ(M(1).nBegin, M(1).nEnd);
}

TEST_F(TVWallBoardTest, ABandThatWouldCrossAMonitorEndsTheDrawing) {
  Draw(3, 0, 3, 7);  // a monitor down the whole of column 3
  // From column 1 to column 5 on row 2, the pointer passing around the wall's
  // edge: no corner of either rectangle lies inside the other.
  Board().LButtonDown(Mid(1, 2));
  Board().MouseMove(POINT{900, 200});  // off the canvas: no cell
  Board().MouseMove(Mid(5, 3));
  EXPECT_FALSE(Board().IsDrawing());
  Board().LButtonUp(Mid(5, 3));
  EXPECT_EQ(Board().Monitors().size(), 1u);
  EXPECT_FALSE(Board().IsAreaFree(RECT{100, 150, 600, 300}));
  EXPECT_TRUE(Board().IsAreaFree(RECT{0, 0, 300, 600}));  // beside it, sharing its edge
}

TEST_F(TVWallBoardTest, MovingAMonitorOntoAnotherSwapsTheirPlacesAndOntoNothingLeavesIt) {
  Draw(0, 0, 0, 0);
  Draw(2, 2, 3, 3);
  DevInfo& decoder = AddDecoder("Decoder A");
  Board().BindDecoder(Mid(0, 0), &decoder);
  const RECT small = M(0).Rect();
  const RECT big = M(1).Rect();

  Board().LButtonDown(Mid(0, 0));
  EXPECT_EQ(Board().Selection(), small);
  EXPECT_TRUE(Board().IsMoving());
  Board().LButtonUp(Mid(6, 6));  // empty cells
  EXPECT_EQ(M(0).Rect(), small);

  Board().LButtonDown(Mid(0, 0));
  Board().LButtonUp(Mid(3, 3));
  EXPECT_EQ(M(0).Rect(), big);  // the bound monitor now covers the big place
  EXPECT_EQ(M(0).nBegin, 2 * 8 + 2);
  EXPECT_EQ(M(0).Status, MONITOR_BOUND);
  EXPECT_EQ(M(1).Rect(), small);
  EXPECT_EQ(M(1).Status, MONITOR_FREE);
  EXPECT_EQ(Board().Selection(), big);
  EXPECT_EQ(Saved().monitors.at(0).nBegin, 18);
}

TEST_F(TVWallBoardTest, ARightClickRemovesAMonitorEvenWhileItPlays) {
  DevInfo& decoder = AddDecoder("Decoder A");
  DevInfo& camera = AddCamera("Gate");
  Draw(0, 0, 1, 1);
  Draw(4, 4, 4, 4);
  Board().BindDecoder(Mid(0, 0), &decoder);
  Board().DecodeStreaming(Mid(0, 0), &camera);
  ASSERT_EQ(M(0).Status, MONITOR_PLAYING);
  host_.pictures.clear();
  const size_t messages = sent_.size();
  Board().RButtonDown(Mid(6, 6));  // nothing there
  EXPECT_EQ(Board().Monitors().size(), 2u);
  Board().RButtonDown(Mid(1, 1));
  ASSERT_EQ(Board().Monitors().size(), 1u);
  EXPECT_EQ(M(0).nBegin, 4 * 8 + 4);
  EXPECT_TRUE(RectIsEmpty(Board().Selection()));  // it was the selection
  EXPECT_EQ(host_.pictures, std::vector<std::string>{"main 240"});
  EXPECT_EQ(sent_.size(), messages);  // the decoder is told nothing
  EXPECT_EQ(Saved().monitors.size(), 1u);
}

TEST_F(TVWallBoardTest, BindingADecoderToBFreesMonitorA) {
  DevInfo& decoder = AddDecoder("Decoder A");
  DevInfo& camera = AddCamera("Gate");
  Draw(0, 0, 0, 0);
  Draw(2, 0, 2, 0);
  Board().BindDecoder(Mid(5, 5), &decoder);  // no monitor there
  EXPECT_EQ(M(0).Status, MONITOR_FREE);
  Board().BindDecoder(Mid(0, 0), &decoder);
  Board().DecodeStreaming(Mid(0, 0), &camera);
  Board().BindDecoder(Mid(2, 0), &decoder);
  EXPECT_EQ(M(0).Status, MONITOR_FREE);
  EXPECT_EQ(M(0).pDecoder, nullptr);
  EXPECT_EQ(M(0).pDevice, nullptr);
  EXPECT_EQ(M(1).Status, MONITOR_BOUND);
  EXPECT_EQ(M(1).pDecoder, &decoder);
  EXPECT_EQ(Board().Selection(), M(1).Rect());
  const TVWallFileContent saved = Saved();
  EXPECT_EQ(saved.monitors[0].pDecoder, nullptr);
  EXPECT_EQ(saved.monitors[1].pDecoder, &decoder);
}

TEST_F(TVWallBoardTest, ACameraSentToADecoderPlaysAndReplacesItsPatrol) {
  DevInfo& decoder = AddDecoder("Decoder A");
  DevInfo& camera = AddCamera("Gate");
  AddCamera("Yard");
  plans_ = {Plan("Decoder A", {{"1", "10", "Gate", "Yard"}})};
  Draw(0, 0, 1, 1);
  Board().DecodeStreaming(Mid(0, 0), &camera);  // no decoder yet: nothing is sent
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(M(0).Status, MONITOR_FREE);

  Board().BindDecoder(Mid(0, 0), &decoder);
  ASSERT_EQ(Board().OnPatrol(), 0);
  ASSERT_EQ(M(0).Status, MONITOR_PATROL);
  Board().DecodeStreaming(Mid(1, 1), &camera);
  EXPECT_EQ(M(0).Status, MONITOR_PLAYING);
  EXPECT_EQ(M(0).pDevice, &camera);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1], (SentMessage{"Decoder A", 5001, SingleCameraPlayList(camera)}));
  EXPECT_EQ(host_.pictures.back(), "main 240");
  EXPECT_EQ(Saved().monitors.at(0).pDevice, &camera);
}

TEST_F(TVWallBoardTest, PatrolStartsWithThePlanAndStopsWithAnEmptyStop) {
  DevInfo& decoder = AddDecoder("Decoder A");
  AddCamera("Gate");
  plans_ = {Plan("Decoder A", {{"0", "10", "Gate"}})};
  Draw(0, 0, 1, 1);
  Board().BindDecoder(Mid(0, 0), &decoder);
  host_.pictures.clear();
  EXPECT_EQ(Board().OnPatrol(), 0);
  EXPECT_EQ(M(0).Status, MONITOR_PATROL);
  EXPECT_EQ(Board().OnPatrol(), 0);
  EXPECT_EQ(M(0).Status, MONITOR_BOUND);
  EXPECT_EQ(sent_, (std::vector<SentMessage>{{"Decoder A", 5001, DecoderPatrolPlayList("Decoder A", plans_)},
                                             {"Decoder A", 5002, ""}}));
  EXPECT_EQ(host_.pictures, (std::vector<std::string>{"selection 238", "selection 240"}));
  // Selecting shows the monitor's patrol on the button.
  Board().OnPatrol();
  host_.pictures.clear();
  Board().LButtonDown(Mid(0, 0));
  Board().LButtonUp(Mid(0, 0));
  EXPECT_EQ(host_.pictures, std::vector<std::string>{"selection 238"});
  EXPECT_EQ(Saved().monitors.at(0).Status, MONITOR_PATROL);
}

TEST_F(TVWallBoardTest, PatrolIsRefusedWithoutSelectionDecoderRegistrationOrPlan) {
  LogCapture log(Folder());
  DevInfo& unregistered = AddDecoder("Decoder U", 0);
  DevInfo& decoder = AddDecoder("Decoder A");
  EXPECT_EQ(Board().OnPatrol(), -1);  // nothing selected: silently
  Draw(0, 0, 0, 0);
  Board().LButtonDown(Mid(0, 0));
  Board().LButtonUp(Mid(0, 0));
  EXPECT_EQ(Board().OnPatrol(), -1);  // no decoder
  EXPECT_EQ(host_.messages, std::vector<UINT>{921});
  Board().BindDecoder(Mid(0, 0), &unregistered);
  EXPECT_EQ(Board().OnPatrol(), -1);
  EXPECT_EQ(log.Count("CTVWallDlg::OnPatrol() failed, lGimbroId=0"), 1);
  Board().BindDecoder(Mid(0, 0), &decoder);
  plans_ = {Plan("Decoder B", {{"0", "10", "Gate"}}), Plan("Decoder A", {{"0", "10", "Gone"}})};
  EXPECT_EQ(Board().OnPatrol(), -1);  // its plan names no device
  plans_.clear();
  EXPECT_EQ(Board().OnPatrol(), -1);  // no plan
  EXPECT_EQ(host_.messages, (std::vector<UINT>{921, 920, 920}));
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(M(0).Status, MONITOR_BOUND);
}

TEST_F(TVWallBoardTest, AFailedSendKeepsTheNewStateAndIsLogged) {
  LogCapture log(Folder());
  DevInfo& decoder = AddDecoder("Decoder A");
  DevInfo& camera = AddCamera("Gate");
  plans_ = {Plan("Decoder A", {{"0", "10", "Gate"}})};
  sendResult_ = -2;  // the decoder is offline
  Draw(0, 0, 0, 0);
  Board().BindDecoder(Mid(0, 0), &decoder);
  Board().DecodeStreaming(Mid(0, 0), &camera);
  EXPECT_EQ(M(0).Status, MONITOR_PLAYING);
  EXPECT_EQ(Board().OnPatrol(), 0);
  EXPECT_EQ(M(0).Status, MONITOR_PATROL);
  EXPECT_EQ(log.Count("message 5001 to decoder Decoder A (GimbroId 5) of the monitor of cells 0 to 0 not sent, "
                      "result -2"),
            2);
  EXPECT_EQ(Saved().monitors.at(0).Status, MONITOR_PATROL);
}

TEST_F(TVWallBoardTest, AnUnregisteredDecoderGetsNoCamera) {
  LogCapture log(Folder());
  DevInfo& decoder = AddDecoder("Decoder U", -1);
  DevInfo& camera = AddCamera("Gate");
  Draw(0, 0, 0, 0);
  Board().BindDecoder(Mid(0, 0), &decoder);
  Board().DecodeStreaming(Mid(0, 0), &camera);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(M(0).Status, MONITOR_BOUND);
  EXPECT_EQ(M(0).pDevice, nullptr);
  EXPECT_EQ(log.Count("CTVWallDlg::OnDecodeStreaming() failed, lGimbroId=-1"), 1);
}

TEST_F(TVWallBoardTest, AfterANewCanvasSizeClicksAndDropsFindTheMonitorsWhereTheyAreDrawn) {
  DevInfo& decoder = AddDecoder("Decoder A");
  Draw(2, 2, 3, 3);  // 200..400 x 150..300 on 800 x 600
  Board().LButtonDown(Mid(2, 2));
  Board().LButtonUp(Mid(2, 2));
  // The canvas loses 225 pixels of width and 40 of height (the page on an extension monitor).
  Board().SetCanvasSize(575, 560);  // cells 71 x 70
  EXPECT_EQ(M(0).Rect(), (RECT{142, 140, 284, 280}));
  EXPECT_EQ(Board().Selection(), M(0).Rect());
  // A point inside the new place but outside the old one.
  const POINT inside{150, 145};
  Board().BindDecoder(inside, &decoder);
  EXPECT_EQ(M(0).Status, MONITOR_BOUND);
  Board().LButtonDown(POINT{290, 290});  // inside the old place only: a drawing begins
  EXPECT_TRUE(Board().IsDrawing());
  Board().LButtonUp(POINT{290, 290});
  Board().RButtonDown(inside);
  EXPECT_TRUE(Board().Monitors().empty());
}

// A decoder unbound from outside changes the monitor only (the device page
// asks first whether it is in use). A removed camera leaves every monitor
// that showed it: the decoder that plays it is told to stop, the monitor
// keeps its decoder, and the file forgets the camera at once.
TEST_F(TVWallBoardTest, UnbindingFromOutsideChangesTheMonitorsAndAWallWithoutTheCameraIsSaved) {
  DevInfo& decoder = AddDecoder("Decoder A");
  DevInfo& camera = AddCamera("Gate");
  DevInfo other = decoder;
  CopyFixedText(other.DevName, "Decoder B");
  Draw(0, 0, 0, 0);
  Board().BindDecoder(Mid(0, 0), &decoder);
  Board().DecodeStreaming(Mid(0, 0), &camera);
  const std::string file = ReadBytes(WallFile());

  EXPECT_FALSE(Board().UnbindDecoder(&other, TRUE));
  EXPECT_TRUE(Board().UnbindDecoder(&decoder, FALSE));  // only asks
  EXPECT_EQ(M(0).Status, MONITOR_PLAYING);
  EXPECT_TRUE(Board().UnbindDevice("id-Yard").empty());
  EXPECT_EQ(M(0).pDevice, &camera);
  EXPECT_EQ(ReadBytes(WallFile()), file);
  EXPECT_EQ(Board().UnbindDevice("id-Gate"), (std::vector<Stop>{{"Decoder A", "Gate", false, true}}));
  EXPECT_EQ(M(0).pDevice, nullptr);
  EXPECT_EQ(M(0).Status, MONITOR_BOUND);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_.back().code, 5002);
  EXPECT_EQ(ReadBytes(WallFile()).find("Gate"), std::string::npos) << ReadBytes(WallFile());
  const std::string unbound = ReadBytes(WallFile());
  EXPECT_TRUE(Board().UnbindDecoder(&decoder, TRUE));
  EXPECT_EQ(M(0).Status, MONITOR_FREE);
  EXPECT_EQ(M(0).pDecoder, nullptr);
  EXPECT_EQ(ReadBytes(WallFile()), unbound);
  EXPECT_EQ(sent_.size(), 2u);
}

// A removed camera also ends the patrols that show it (a point of one
// camera shows only its first name, a point of four all four); a patrol
// without it goes on. Each decoder stopped is said, and whether it heard.
TEST_F(TVWallBoardTest, ARemovedCameraEndsThePatrolsThatShowItAndSaysWhichDecodersHeard) {
  const ThreeMonitors wall = DrawThreeMonitors();
  plans_ = {Plan("Decoder A", {{"0", "10", "Yard"}, {"1", "10", "Yard", "Pond", "Gate"}}),
            Plan("Decoder B", {{"0", "10", "Yard", "Gate"}}), Plan("Decoder C", {{"0", "10", "Yard"}})};
  for (int column : {0, 2, 4}) {
    Select(column);
    ASSERT_EQ(Board().OnPatrol(), 0);
  }
  DevInfo& d = AddDecoder("Decoder D");
  Draw(6, 0, 6, 0);
  Board().BindDecoder(Mid(6, 0), &d);
  Board().DecodeStreaming(Mid(6, 0), wall.gate);  // the selection: the patrol button follows it
  sent_.clear();
  host_.pictures.clear();

  EXPECT_EQ(Board().UnbindDevice("id-Gate"),
            (std::vector<Stop>{{"Decoder A", "Gate", true, true}, {"Decoder D", "Gate", false, true}}));
  EXPECT_EQ(sent_, (std::vector<SentMessage>{{"Decoder A", 5002, ""}, {"Decoder D", 5002, ""}}));
  EXPECT_EQ(M(0).Status, MONITOR_BOUND);
  EXPECT_EQ(M(1).Status, MONITOR_PATROL);  // its single-camera point shows Yard only
  EXPECT_EQ(M(2).Status, MONITOR_PATROL);
  EXPECT_EQ(M(3).Status, MONITOR_BOUND);
  EXPECT_EQ(Saved().monitors.at(0).Status, MONITOR_BOUND);
  EXPECT_TRUE(host_.pictures.empty()) << "the stopped patrols were not selected";

  // Decoders that cannot be reached are stopped on the wall all the same, and said to be not told.
  sendResult_ = -2;
  Select(4);
  host_.pictures.clear();
  EXPECT_EQ(Board().UnbindDevice("id-Yard"),
            (std::vector<Stop>{{"Decoder B", "Yard", true, false}, {"Decoder C", "Yard", true, false}}));
  EXPECT_EQ(M(1).Status, MONITOR_BOUND);
  EXPECT_EQ(M(2).Status, MONITOR_BOUND);
  EXPECT_EQ(host_.pictures, std::vector<std::string>{"selection 240"});
}

// A changed camera (new name, address and password), its record replaced:
// the monitor that shows it holds the new record, and every decoder that
// shows it - alone, or in a patrol whose plan names it anew - is sent its
// play list again; a patrol without it gets nothing. A renamed decoder keeps
// its monitor.
TEST_F(TVWallBoardTest, AChangedCameraIsSentAgainToTheDecodersThatShowIt) {
  const ThreeMonitors wall = DrawThreeMonitors();
  plans_ = {Plan("Decoder A", {{"1", "10", "Yard", "Gate"}}), Plan("Decoder C", {{"0", "10", "Yard"}})};
  for (int column : {0, 4}) {
    Select(column);
    ASSERT_EQ(Board().OnPatrol(), 0);
  }
  Board().DecodeStreaming(Mid(2, 0), wall.gate);
  sent_.clear();

  DevInfo& changed = AddCamera("North gate", 1, "192.168.1.21");
  CopyFixedText(changed.LoginPsw, "new");
  plans_ = {Plan("Decoder A", {{"1", "10", "Yard", "North gate"}}), Plan("Decoder C", {{"0", "10", "Yard"}})};
  Board().FollowChangedDevice("Gate", &changed);
  EXPECT_EQ(sent_, (std::vector<SentMessage>{{"Decoder A", 5001, DecoderPatrolPlayList("Decoder A", plans_)},
                                             {"Decoder B", 5001, SingleCameraPlayList(changed)}}));
  EXPECT_NE(sent_.front().text.find("rtsp://192.168.1.21"), std::string::npos) << sent_.front().text;
  EXPECT_EQ(M(1).pDevice, &changed);
  EXPECT_EQ(M(1).strDevName, "North gate");
  EXPECT_NE(ReadBytes(WallFile()).find("<DevName>North gate</DevName>"), std::string::npos);

  sent_.clear();
  DevInfo& renamed = AddDecoder("Decoder B2");
  Board().FollowChangedDevice("Decoder B", &renamed);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(M(1).pDecoder, &renamed);
  EXPECT_EQ(M(1).Status, MONITOR_PLAYING);
}

TEST_F(TVWallBoardTest, AMonitorWhoseDevicesWereDeletedKeepsItsStateWithoutThem) {
  LogCapture log(Folder());
  DevInfo& decoder = AddDecoder("Decoder A");
  DevInfo& camera = AddCamera("Gate");
  Draw(0, 0, 0, 0);
  Board().BindDecoder(Mid(0, 0), &decoder);
  Board().DecodeStreaming(Mid(0, 0), &camera);
  g_lstDevInfo.clear();  // deleted without the wall being told
  const MonitorInfo& monitor = M(0);
  EXPECT_EQ(Board().DecoderOf(monitor), nullptr);
  EXPECT_EQ(Board().CameraOf(monitor), nullptr);
  DevInfo& again = AddCamera("Gate 2");  // may take a deleted record's place in memory
  Board().DecodeStreaming(Mid(0, 0), &again);
  EXPECT_EQ(log.Count("CTVWallDlg::OnDecodeStreaming() failed"), 1);
  EXPECT_EQ(Board().OnPatrol(), -1);
  Board().SaveTVWall();
  const std::string saved = ReadBytes(WallFile());
  EXPECT_NE(saved.find("<DevName></DevName>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<DecName></DecName>"), std::string::npos) << saved;
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(TVWallBoardTest, ANewLayoutEmptiesTheWallEvenUnchanged) {
  Draw(0, 0, 1, 1);
  Draw(3, 3, 3, 3);
  Board().SetTVWallX(3);
  Board().SetTVWallY(5);
  Board().ApplyLayout();
  EXPECT_TRUE(Board().Monitors().empty());
  EXPECT_EQ(Board().Cells().size(), 15u);
  EXPECT_EQ(Board().Cells()[1].Rect(), (RECT{0, 200, 160, 400}));  // 3 rows, 5 columns on 800 x 600
  EXPECT_EQ(host_.pictures.back(), "main 240");
  TVWallFileContent saved = Saved();
  EXPECT_EQ(saved.nRows, 3);
  EXPECT_EQ(saved.nCols, 5);
  EXPECT_TRUE(saved.monitors.empty());

  Draw(0, 0, 0, 0);
  Board().ApplyLayout();
  EXPECT_TRUE(Board().Monitors().empty());
  Board().SetTVWallX(0);
  Board().SetTVWallY(40);
  EXPECT_EQ(Board().TVWallX(), 1);
  EXPECT_EQ(Board().TVWallY(), 20);
}

}  // namespace

// A monitor drawn while the disk is full: the window says "TVWall.xml" was not
// written (the old file stays whole) and keeps the monitor, which the next
// save writes; the wall's end writes it too, or leaves the file for the exit
// to name when there is still no room.
TEST_F(TVWallBoardTest, AMonitorDrawnOnAFullDiskIsSaidNotSavedAndWrittenLater) {
  Board();
  const std::string before = ReadBytes(WallFile());
  {
    FullDisk full;
    Draw(1, 2, 3, 3);
  }
  EXPECT_EQ(host_.saveFailures.size(), 1u);
  EXPECT_EQ(ReadBytes(WallFile()), before);
  EXPECT_EQ(Board().Monitors().size(), 1u);
  EndBoard();
  EXPECT_EQ(Saved().monitors.size(), 1u) << "written when the wall went";
  EXPECT_TRUE(UnsavedFiles().empty());

  {
    FullDisk full;
    Draw(5, 5, 6, 6);
    EndBoard();
  }
  ASSERT_EQ(UnsavedFiles().size(), 1u);
  NoteSavedFile(UnsavedFiles().front());
  EXPECT_EQ(Saved().monitors.size(), 1u);
}
