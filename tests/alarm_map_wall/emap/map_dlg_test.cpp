// The map window: what a right click tells and offers, links and "Back",
// maps and sub-maps added through the dialog, deletions that stay deleted,
// dropped devices, zoom and move with the window's own cursors, and the
// points of alarmed devices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "alarm_map_wall/emap/add_map_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_store.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "common/full_disk.h"
#include "common/wait_for.h"
#include "core/config_files/save_failure.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "map_test_env.h"
#include "platform/files/paths.h"
#include "platform/windows/window_text.h"
#include "ui/pictures/cursor_file.h"

namespace {

struct PanelCalls {
  int refreshed = 0;
  std::vector<std::string> added;  // "map<parent"
  std::vector<std::string> selected;
  MapListPanel Hooks() {
    MapListPanel panel;
    panel.RefreshMapList = [this] { ++refreshed; };
    panel.AddMapItem = [this](const std::string& map, const std::string& parent) {
      added.push_back(map + "<" + parent);
    };
    panel.SelectMapItem = [this](const std::string& map) { selected.push_back(map); };
    return panel;
  }
};

struct MenuItem {
  int command;
  QString text;
  bool enabled;
};

class MapDlgTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    MakeJpg("site.jpg", 800, 600);
    MakeJpg("store.jpg", 400, 300);
    sitePicture_ = paths::FromNativePath(File("site.jpg"));
    storePicture_ = paths::FromNativePath(File("store.jpg"));
    // Site with Gate, Dock and a point of a device no longer listed; its
    // sub-map Store (linked at 300, 200) with Shelf; Yard on its own.
    WriteWithPython("map 0 " + Hex("Site") + " " + Hex(sitePicture_) + " - 0 0\n" + "map 1 " + Hex("Store") + " " +
                        Hex(storePicture_) + " " + Hex("Site") + " 300 200\n" + "map 0 " + Hex("Yard") + " " +
                        Hex(paths::FromNativePath(File("missing.jpg"))) + " - 0 0\n",
                    MapInfoFile(), File("none.dll"));
    WriteWithPython("point " + Hex("Site") + " " + Hex("Gate") + " 0 100 100\n" + "point " + Hex("Site") + " " +
                        Hex("Dock") + " 0 500 400\n" + "point " + Hex("Site") + " " + Hex("Gone") + " 0 600 300\n" +
                        "point " + Hex("Store") + " " + Hex("Shelf") + " 0 50 50\n",
                    File("none.dll"), MapDevInfoFile());
    AddDevice("Gate", 1, "192.168.1.20");
    AddDevice("Dock", 1, "192.168.1.21");
    AddDevice("Shelf", 1, "192.168.1.22");
    AddDevice("Gone", 1, "192.168.1.23");  // leaves the list once the window has its point
    main_.resize(1000, 700);
    main_.show();
    map_ = std::make_unique<CMapDlg>(&main_);
    map_->SetMainPanel(mainPanel_.Hooks());
    map_->SetPagePanel(pagePanel_.Hooks());
    map_->SetConfirm([this](const QString& text) {
      asked_.push_back(text);
      return answer_;
    });
    map_->SetMenuRunner([this](QMenu& menu, QPoint) -> QAction* {
      menu_.clear();
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        menu_.push_back({action->data().toInt(), action->text(), action->isEnabled()});
        if (action->data().toInt() == choose_) chosen = action;
      }
      return chosen;
    });
    ASSERT_TRUE(map_->Create(CMapDlg::IDD, &main_));
    g_lstDevInfo.remove_if([](const DevInfo& dev) { return FixedTextView(dev.DevName) == "Gone"; });
    map_->SetPlaceRect(QRect(0, 0, 800, 600));
    map_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
  }
  void TearDown() override {
    map_.reset();
    MapTest::TearDown();
  }

  const MenuItem* Item(int command) const {
    for (const MenuItem& item : menu_) {
      if (item.command == command) return &item;
    }
    return nullptr;
  }
  void RightClick(QPoint p, int choose = 0) {
    choose_ = choose;
    QTest::mouseClick(map_.get(), Qt::RightButton, {}, p);
    choose_ = 0;
  }
  void Click(QPoint p) { QTest::mouseClick(map_.get(), Qt::LeftButton, {}, p); }
  // A box's message, read and answered (a message stands until its OK).
  QString Notice(CResMsgDlg* box) const {
    const QString said = GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT));
    if (box->isVisible()) box->OnBnClickedOk();
    return said;
  }
  CMapStore Saved() const {
    CMapStore store;
    store.Load(paths::ProgramFolder());
    return store;
  }
  QRgb Pixel(QPoint p) { return map_->grab().toImage().pixel(p); }

  std::string sitePicture_;
  std::string storePicture_;
  QWidget main_;
  std::unique_ptr<CMapDlg> map_;
  PanelCalls mainPanel_;
  PanelCalls pagePanel_;
  std::vector<QString> asked_;
  bool answer_ = true;
  int choose_ = 0;
  std::vector<MenuItem> menu_;
};

TEST_F(MapDlgTest, ARightClickTellsWhatIsUnderThePointerAndOffersWhatFits) {
  RightClick(QPoint(100, 100));
  ASSERT_EQ(menu_.size(), 6u);
  EXPECT_EQ(menu_[0].text, "Add Map");
  EXPECT_EQ(menu_[5].text, "Back");
  EXPECT_FALSE(Item(CMapDlg::ID_ADD_SUB_MAP)->enabled) << "no map shown";
  EXPECT_TRUE(map_->InfoText().empty());

  map_->ShowMap("Site");
  ASSERT_EQ(map_->CurrentMap(), "Site");
  EXPECT_EQ(map_->PicturePath(), sitePicture_);
  EXPECT_FALSE(map_->Picture().IsNull());

  RightClick(QPoint(109, 91));  // within 10 pixels of Gate
  EXPECT_EQ(map_->SelectedDevice(), "Gate");
  EXPECT_EQ(map_->InfoText(), "Device Name:Gate\nDevice IP:192.168.1.20");
  EXPECT_TRUE(Item(CMapDlg::ID_DELETE_DEVICE)->enabled);
  EXPECT_TRUE(Item(CMapDlg::ID_ADD_SUB_MAP)->enabled);

  RightClick(QPoint(700, 50));  // nothing there, after a right click on a point
  EXPECT_TRUE(map_->SelectedDevice().empty());
  EXPECT_FALSE(Item(CMapDlg::ID_DELETE_DEVICE)->enabled);
  EXPECT_EQ(map_->InfoText(), "Map Path:" + sitePicture_ + "\nMap Name:Site");

  RightClick(QPoint(305, 195));  // the link of Store
  EXPECT_EQ(map_->InfoText(), "Map Path:" + storePicture_ + "\nChild Map Name:Store");

  RightClick(QPoint(600, 300), CMapDlg::ID_PROPERTY);  // a device no longer listed: no device line
  EXPECT_EQ(map_->SelectedDevice(), "Gone");
  EXPECT_EQ(map_->InfoText(), "Map Path:" + sitePicture_ + "\nMap Name:Site");
  ASSERT_TRUE(map_->MsgDlg()->isVisible());
  EXPECT_TRUE(Notice(map_->MsgDlg()).contains("Map Name:Site"));
}

TEST_F(MapDlgTest, ALinkOpensItsSubMapAndBackReturnsToTheParent) {
  map_->ShowMap("Site");
  map_->SetCursorMode(CMapDlg::kModeZoomIn);
  Click(QPoint(295, 205));
  EXPECT_EQ(map_->CurrentMap(), "Store");
  EXPECT_EQ(map_->PicturePath(), storePicture_);
  EXPECT_EQ(map_->CursorMode(), CMapDlg::kModePointer) << "a link puts the pointer back";
  EXPECT_EQ(mainPanel_.selected, (std::vector<std::string>{"Store"}));
  EXPECT_EQ(pagePanel_.selected, (std::vector<std::string>{"Store"}));

  RightClick(QPoint(700, 500), CMapDlg::ID_BACK);
  EXPECT_EQ(map_->CurrentMap(), "Site");
  EXPECT_EQ(mainPanel_.selected.back(), "Site");
  EXPECT_EQ(pagePanel_.selected.back(), "Site");
  RightClick(QPoint(700, 500), CMapDlg::ID_BACK);
  EXPECT_EQ(map_->CurrentMap(), "Site") << "a top-level map has nowhere to go back to";

  // A point of a device no longer listed does nothing; a listed one opens the pop-up.
  Click(QPoint(600, 300));
  EXPECT_FALSE(map_->VideoDlg()->isVisible());
  Click(QPoint(100, 100));
  ASSERT_TRUE(map_->VideoDlg()->isVisible());
  EXPECT_EQ(GetWindowTextW(map_->VideoDlg()), "Gate");
  const QRect popup = map_->VideoDlg()->geometry();
  EXPECT_EQ(popup.size(), QSize(352, 288));
  EXPECT_EQ(popup.topLeft() + QPoint(352, 288), map_->mapToGlobal(QPoint(400, 300))) << "its corner at the centre";
}

TEST_F(MapDlgTest, MapsAndSubMapsAreAddedThroughTheDialog) {
  CAddMapDlg* dlg = map_->AddMapDlg();
  const std::string plan = paths::FromNativePath(File("plan.jpg"));
  dlg->SetFileChooser([this](QWidget*) { return QString::fromStdString(File("plan.jpg")); });
  RightClick(QPoint(10, 10), CMapDlg::ID_ADD_MAP);
  ASSERT_TRUE(dlg->isVisible());
  EXPECT_EQ(GetWindowTextW(dlg), "Add Map");
  EXPECT_EQ(GetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_BROWSE)), "Browser");
  QTest::keyClicks(dlg->GetDlgItem(CAddMapDlg::IDC_NAME), "Plant");
  QTest::mouseClick(static_cast<QWidget*>(dlg->GetDlgItem(CAddMapDlg::IDC_ADD)), Qt::LeftButton);
  EXPECT_TRUE(dlg->isVisible()) << "no picture: the dialog stays";
  EXPECT_EQ(Notice(dlg->MsgDlg()), "please select the map!");
  dlg->OnBnClickedBrowse();
  EXPECT_EQ(GetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_PATH)), QString::fromStdString(File("plan.jpg")));
  dlg->OnBnClickedAdd();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(map_->CurrentMap(), "Plant");
  EXPECT_EQ(mainPanel_.added, (std::vector<std::string>{"Plant<"}));
  EXPECT_TRUE(pagePanel_.added.empty()) << "the page is in the main window";
  const CMapStore afterPlant = Saved();  // the records are the store's: it lives as long as they are read
  const MapInfo* saved = afterPlant.FindMap("Plant");
  ASSERT_NE(saved, nullptr) << "saved at once";
  EXPECT_EQ(FieldText(saved->szPicture), plan);
  EXPECT_EQ(saved->nType, 0);

  // A sub-map of the shown map, linked where the menu was opened; the page on a monitor of its own.
  map_->SetPageOnExtScreen(true);
  RightClick(QPoint(420, 310), CMapDlg::ID_ADD_SUB_MAP);
  EXPECT_EQ(map_->AddMode(), 1);
  EXPECT_TRUE(GetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_NAME)).isEmpty()) << "opened with empty edits";
  SetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_NAME), "Hall");
  SetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_PATH), "/plans/hall.jpg");
  dlg->OnBnClickedAdd();
  EXPECT_EQ(map_->CurrentMap(), "Hall");
  EXPECT_EQ(pagePanel_.added, (std::vector<std::string>{"Hall<Plant"}));
  const CMapStore afterHall = Saved();
  const MapInfo* hall = afterHall.FindMap("Hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->nType, 1);
  EXPECT_EQ(FieldText(hall->szParent), "Plant");
  EXPECT_EQ(hall->x, 420);
  EXPECT_EQ(hall->y, 310);

  // A name that exists: the map window says so and the dialog closes.
  RightClick(QPoint(10, 10), CMapDlg::ID_ADD_MAP);
  SetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_NAME), "Site");
  SetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_PATH), "/plans/other.jpg");
  dlg->OnBnClickedAdd();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(Notice(map_->MsgDlg()), "The map name exist, please input again!");
  EXPECT_EQ(map_->Store().Maps().size(), 5u);
  SetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_PATH), "");
  dlg->OnBnClickedAdd();
  EXPECT_EQ(Notice(dlg->MsgDlg()), "please select the map!");
  SetWindowTextW(dlg->GetDlgItem(CAddMapDlg::IDC_NAME), "");
  dlg->OnBnClickedAdd();
  EXPECT_EQ(Notice(dlg->MsgDlg()), "Please enter the map name!");
}

// Deleting the shown map takes its sub-maps and their points (the question
// covers them) and is saved at once; a sub-map's parent is shown then.
TEST_F(MapDlgTest, ADeletedMapTakesItsSubMapsAndPointsAndStaysDeleted) {
  map_->ShowMap("Store");
  answer_ = false;
  RightClick(QPoint(700, 500), CMapDlg::ID_DELETE_MAP);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "The map have device, are you sure to delete?");
  EXPECT_NE(map_->Store().FindMap("Store"), nullptr) << "cancelled";
  answer_ = true;
  RightClick(QPoint(700, 500), CMapDlg::ID_DELETE_MAP);
  EXPECT_EQ(map_->CurrentMap(), "Site");
  EXPECT_EQ(mainPanel_.refreshed, 1);
  EXPECT_EQ(mainPanel_.selected.back(), "Site");
  EXPECT_EQ(Saved().FindMap("Store"), nullptr);
  EXPECT_EQ(Saved().FindPoint("Shelf"), nullptr);
  EXPECT_NE(Saved().FindPoint("Gate"), nullptr);

  // Site goes with everything on it; Yard stays.
  map_->ShowMap("Site");
  map_->AddMap("Annex", "/annex.jpg");
  map_->ShowMap("Site");
  RightClick(QPoint(700, 500), CMapDlg::ID_DELETE_MAP);
  EXPECT_EQ(asked_.size(), 3u);
  EXPECT_TRUE(map_->CurrentMap().empty());
  EXPECT_TRUE(map_->PicturePath().empty());
  const CMapStore saved = Saved();
  ASSERT_EQ(saved.Maps().size(), 2u);
  EXPECT_EQ(FieldText(saved.Maps()[0].szName), "Yard");
  EXPECT_TRUE(saved.Points().empty());

  // A map without points goes without a question.
  map_->ShowMap("Annex");
  RightClick(QPoint(700, 500), CMapDlg::ID_DELETE_MAP);
  EXPECT_EQ(asked_.size(), 3u);
  EXPECT_EQ(Saved().FindMap("Annex"), nullptr);
}

TEST_F(MapDlgTest, DeletedPointsStayDeletedAtTheNextStart) {
  map_->ShowMap("Site");
  RightClick(QPoint(500, 400), CMapDlg::ID_DELETE_DEVICE);
  EXPECT_EQ(map_->Store().FindPoint("Dock"), nullptr);
  EXPECT_EQ(Saved().FindPoint("Dock"), nullptr) << "saved at once";
  map_->RemoveDevicePoint("Shelf");  // a device deleted: its point on any map
  EXPECT_EQ(Saved().FindPoint("Shelf"), nullptr);
  map_->RemoveDevicePoint("Nobody");
  EXPECT_EQ(map_->Store().Points().size(), 2u);
  // And the window made anew loads what was saved, but the point of the
  // device no longer listed: it is forgotten when read.
  CMapDlg next(&main_);
  next.Create(CMapDlg::IDD, &main_);
  EXPECT_EQ(next.Store().Points().size(), 1u);
  EXPECT_EQ(ReadBytes(MapDevInfoFile()).size(), kMapDevInfoSize) << "and the file with it";
}

TEST_F(MapDlgTest, ADroppedDeviceBecomesAPointAndMovesOnlyWhenConfirmed) {
  DevInfo& yard = AddDevice("Yard cam", 1, "192.168.1.30");
  map_->AddDevicePoint(map_->mapToGlobal(QPoint(5, 5)).x(), 0, &yard);
  EXPECT_EQ(map_->Store().FindPoint("Yard cam"), nullptr) << "no map shown: the drop has no place";

  map_->ShowMap("Site");
  const QPoint drop = map_->mapToGlobal(QPoint(250, 120));
  map_->AddDevicePoint(drop.x(), drop.y(), &yard);
  const CMapStore placed = Saved();  // the records are the store's: it lives as long as they are read
  const MapDevInfo* point = placed.FindPoint("Yard cam");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(FieldText(point->szMapName), "Site");
  EXPECT_EQ(point->x, 250);
  EXPECT_EQ(point->y, 120);
  EXPECT_TRUE(asked_.empty());

  map_->ShowMap("Store");
  const QPoint again = map_->mapToGlobal(QPoint(60, 70));
  answer_ = false;
  map_->AddDevicePoint(again.x(), again.y(), &yard);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "The device has set, are you sure to change?");
  EXPECT_EQ(FieldText(map_->Store().FindPoint("Yard cam")->szMapName), "Site");
  answer_ = true;
  map_->AddDevicePoint(again.x(), again.y(), &yard);
  EXPECT_EQ(map_->Store().Points().size(), 5u) << "moved, not added";
  const CMapStore moved = Saved();
  point = moved.FindPoint("Yard cam");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(FieldText(point->szMapName), "Store");
  EXPECT_EQ(point->x, 60);
}

// Zoom steps, a move held over the client, and cursors that are the map
// window's own: over an icon the pointing hand, elsewhere the mode's cursor.
TEST_F(MapDlgTest, ZoomAndMoveKeepTheirLimitsAndTheCursorsStayInTheWindow) {
  QWidget other(&main_);
  other.setGeometry(850, 10, 100, 100);
  other.show();
  const Qt::CursorShape otherShape = other.cursor().shape();
  map_->SetCursorMode(CMapDlg::kModeZoomIn);
  EXPECT_EQ(map_->CursorMode(), CMapDlg::kModePointer) << "no map shown: no mode";

  map_->ShowMap("Site");  // its picture is 800 x 600, as big as the client: no zoom
  map_->SetCursorMode(CMapDlg::kModeZoomIn);
  Click(QPoint(700, 500));
  EXPECT_EQ(map_->PictureRect(), QRect(0, 0, 800, 600));

  map_->AddMap("Big", paths::FromNativePath(MakeJpg("big.jpg", 1800, 1300)).c_str());
  ASSERT_EQ(map_->Picture().NaturalSize(), QSize(1800, 1300));
  map_->SetCursorMode(CMapDlg::kModeZoomIn);
  const QCursor big = LoadCursorFile(paths::FromNativePath(File("Images/big.cur")));
  EXPECT_EQ(map_->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(map_->cursor().pixmap().toImage(), big.pixmap().toImage());
  EXPECT_EQ(map_->cursor().hotSpot(), big.hotSpot());
  Click(QPoint(700, 500));
  EXPECT_EQ(map_->PictureRect(), QRect(-100, -70, 1000, 740));  // (1800-800)/10, (1300-600)/10
  for (int i = 0; i < 6; ++i) Click(QPoint(700, 500));
  EXPECT_EQ(map_->PictureRect(), QRect(-500, -350, 1800, 1300)) << "no larger than the picture";
  map_->SetCursorMode(CMapDlg::kModeZoomOut);
  Click(QPoint(700, 500));
  EXPECT_EQ(map_->PictureRect(), QRect(-400, -280, 1600, 1160));

  // Move: the picture follows the pointer and keeps covering the client.
  map_->SetCursorMode(CMapDlg::kModeMove);
  QTest::mousePress(map_.get(), Qt::LeftButton, {}, QPoint(400, 300));
  EXPECT_TRUE(map_->IsPanning());
  QTest::mouseMove(map_.get(), QPoint(450, 320));
  EXPECT_EQ(map_->PictureRect().topLeft(), QPoint(-350, -260));
  QTest::mouseMove(map_.get(), QPoint(790, 590));  // the top edge reaches the client's and stays there
  EXPECT_EQ(map_->PictureRect().topLeft(), QPoint(-10, 0));
  QTest::mouseMove(map_.get(), QPoint(5, 5));  // the bottom edge, likewise
  EXPECT_EQ(map_->PictureRect().topLeft(), QPoint(-795, -560));
  EXPECT_EQ(map_->PictureRect().size(), QSize(1600, 1160));
  QTest::mouseRelease(map_.get(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(map_->IsPanning());
  QTest::mouseMove(map_.get(), QPoint(300, 300));
  EXPECT_EQ(map_->PictureRect().topLeft(), QPoint(-795, -560));

  // Back to the pointer: the map shows whole again; a click away from icons does nothing.
  map_->SetCursorMode(CMapDlg::kModePointer);
  EXPECT_EQ(map_->PictureRect(), QRect(0, 0, 800, 600));
  Click(QPoint(300, 300));
  EXPECT_EQ(map_->PictureRect(), QRect(0, 0, 800, 600));

  map_->ShowMap("Site");
  QTest::mouseMove(map_.get(), QPoint(102, 98));
  EXPECT_EQ(map_->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(map_.get(), QPoint(200, 200));
  EXPECT_EQ(map_->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "nothing set for the whole program";
  EXPECT_EQ(other.cursor().shape(), otherShape);
  EXPECT_EQ(main_.cursor().shape(), Qt::ArrowCursor);
}

// The alarm look reaches the device's point on the map shown, and shows at once.
TEST_F(MapDlgTest, AnAlarmedPointShowsItsAlarmIconOnTheMapShownOnly) {
  map_->ShowMap("Site");
  const QPoint plate(100, 90);  // inside the icon's round plate
  const QColor normal(Pixel(plate));
  EXPECT_GT(normal.blue(), normal.red()) << "the blue plate of a camera";
  map_->SetDeviceAlarm("Gate", 1);
  EXPECT_EQ(map_->Store().FindPoint("Gate")->nAlarm, 1);
  const QColor alarm(Pixel(plate));
  EXPECT_GT(alarm.red(), alarm.blue()) << "the red plate of an alarm";
  map_->SetDeviceAlarm("Shelf", 1);  // on Store, not shown
  EXPECT_EQ(map_->Store().FindPoint("Shelf")->nAlarm, 0);
  map_->SetDeviceAlarm("Gate", 0);
  EXPECT_EQ(QColor(Pixel(plate)), normal);

  // In a zoomed and moved view the alarm changes the point's icon only: the
  // user's zoom and move stay as they were, blink after blink.
  map_->AddMap("Big", paths::FromNativePath(MakeJpg("big.jpg", 1800, 1300)).c_str());
  const QPoint drop = map_->mapToGlobal(QPoint(200, 200));
  answer_ = true;
  map_->AddDevicePoint(drop.x(), drop.y(), FindDevInfoByName("Dock"));
  map_->SetCursorMode(CMapDlg::kModeZoomIn);
  Click(QPoint(700, 500));
  Click(QPoint(700, 500));
  map_->SetCursorMode(CMapDlg::kModeMove);
  QTest::mousePress(map_.get(), Qt::LeftButton, {}, QPoint(400, 300));
  QTest::mouseMove(map_.get(), QPoint(350, 260));
  QTest::mouseRelease(map_.get(), Qt::LeftButton, {}, QPoint(350, 260));
  const QRect view = map_->PictureRect();
  ASSERT_NE(view, QRect(0, 0, 800, 600));
  const QPoint dockPlate(200, 190);
  const QColor dockNormal(Pixel(dockPlate));
  for (int tick = 0; tick < 4; ++tick) {
    map_->SetDeviceAlarm("Dock", tick % 2 == 0 ? 1 : 0);
    EXPECT_EQ(map_->PictureRect(), view) << tick;
    const QColor plateNow(Pixel(dockPlate));
    if (tick % 2 == 0) EXPECT_GT(plateNow.red(), plateNow.blue()) << tick;
    else EXPECT_EQ(plateNow, dockNormal) << tick;
  }
}

// The picture is stretched over the window: a map's places are measured in
// the window they were placed in, and a window of another size (another
// screen) shows each on the same spot of the picture, for drawing and for
// clicks; a place made there is measured the same way. A map placed before
// sizes were kept shows its places as window pixels.
TEST_F(MapDlgTest, PlacesKeepTheirSpotOfThePictureInAWindowOfAnotherSize) {
  map_->AddMap("Hall", sitePicture_.c_str());  // placed in the 800 x 600 window
  const QPoint drop = map_->mapToGlobal(QPoint(400, 300));
  map_->AddDevicePoint(drop.x(), drop.y(), FindDevInfoByName("Dock"));
  CMapStore saved = Saved();
  EXPECT_EQ(saved.PlaceSize("Hall").cx, 800);
  EXPECT_EQ(saved.PlaceSize("Hall").cy, 600);
  EXPECT_EQ(saved.FindPoint("Dock")->x, 400);

  // Another start, on a screen where the window is 600 x 450.
  map_.reset();
  map_ = std::make_unique<CMapDlg>(&main_);
  map_->SetConfirm([](const QString&) { return true; });
  map_->SetMenuRunner([this](QMenu& menu, QPoint) -> QAction* {
    menu_.clear();
    for (QAction* action : menu.actions())
      menu_.push_back({action->data().toInt(), action->text(), action->isEnabled()});
    return nullptr;
  });
  ASSERT_TRUE(map_->Create(CMapDlg::IDD, &main_));
  map_->SetPlaceRect(QRect(0, 0, 600, 450));
  map_->show();
  map_->ShowMap("Hall");
  const QColor plate(Pixel(QPoint(300, 215)));  // the icon's plate over its place (300, 225)
  EXPECT_GT(plate.blue(), plate.red()) << "the camera's icon on its spot";
  RightClick(QPoint(300, 225));
  EXPECT_EQ(map_->SelectedDevice(), "Dock");
  RightClick(QPoint(400, 300));
  EXPECT_EQ(map_->SelectedDevice(), "") << "nothing where the window's pixel was";

  // Placed here, measured in the map's size.
  const QPoint here = map_->mapToGlobal(QPoint(150, 75));
  map_->AddDevicePoint(here.x(), here.y(), FindDevInfoByName("Gate"));
  saved = Saved();
  EXPECT_EQ(saved.FindPoint("Gate")->x, 200);
  EXPECT_EQ(saved.FindPoint("Gate")->y, 100);
  EXPECT_EQ(saved.PlaceSize("Hall").cx, 800) << "the map keeps its size";

  // Store was placed before sizes were kept: its point is where its pixels say.
  map_->ShowMap("Store");
  RightClick(QPoint(50, 50));
  EXPECT_EQ(map_->SelectedDevice(), "Shelf");
}

// A map whose picture is missing still shows its points; a picture that
// comes whole from the worker is drawn.
TEST_F(MapDlgTest, AMapWithoutItsPictureStillShowsItsPoints) {
  map_->AddDevicePoint(0, 0, FindDevInfoByName("Gate"));
  map_->ShowMap("Yard");
  EXPECT_EQ(map_->CurrentMap(), "Yard");
  EXPECT_TRUE(map_->Picture().IsNull());
  answer_ = true;
  const QPoint drop = map_->mapToGlobal(QPoint(100, 100));
  map_->AddDevicePoint(drop.x(), drop.y(), FindDevInfoByName("Gate"));
  const QColor plate(Pixel(QPoint(100, 90)));
  EXPECT_GT(plate.blue(), plate.red());

  map_->AddMap("Large", paths::FromNativePath(MakeJpg("large.jpg", 3200, 2400)).c_str());
  EXPECT_FALSE(map_->Picture().IsWhole());
  EXPECT_TRUE(WaitFor([&] { return map_->Picture().IsWhole(); }, 60000));
}

}  // namespace

// A point placed while the disk is full: the window says the map files were
// not written (their old bytes stay whole) and keeps the point; the window's
// end writes it once there is room, and names the files for the exit when
// there is still none.
TEST_F(MapDlgTest, APointPlacedOnAFullDiskIsSaidNotSavedAndWrittenLater) {
  DevInfo& yard = AddDevice("Yard cam", 1, "192.168.1.30");
  map_->ShowMap("Site");
  const std::string before = ReadBytes(MapDevInfoFile());
  {
    FullDisk full;
    const QPoint drop = map_->mapToGlobal(QPoint(250, 120));
    map_->AddDevicePoint(drop.x(), drop.y(), &yard);
    ASSERT_TRUE(map_->MsgDlg()->isVisible());
    EXPECT_EQ(Notice(map_->MsgDlg()),
              "Not saved: the file MapData/MapInfo.dll cannot be written (is the disk full?). The change is kept and "
              "written with the next save.");
  }
  EXPECT_TRUE(ReadBytes(MapDevInfoFile()) == before);
  EXPECT_EQ(Saved().FindPoint("Yard cam"), nullptr);
  EXPECT_NE(map_->Store().FindPoint("Yard cam"), nullptr);
  map_.reset();
  EXPECT_NE(Saved().FindPoint("Yard cam"), nullptr) << "written when the window went";
  EXPECT_TRUE(UnsavedFiles().empty());

  // Still no room when the window goes: its files are left for the exit to name.
  map_ = std::make_unique<CMapDlg>(&main_);
  map_->Create(CMapDlg::IDD, &main_);
  map_->ShowMap("Site");
  {
    FullDisk full;
    map_->RemoveDevicePoint("Yard cam");
    map_.reset();
  }
  const std::vector<std::string> unsaved = UnsavedFiles();
  EXPECT_EQ(unsaved.size(), 3u) << "the maps, the points and their place sizes";
  for (const std::string& file : unsaved) NoteSavedFile(file);
  EXPECT_NE(Saved().FindPoint("Yard cam"), nullptr) << "the old file stays whole";
}
