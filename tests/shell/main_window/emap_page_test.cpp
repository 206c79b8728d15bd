// The e-map page in the main window: its maps in the device list's map list,
// a camera dragged from the tree onto the map, the point blinking for ten
// ticks of the main window's alarm timer, and the page on an extension
// monitor with its own map list and mouse-mode buttons.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_store.h"
#include "common/wait_for.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "shell/dev_records.h"
#include "shell/device_tree/alarm_blink.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/main_window/module_rights.h"
#include "shell/main_window_fixture.h"
#include "shell/navigation/page_dlg.h"

namespace {

class EmapPageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(UseEnglishTexts());
    namespace fs = std::filesystem;
    fs::create_directory(folder_.File("MapData"));
    for (const char* icon : {"Point.png", "camera.png", "camera_alarm.png"})
      fs::copy_file(paths::NativePath(programFolder_ + "MapData/" + icon),
                    folder_.File(std::string("MapData/") + icon));
    CMapStore maps;
    maps.AddMap("Floor", programFolder_ + "Resources/emap/FloorPlan.jpg", 0, "", POINT{});
    maps.AddMap("Office", programFolder_ + "Resources/emap/FloorPlan.jpg", 1, "Floor", POINT{300, 200});
    maps.Save(paths::ProgramFolder());
    g_lstDevGroupInfo = {Group("Entrance")};
    g_lstDevInfo = {Dev("Front Door", "Front Door", 1, "Entrance", 1), Dev("Back Door", "Back Door", 1, "Entrance", 1)};
  }
  static QTreeWidgetItem* Item(QTreeWidget* tree, const char* text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if ((*it)->text(0) == text) return *it;
    }
    return nullptr;
  }
  // Drags a tree item onto a point of the map window.
  static void DragOntoMap(CDeviceListDlg* panel, const char* text, CMapDlg* map, QPoint at) {
    QTreeWidget* tree = panel->GetTree();
    QTreeWidgetItem* item = Item(tree, text);
    ASSERT_NE(item, nullptr) << text;
    QWidget* viewport = tree->viewport();
    const QPoint start = tree->visualItemRect(item).center();
    const QPoint drop = viewport->mapFromGlobal(map->mapToGlobal(at));
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(0, 12));
    QTest::mouseMove(viewport, drop);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, drop);
  }
};

TEST_F(EmapPageTest, ADraggedCameraBecomesAPointThatBlinksForTenTicks) {
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));  // the tree and the timers are there
  dlg.KillTimer(CVistarelDlg::TIMER_ALARM_BLINK);                            // this test ticks it
  CMapDlg* map = dlg.m_pMapManagerDlg->m_pMapDlg;
  CDeviceListDlg* panel = dlg.m_pDeviceListDlg;
  dlg.ShowMapModule();
  EXPECT_TRUE(dlg.m_pMapManagerDlg->isVisible());
  EXPECT_FALSE(dlg.m_pMapManagerDlg->PanelWidget()->isVisible()) << "in the main window its panel is the main one";

  // The map list opens the first map; its sub-map sits under it.
  panel->ShowMapList();
  EXPECT_EQ(map->CurrentMap(), "Floor");
  QTreeWidgetItem* office = Item(panel->GetTree(), "Office");
  ASSERT_NE(office, nullptr);
  EXPECT_EQ(office->parent()->text(0), "Floor");
  map->AddMap("Annex", "/plans/annex.jpg");
  ASSERT_NE(Item(panel->GetTree(), "Annex"), nullptr) << "a new map joins the list shown";
  panel->ShowMapList();
  map->ShowMap("Floor");

  panel->ShowOriginalGroup();
  map->AddMap("Garage", "/plans/garage.jpg");
  EXPECT_EQ(Item(panel->GetTree(), "Garage"), nullptr) << "the device tree gets no map items";
  map->ShowMap("Floor");
  DragOntoMap(panel, "Front Door", map, QPoint(250, 160));
  const MapDevInfo* point = map->Store().FindPoint("Front Door");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->x, 250);
  EXPECT_EQ(point->y, 160);
  CMapStore saved;
  saved.Load(paths::ProgramFolder());
  ASSERT_NE(saved.FindPoint("Front Door"), nullptr) << "saved at once";

  // An alarm of the camera: ten ticks of the timer blink its point, then it stops.
  DevInfo& door = g_lstDevInfo.front();
  StartAlarmBlink(door.bAlarmFlag, door.nAlarmBlinkCount);
  std::vector<int> looks;
  for (int tick = 0; tick < 12; ++tick) {
    dlg.OnTimer(CVistarelDlg::TIMER_ALARM_BLINK);
    looks.push_back(map->Store().FindPoint("Front Door")->nAlarm);
  }
  EXPECT_EQ(looks, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(door.bAlarmFlag, 0);

  // Outside the e-map module the map is left alone.
  dlg.ShowVideoModule();
  StartAlarmBlink(door.bAlarmFlag, door.nAlarmBlinkCount);
  dlg.OnTimer(CVistarelDlg::TIMER_ALARM_BLINK);
  EXPECT_EQ(map->Store().FindPoint("Front Door")->nAlarm, 0);
}

TEST_F(EmapPageTest, OnAMonitorOfItsOwnThePageShowsItsMapListAndMouseModes) {
  g_nMonitorMode = 1;  // the multi-screen option
  CVistarelDlg& dlg = Open(1024, 768, 1);
  CMapManagerDlg* page = dlg.m_pMapManagerDlg;
  dlg.m_pPageDlg->OnTabRButtonDown(1017, QPoint(10, 10));
  dlg.m_pPageDlg->GetMonitorMenu()->hide();
  dlg.m_pPageDlg->GetMonitorMenu()->actions()[0]->trigger();
  ASSERT_EQ(page->IsActive(), 1);
  EXPECT_EQ(page->geometry(), QRect(1024, 0, 1024, 768));
  ASSERT_NE(page->m_pDevListDlg, nullptr);
  EXPECT_TRUE(page->PanelWidget()->isVisible());
  EXPECT_EQ(page->PanelWidget()->geometry(), QRect(0, 40, 220, 728));
  EXPECT_EQ(page->m_pDevListDlg->GetGroupMode(), CDeviceListDlg::kModeMapList);
  EXPECT_EQ(page->m_pMapDlg->CurrentMap(), "Floor") << "its map list opened the first map";
  EXPECT_EQ(page->m_pMapDlg->geometry(), QRect(225, 40, 1024 - 225, 768 - 40));
  CVideoToolbarDlg* toolbar = page->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(toolbar->isVisible());
  EXPECT_EQ(toolbar->GetPageActive(), 1);
  toolbar->OnCommand(vtb::IDC_ZOOM_IN);
  EXPECT_EQ(page->m_pMapDlg->CursorMode(), CMapDlg::kModeZoomIn);

  // A new map goes into the page's own list there; a click on it opens it.
  page->m_pMapDlg->AddMap("Roof", "/plans/roof.jpg");
  QTreeWidgetItem* roof = Item(page->m_pDevListDlg->GetTree(), "Roof");
  ASSERT_NE(roof, nullptr);
  page->m_pMapDlg->ShowMap("Floor");
  QTreeWidget* tree = page->m_pDevListDlg->GetTree();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(roof).center());
  EXPECT_EQ(page->m_pMapDlg->CurrentMap(), "Roof");

  // Back in the main window: the main panel and toolbar serve it again.
  dlg.m_pPageDlg->OnTabRButtonDown(1017, QPoint(10, 10));
  dlg.m_pPageDlg->GetMonitorMenu()->hide();
  dlg.m_pPageDlg->GetMonitorMenu()->actions()[0]->trigger();
  EXPECT_EQ(page->IsActive(), 0);
  EXPECT_FALSE(page->PanelWidget()->isVisible());
  EXPECT_FALSE(toolbar->isVisible());
  EXPECT_EQ(toolbar->GetPageActive(), 0);
  dlg.ShowMapModule();
  const RECT place = dlg.Layout().PageRect();
  EXPECT_EQ(page->geometry(), QRect(place.left, place.top, place.right - place.left, place.bottom - place.top));
  EXPECT_EQ(page->m_pMapDlg->geometry(), QRect(QPoint(0, 0), page->size()));
}

}  // namespace
