// The road of the pages that go to an extension monitor, through the real
// program (window_road_fixture.h): the TV-wall page on the second monitor
// takes the mouse (a monitor drawn, a decoder and a camera dragged onto it
// from the page's own device list: the decoder gets the play list) and its
// layout window takes the keys there; the e-map page on the second monitor
// opens the video pop-up of a camera point, whose right-click menu, full
// screen and close answer. Each page comes back to its place in the main
// window, where the same mouse works it again.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>

#include "alarm_map_wall/emap/map_records.h"
#include "alarm_map_wall/tvwall/tv_wall_model.h"
#include "common/wait_for.h"
#include "core/text/fixed_text.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "platform/files/paths.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWallTab = 1016;
constexpr int kMapTab = 1017;
// On an extension monitor a page has its toolbar on top (40 high) and its
// device list on the left; the wall's canvas and the map start at (225, 40).
constexpr int kToolbarHeight = 40;
constexpr int kCanvasLeft = 225;

// What "TVWall.xml" holds: the grid and, per monitor, its cells and names.
struct WallFile {
  int rows = 0;
  int cols = 0;
  struct Monitor {
    int begin, end;
    std::string decoder, camera;
  };
  std::vector<Monitor> monitors;
};

WallFile ReadWall(const std::string& path) {
  WallFile wall;
  TiXmlDocument doc;
  if (!doc.LoadFile(path.c_str()) || doc.RootElement() == nullptr) return wall;
  auto text = [](const TiXmlElement* parent, const char* name) {
    const TiXmlElement* e = parent->FirstChildElement(name);
    return std::string(e != nullptr && e->GetText() != nullptr ? e->GetText() : "");
  };
  const TiXmlElement* root = doc.RootElement();
  wall.rows = std::atoi(text(root, "TVWallX").c_str());
  wall.cols = std::atoi(text(root, "TVWallY").c_str());
  if (const TiXmlElement* list = root->FirstChildElement("MonitorList")) {
    for (const TiXmlElement* m = list->FirstChildElement("Monitor"); m != nullptr;
         m = m->NextSiblingElement("Monitor")) {
      wall.monitors.push_back({std::atoi(text(m, "nBegin").c_str()), std::atoi(text(m, "nEnd").c_str()),
                               text(m, "DecName"), text(m, "DevName")});
    }
  }
  return wall;
}

// The middle of a cell of a canvas at `canvas` (screen) with the grid given.
QPoint CellCentre(const QRect& canvas, int rows, int cols, int cell) {
  const std::vector<MonitorInfo> cells = BuildCells(canvas.width(), canvas.height(), rows, cols);
  const MonitorInfo& c = cells.at(static_cast<size_t>(cell));
  return canvas.topLeft() + QPoint((c.ptBx + c.ptEx) / 2, (c.ptBy + c.ptEy) / 2);
}

class MonitorPagesRoadTest : public WindowRoadTest {
 protected:
  void WriteMapAndWall() {
    // A map "Plan" with the camera "Gate" at (300, 250) of the map window.
    const std::string picture = folder_.File("MapData/Plan.jpg");
    fs::copy_file(QCoreApplication::applicationDirPath().toStdString() + "/Resources/emap/FloorPlan.jpg", picture);
    MapInfo map;
    CopyFixedText(map.szName, "Plan");
    CopyFixedText(map.szPicture, picture.c_str());
    MapDevInfo point;
    CopyFixedText(point.szMapName, "Plan");
    CopyFixedText(point.szDevName, "Gate");
    point.x = kPoint.x();
    point.y = kPoint.y();
    const std::string program = paths::ProgramFolder();
    ASSERT_TRUE(WriteMapInfoFile(MapInfoFilePath(program), {map}));
    ASSERT_TRUE(WriteMapDevInfoFile(MapDevInfoFilePath(program), {point}));
    // A wall of 2 x 2 cells without monitors.
    std::ofstream(folder_.File("Config/TVWall.xml"), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<TVWallInfo>\n\t<TVWallX>2</TVWallX>\n"
        << "\t<TVWallY>2</TVWallY>\n</TVWallInfo>\n";
  }

  WallFile Wall() const { return ReadWall(folder_.File("Config/TVWall.xml")); }

  // Waits until the window the second monitor shows is not `grid` (with
  // `away`) or is `grid` again; the window it shows then.
  uint32_t SecondMonitorShows(uint32_t grid, bool away) {
    uint32_t shown = 0;
    WaitFor([&] {
      shown = x_->ClientAt(SecondMonitor().center());
      return away ? shown != 0 && shown != grid && x_->Geometry(shown) == SecondMonitor() : shown == grid;
    });
    return shown;
  }

  // The map's pop-up: shown for "Gate" after a click on its point, on top,
  // playing; its right-click menu opens its sound; full screen and back;
  // closed as the user closes it, which ends its video and sound.
  void WorkThePopUp(QPoint point, const QRect& monitor, const char* shot) {
    XSession& x = *x_;
    const int stops = LogCount("CVideoWnd::StopWatch(): Stop watch, DevName=Gate");
    x.Click(point);
    uint32_t popup = 0;
    ASSERT_TRUE(WaitFor([&] { return (popup = x.FindShown("Gate")) != 0; })) << "a click on the point opens its video";
    const QRect place = SettledPlace(popup);
    ASSERT_TRUE(place.isValid()) << "it stays on top";
    EXPECT_TRUE(monitor.contains(place.center())) << "over the map it belongs to";
    ASSERT_TRUE(Plays(popup, QRect(place.width() / 4, place.height() / 4, place.width() / 2, place.height() / 2)))
        << "it plays the camera";
    Shot(shot);

    const int soundOn = LogCount("CVideoWnd::OpenSound(): open sound success, DevName=Gate");
    x.Click(place.center(), 3);
    ASSERT_TRUE(WaitFor([&] { return x.MenuShown(); })) << "its right-click menu opens";
    x.Key("Down Down Down Down Return");  // "Open Sound"
    EXPECT_TRUE(WaitFor([&] { return LogCount("CVideoWnd::OpenSound(): open sound success, DevName=Gate") > soundOn; }))
        << LogLines("OpenSound");

    x.DoubleClick(place.center());
    EXPECT_TRUE(WaitFor([&] { return x.Geometry(popup).contains(monitor.adjusted(0, 40, 0, -40)); }))
        << "full screen over the map's window";
    x.DoubleClick(monitor.center());
    EXPECT_TRUE(WaitFor([&] { return x.Geometry(popup) == place; })) << "back to its place";

    const int soundOff = LogCount("CVideoWnd::OpenSound(): close sound success, DevName=Gate");
    ASSERT_NO_FATAL_FAILURE(CloseWindow(popup));
    EXPECT_TRUE(WaitFor([&] { return x.FindShown("Gate") == 0; })) << "closed";
    EXPECT_TRUE(WaitFor([&] { return LogCount("CVideoWnd::StopWatch(): Stop watch, DevName=Gate") > stops; }));
    EXPECT_TRUE(WaitFor([&] {
      return LogCount("CVideoWnd::OpenSound(): close sound success, DevName=Gate") > soundOff;
    })) << LogLines("OpenSound");
  }

  static constexpr QPoint kPoint{300, 250};
};

}  // namespace

TEST_P(MonitorPagesRoadTest, TheWallAndTheMapWorkOnTheSecondMonitorAndBackInTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayAndCamera());
  XSession& x = *x_;
  FakeOnvifCamera& camera = *camera_;
  FakeDeviceProcess decoder(0, {"--password", "pw"}, "fake_decoder.py");
  ASSERT_TRUE(decoder.Ready());
  // The camera "Gate" (its stream with sound) and the decoder "Wall".
  WriteDevices({{"Gate", 1, camera.Port()}, {"Wall", 2, decoder.Port()}}, rtsp_.Port());
  ASSERT_NO_FATAL_FAILURE(WriteMapAndWall());
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(decoder, &main));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const QRect second = SecondMonitor();
  const uint32_t grid = x.ClientAt(second.center());
  ASSERT_NE(grid, 0u) << "the second monitor shows its grid";

  // The TV-wall page on the second monitor, with its own device list and toolbar.
  ASSERT_NO_FATAL_FAILURE(ToFirstExtensionMonitor(kWallTab));
  ASSERT_NE(SecondMonitorShows(grid, true), 0u) << "the TV-wall page takes the second monitor";
  const QRect canvas = second.adjusted(kCanvasLeft, kToolbarHeight, 0, 0);
  // A monitor drawn over the first row's two cells (cells are counted column by column).
  x.Drag(CellCentre(canvas, 2, 2, 0), CellCentre(canvas, 2, 2, 2));
  ASSERT_TRUE(WaitFor([&] { return Wall().monitors.size() == 1; })) << "the monitor drawn is kept";
  EXPECT_EQ(Wall().monitors[0].begin, 0);
  EXPECT_EQ(Wall().monitors[0].end, 2);
  // The decoder, then the camera, dragged from the page's device list onto it.
  const QPoint onMonitor = (CellCentre(canvas, 2, 2, 0) + CellCentre(canvas, 2, 2, 2)) / 2;
  const QPoint list = second.topLeft() + QPoint(0, kToolbarHeight);
  x.Drag(DeviceListRow(list, 3), onMonitor);
  ASSERT_TRUE(WaitFor([&] { return !Wall().monitors.empty() && Wall().monitors[0].decoder == "Wall"; }))
      << "the decoder is bound to the monitor";
  x.Drag(DeviceListRow(list, 2), onMonitor);
  EXPECT_NE(decoder.Take("PLAYLIST ", 30.0), "") << "the decoder gets the play list";
  EXPECT_NE(decoder.Command("schedule").find(":" + std::to_string(rtsp_.Port()) + "/"), std::string::npos)
      << "the decoder plays the camera";
  EXPECT_TRUE(WaitFor([&] { return !Wall().monitors.empty() && Wall().monitors[0].camera == "Gate"; }))
      << "the wall keeps the camera on the monitor";
  Shot("wall_monitor");

  // The layout window, from the page's own toolbar, comes up over the page
  // and takes the keys: 3 rows and 4 columns, and every monitor goes.
  vtb::CToolbarButtonSet wallButtons;
  wallButtons.ShowLiveButtons(true, false, 0);
  const QPoint layoutButton = second.topLeft() +
                              QPoint(10 + wallButtons.X(vtb::IDC_DRAW_TVWALL), vtb::CToolbarButtonSet::kTop) +
                              QPoint(vtb::CToolbarButtonSet::kSize / 2, vtb::CToolbarButtonSet::kSize / 2);
  x.Click(layoutButton);
  uint32_t layoutWindow = 0;
  ASSERT_TRUE(WaitFor([&] { return (layoutWindow = x.FindShown("TV Wall layout")) != 0; }))
      << "the layout window shows";
  EXPECT_TRUE(second.contains(x.Geometry(layoutWindow).center())) << "over the wall it lays out";
  EXPECT_TRUE(WaitFor([&] { return x.OnTop(layoutWindow); }));
  Shot("wall_layout");
  x.Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("TV Wall layout") == 0; })) << "Escape closes it";
  EXPECT_EQ(Wall().monitors.size(), 1u) << "and changes nothing";
  x.Click(layoutButton);
  ASSERT_TRUE(WaitFor([&] { return (layoutWindow = x.FindShown("TV Wall layout")) != 0; }));
  x.Key("Down Tab Down Down Tab space");  // rows 2 -> 3, columns 2 -> 4, "OK"
  EXPECT_TRUE(WaitFor([&] { return Wall().rows == 3 && Wall().cols == 4; })) << "the keys reached the layout window";
  EXPECT_TRUE(Wall().monitors.empty());
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("TV Wall layout") == 0; }));

  // Back in the main window: its tab shows it on its place, where a monitor
  // drawn from cell (0, 0) to cell (1, 1) of the 3 x 4 grid lands on those cells.
  ASSERT_NO_FATAL_FAILURE(ToFirstExtensionMonitor(kWallTab));
  EXPECT_EQ(SecondMonitorShows(grid, false), grid) << "the second monitor shows its grid again";
  x.Click(TabPoint(kWallTab));
  const QRect page = ToQRect(layout.PageRect());
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<uint8_t> pixel = x.Grab(QRect(page.topLeft() + QPoint(5, 5), QSize(1, 1)));
    return pixel.size() >= 3 && pixel[0] == 240 && pixel[1] == 240 && pixel[2] == 240;
  })) << "the wall's light canvas covers the page";
  x.Drag(CellCentre(page, 3, 4, 0), CellCentre(page, 3, 4, 4));
  ASSERT_TRUE(WaitFor([&] { return Wall().monitors.size() == 1; }));
  EXPECT_EQ(Wall().monitors[0].begin, 0);
  EXPECT_EQ(Wall().monitors[0].end, 4);
  Shot("wall_back");

  // The e-map page on the second monitor: its map, and the pop-up of the camera's point.
  ASSERT_NO_FATAL_FAILURE(ToFirstExtensionMonitor(kMapTab));
  ASSERT_NE(SecondMonitorShows(grid, true), 0u) << "the e-map page takes the second monitor";
  ASSERT_NO_FATAL_FAILURE(
      WorkThePopUp(second.topLeft() + QPoint(kCanvasLeft, kToolbarHeight) + kPoint, second, "map_popup"));

  // Back in the main window: the map on its place, the same point opens the pop-up there.
  ASSERT_NO_FATAL_FAILURE(ToFirstExtensionMonitor(kMapTab));
  EXPECT_EQ(SecondMonitorShows(grid, false), grid) << "the second monitor shows its grid again";
  x.Click(TabPoint(kMapTab));
  ASSERT_NO_FATAL_FAILURE(WorkThePopUp(page.topLeft() + kPoint, FirstMonitor(), "map_popup_back"));
}

INSTANTIATE_TEST_SUITE_P(Display, MonitorPagesRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
