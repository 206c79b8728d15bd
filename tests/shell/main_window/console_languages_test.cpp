// The console in each language the program ships: every text of the main
// window's panels fits its control, every string the windows ask for is in
// both string tables, and screenshots a person looks at (main window with four
// cameras playing, PTZ panel open, configuration manager).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/add_map_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_store.h"
#include "alarm_map_wall/emap/map_video_dlg.h"

#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "common/label_contrast.h"
#include "common/text_fit.h"
#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/message_box/res_msg_layout.h"
#include "core/program/startup_settings.h"
#include "core/stores/app_data.h"
#include "core/text/fixed_text.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/ptz/ptz_dlg.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "maker/gimbro/gimbro.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/threads/critical_section.h"
#include "platform/windows/control_id.h"
#include "records/playback/play_back_toll_bar.h"
#include "records/playback/time_bar_geometry.h"
#include "records/search/search_rec_dlg.h"
#include "rtsp_test_server.h"
#include "settings/local/sys_setting_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/shell/main_window_pages.h"
#include "ui/controls/draw_text.h"
#include "ui/controls/image_button.h"
#include "ui/controls/transparent_static.h"

namespace {

struct Language {
  const char* library;  // the string table
  int code;             // g_nLanguage
  const char* suffix;   // of the screenshots' names
};
const Language kLanguages[] = {{"LangSC.dll", 0, "sc"}, {"LangEn.dll", 1, "en"}};
void PrintTo(const Language& language, std::ostream* os) { *os << language.library; }

// The ids a string-table file holds.
std::set<UINT> TableIds(const std::string& file) {
  QFile xml(QString::fromStdString(file));
  EXPECT_TRUE(xml.open(QIODevice::ReadOnly)) << file;
  std::set<UINT> ids;
  static const QRegularExpression id(QStringLiteral("<String id=\"(\\d+)\""));
  for (auto it = id.globalMatch(QString::fromUtf8(xml.readAll())); it.hasNext();)
    ids.insert(it.next().captured(1).toUInt());
  return ids;
}

class ConsoleLanguageTest : public MainWindowTest, public testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    QApplication::setFont(DialogFont());  // as the program sets it
    // The program's pictures and string tables, as the program folder holds them.
    for (const char* sub : {"Images", "Resources/png", "Lang"}) {
      std::filesystem::create_directories(folder_.File(sub));
      std::filesystem::copy(programFolder_ + sub, folder_.File(sub), std::filesystem::copy_options::recursive);
    }
    g_strTitle = "Vemo";
    g_nLanguage = GetParam().code;
    ASSERT_TRUE(LoadLanguageLibrary(GetParam().library));
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    QApplication::setFont(font_);
    FreeLanguageLibrary();
    g_nLanguage = 0;
  }

  void AddCameras(int port) {
    g_lstDevGroupInfo = {Group("Entrance"), Group("Warehouse")};
    const char* names[] = {"Front Door", "Lobby", "Loading Bay", "Yard"};
    for (int i = 0; i < 4; ++i) {
      DevInfo camera = Dev(names[i], names[i], 1, i < 2 ? "Entrance" : "Warehouse", 1);
      CopyFixedText(camera.IPAddr, "127.0.0.1");
      camera.VideoPort = port;
      camera.RtpOverRtsp = 1;
      g_lstDevInfo.push_back(camera);
    }
  }

  // The floor plan of the demo as a map named in the interface's language,
  // with a sub-map and the cameras placed on it (client points of the map
  // window on a 1920 x 1080 screen).
  std::string AddFloorPlan() {
    namespace fs = std::filesystem;
    fs::create_directories(folder_.File("MapData"));
    for (const char* icon : {"Point.png", "camera.png", "camera_alarm.png"})
      fs::copy_file(programFolder_ + "MapData/" + icon, folder_.File(std::string("MapData/") + icon));
    const std::string plan = codepage::Utf8ToGbk(GetParam().code == 0 ? "一楼平面图" : "Ground floor");
    const std::string office = codepage::Utf8ToGbk(GetParam().code == 0 ? "办公室" : "Offices");
    CMapStore maps;
    maps.AddMap(plan, programFolder_ + "Resources/emap/FloorPlan.jpg", 0, "", POINT{});
    maps.AddMap(office, programFolder_ + "Resources/emap/FloorPlan.jpg", 1, plan, POINT{1000, 120});
    const std::pair<const char*, POINT> points[] = {
        {"Front Door", {319, 144}}, {"Lobby", {839, 259}}, {"Loading Bay", {470, 575}}, {"Yard", {1241, 594}}};
    for (const auto& [name, at] : points) maps.PlacePoint(plan, name, at);
    maps.Save(paths::ProgramFolder());
    return plan;
  }

  const QFont font_ = QApplication::font();

  void Save(QWidget* widget, const std::string& name) {
    const QString folder = QString::fromStdString(programFolder_) + "screenshots/";
    QDir().mkpath(folder);
    ASSERT_TRUE(widget->grab().save(folder + QString::fromStdString(name) + "_" + GetParam().suffix + ".png"));
  }
};

// The texts a person sees in a window: labels, buttons, captions, titles,
// tabs, list and tree items and column titles of the shown widgets.
QStringList ShownTexts(const QWidget* root) {
  QStringList texts;
  std::vector<const QWidget*> widgets = {root};
  for (const QWidget* child : root->findChildren<QWidget*>()) widgets.push_back(child);
  for (const QWidget* w : widgets) {
    if (w != root && !w->isVisibleTo(root)) continue;
    if (w->window() != root->window()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) texts << button->text();
    if (const auto* image = dynamic_cast<const CImageButton*>(w))
      texts << QString::fromStdWString(image->GetCaptionW());
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) texts << group->title();
    if (const auto* tabs = qobject_cast<const QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (const auto* list = qobject_cast<const QListWidget*>(w))
      for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()) {
      const QAbstractItemModel* model = view->model();
      for (int c = 0; c < model->columnCount(); ++c) texts << model->headerData(c, Qt::Horizontal).toString();
    }
  }
  return texts;
}

// The texts of the menu that `open` opens (its submenus' too); the menu is
// closed again.
QStringList MenuTexts(const std::function<void()>& open) {
  QStringList texts;
  std::function<void(const QMenu*)> collect = [&](const QMenu* menu) {
    for (const QAction* action : menu->actions()) {
      texts << action->text();
      if (action->menu() != nullptr) collect(action->menu());
    }
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      collect(menu);
      menu->close();
    }
  });
  poll.start(20);
  open();
  return texts;
}

// Words of the Latin alphabet in a Chinese text: what the string tables
// should have given. Names of things (devices and groups the test made, "IP",
// "NVR" ...), protocols, file formats, the PTZ plug-in's name and units, and
// the stream labels a video server's channel names end in are not words to
// translate.
QStringList LatinWords(const QStringList& texts) {
  static const QSet<QString> names = {
      "Front", "Door", "Entrance", "Vemo",    "IPC",     "NVR",     "DVR",     "DVS",    "VSS",    "PTZ",
      "IP",    "IO",   "ID",       "MAC",     "DNS",     "Decoder", "Video",   "Switch", "Server", "QCIF",
      "CIF",   "HD",   "D1",       "MB",      "GB",      "KB",      "PAL",     "NTSC",   "G711",   "AAC",
      "SD1",   "SD2",  "USB",      "Tarnex",  "BMP",     "JPG",     "UDP",     "TCP",    "RTSP",   "VMQ",
      "NAT",   "DNS1", "DNS2",     "Stream1", "Stream2", "Stream3", "Stream4", "Stream5"};
  static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
  QStringList found;
  for (const QString& text : texts) {
    for (auto it = word.globalMatch(text); it.hasNext();) {
      const QString w = it.next().captured();
      if (w.size() >= 2 && !names.contains(w)) found << text;
    }
  }
  found.removeDuplicates();
  return found;
}

// Each module and page of the main window on the smallest, a common laptop's
// and the largest screen, the windows opened from it, in each language: no
// text is cut or runs out of its control, no control lies across another,
// every label can be read against what is drawn under it, the Chinese console shows no untranslated words, and every
// string asked for is in both tables.
TEST_P(ConsoleLanguageTest, EveryWindowFitsItsTextsShowsThemReadablyAndInItsLanguage) {
  g_lstDevGroupInfo = {Group("Entrance")};
  g_lstDevInfo = {Dev("Front Door", "Front Door", 1, "Entrance", 1)};
  AddFloorPlan();
  std::vector<std::string> faults;
  auto check = [&](const QWidget* window, const std::string& where) {
    QCoreApplication::processEvents();
    // The alarm panel's three columns are a third of its 219 pixels each,
    // whatever their texts: a long English title, device name or alarm type
    // is cut within its column there and shows whole in the list's tool tip.
    for (const TextMisfit& m : TextsThatDoNotFit(window)) faults.push_back(where + ": cut: " + Describe({m}));
    for (const TextMisfit& m : ControlsThatOverlap(window))
      faults.push_back(where + ": lie across each other: " + m.where + " (" + std::to_string(m.needed) + " x " +
                       std::to_string(m.available) + " px shared)\n");
    for (const LowContrast& l : LabelsHardToRead(window)) faults.push_back(where + ": hard to read: " + Describe({l}));
    if (GetParam().code == 0)
      for (const QString& text : LatinWords(ShownTexts(window)))
        faults.push_back(where + ": untranslated: \"" + text.toStdString() + "\"\n");
  };
  for (const QSize screen : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
    dlg_.reset();
    CVistarelDlg& dlg = Open(screen.width(), screen.height());
    ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));  // the tree and the panes are there
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " ";
    // A motion alarm of the camera at noon today: a row of the alarm list,
    // and, once the panel's log is written, a result of the alarm query.
    const QDate today = QDate::currentDate();
    GimbroAlarmRecord motion{};
    motion.year = today.year();
    motion.month = today.month();
    motion.day = today.day();
    motion.hour = 12;
    motion.type = 14;
    dlg.m_pAlarmListDlg->AddAlarm(&g_lstDevInfo.front(), &motion);
    dlg.m_pAlarmListDlg->StopLogWorker();
    for (const MainWindowPage& page : MainWindowPages()) {
      page.show(dlg);
      check(&dlg, size + page.name);
    }
    // The PTZ panel's labels show their texts whole, none cut short to a tool tip.
    for (const QWidget* w : dlg.m_pPTZDlg->findChildren<QWidget*>()) {
      const auto* label = dynamic_cast<const CTransparentStatic*>(w);
      if (label != nullptr && !label->CutTextTip().isEmpty())
        faults.push_back(size + "PTZ panel: cut short: \"" + label->text().toStdString() + "\"\n");
    }
    // The menus of a pane and of the settings button.
    if (GetParam().code == 0) {
      dlg.m_pPageDlg->OnBnClickedVideo();
      QWidget* pane = dlg.m_pVideoManagerDlg->Pane(0);
      for (const QString& text : LatinWords(MenuTexts([&] {
             QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), pane->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(pane, &menu);
           })))
        faults.push_back(size + "pane menu: untranslated: \"" + text.toStdString() + "\"\n");
      for (const QString& text :
           LatinWords(MenuTexts([&] { static_cast<QAbstractButton*>(dlg.GetDlgItem(1254))->click(); })))
        faults.push_back(size + "settings menu: untranslated: \"" + text.toStdString() + "\"\n");
    }
    // The e-map with its map list, its menu, the add-map dialog and the video pop-up.
    dlg.m_pPageDlg->OnBnClickedMap();
    dlg.m_pDeviceListDlg->ShowMapList();
    check(&dlg, size + "e-map with its map list");
    CMapDlg* map = dlg.m_pMapManagerDlg->m_pMapDlg;
    if (GetParam().code == 0) {
      for (const QString& text :
           LatinWords(MenuTexts([&] { QTest::mouseClick(map, Qt::RightButton, {}, QPoint(5, 5)); })))
        faults.push_back(size + "map menu: untranslated: \"" + text.toStdString() + "\"\n");
      for (const QString& text : LatinWords(MenuTexts([&] {
             QWidget* pane = map->VideoDlg()->Pane();
             QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), pane->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(pane, &menu);
           })))
        faults.push_back(size + "map video menu: untranslated: \"" + text.toStdString() + "\"\n");
    }
    map->OnMenuCommand(CMapDlg::ID_ADD_MAP);
    check(map->AddMapDlg(), size + "add map");
    map->AddMapDlg()->hide();
    dlg.m_pDeviceListDlg->ShowOriginalGroup();
    dlg.m_pPageDlg->OnBnClickedAlarm();
    dlg.m_pSearchAlarmDlg->SetLocalDevice(&g_lstDevInfo.front());
    dlg.m_pSearchAlarmDlg->OnBnClickedQuery();
    EXPECT_TRUE(WaitFor([&] { return !dlg.m_pSearchAlarmDlg->Querying(); }));
    EXPECT_FALSE(dlg.m_pSearchAlarmDlg->Results().empty());
    check(&dlg, size + "alarm query with its result");
    dlg.m_pSearchAlarmDlg->MsgDlg()->OnBnClickedOk();  // its message read
    // The windows of their own that the main window opens.
    dlg.m_pAlmActDlg->show();
    check(dlg.m_pAlmActDlg, size + "alarm linkage");
    dlg.m_pAlmActDlg->hide();
    dlg.m_pSysSettingDlg->show();
    auto* tabs = dlg.m_pSysSettingDlg->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      check(dlg.m_pSysSettingDlg, size + "system settings, tab " + std::to_string(i));
    }
    dlg.m_pSysSettingDlg->hide();
    // Message boxes, long and short, with OK alone and with OK and Cancel: each
    // as wide as its title bar needs, with no empty band under its buttons.
    const std::pair<UINT, int> messages[] = {{284, 2}, {1444, 2}, {1444, 8}};
    for (const auto& [text, type] : messages) {
      CResMsgDlg* box = dlg.m_pResMsgDlg;
      box->ShowMsg(LoadStringW(text).toStdWString(), type);
      const std::string name = size + "message box " + std::to_string(text) + " type " + std::to_string(type);
      check(box, name);
      if (box->frameGeometry().width() < ResMsgTitleWidth(box->windowTitle(), box->font()))
        faults.push_back(name + ": narrower than its title needs\n");
      if (box->height() - box->GetDlgItem(CResMsgDlg::IDC_MSG_OK)->geometry().bottom() > 20)
        faults.push_back(name + ": an empty band under its buttons\n");
      box->hide();
    }
    // The time line of the record query by time: each row's name and the
    // clicked time and row keep inside the areas they are drawn in, and a
    // name that its column cuts shows whole in the column's tool tip.
    {
      dlg.m_pPageDlg->OnBnClickedRecord();
      dlg.m_pSearchRecDlg->OnBnClickedBtnTimeMode();
      CPlayBackTollBar* bar = dlg.m_pSearchRecDlg->GetTimeBar();
      const std::string dayMap(1440, 'A');
      const std::string longName =
          codepage::Utf8ToGbk(GetParam().code == 0 ? "东门停车场入口球机" : "Loading Bay north gate");
      ASSERT_EQ(bar->SetRow(dayMap.c_str(), "Front Door", 0), 0);
      ASSERT_EQ(bar->SetRow(dayMap.c_str(), longName.c_str(), 1), 0);
      bar->SetRowDate(0, 2024, 1, 5);
      bar->SetRowDate(1, 2024, 1, 5);
      QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(timebar::kNameWidth + 100, timebar::kScaleHeight + 10));
      const QImage shown = bar->grab().toImage();
      const int namesBottom = timebar::kScaleHeight + timebar::RowsHeight(bar->height());
      std::vector<InkArea> areas;
      for (int row = 0; row < 2; ++row)
        areas.push_back(
            {"name of row " + std::to_string(row), QRect(0, timebar::kScaleHeight + timebar::kRowHeight * row,
                                                         timebar::kNameWidth - 1, timebar::kRowHeight - 1)});
      areas.push_back({"clicked row", QRect(0, namesBottom - 26, timebar::kNameWidth - 1, 26)});
      areas.push_back({"clicked time",
                       QRect(0, bar->height() - timebar::kBottomHeight, timebar::kNameWidth, timebar::kBottomHeight)});
      for (const TextMisfit& m : TextsCutInPicture(shown, areas, Qt::black))
        faults.push_back(size + "time line: " + m.where + "\n");
      const QString whole = codepage::ToQString(longName);
      const QString tip = bar->CutNameAt(QPoint(10, timebar::kScaleHeight + timebar::kRowHeight + 10));
      if (!tip.isEmpty() && tip != whole) faults.push_back(size + "time line: the cut name's tool tip differs\n");
      bar->ClearRow(0);
      bar->ClearRow(1);
    }
    dlg.m_pDrawTVwallDlg->show();
    check(dlg.m_pDrawTVwallDlg, size + "TV wall layout");
    dlg.m_pDrawTVwallDlg->hide();
  }
  std::sort(faults.begin(), faults.end());
  faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
  std::string all;
  for (const std::string& f : faults) all += f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;

  // Every button of the toolbar and the PTZ panel has its picture, drawn at the button's size.
  CVistarelDlg& dlg = *dlg_;
  for (QWidget* panel : {static_cast<QWidget*>(dlg.m_pVideoToolbarDlg), static_cast<QWidget*>(dlg.m_pPTZDlg)}) {
    for (const CImageButton* button : panel->findChildren<CImageButton*>()) {
      if (button->window() != panel->window()) continue;  // the panel's message box
      EXPECT_EQ(button->FaceSize(), button->size()) << "button " << ctrlid::Of(button);
    }
  }

  const std::set<UINT> english = TableIds(programFolder_ + "Lang/LangEn.xml");
  const std::set<UINT> chinese = TableIds(programFolder_ + "Lang/LangSC.xml");
  for (UINT id : stringtable::AskedIds()) {
    EXPECT_TRUE(english.count(id)) << "string " << id << " is missing from the English table";
    EXPECT_TRUE(chinese.count(id)) << "string " << id << " is missing from the Simplified Chinese table";
  }
}

// For a person to look at (and for the user manual): four cameras playing, the
// PTZ panel open, the configuration manager on its device and record-scheme
// pages, the system settings window; saved under the build folder's "screenshots".
TEST_P(ConsoleLanguageTest, Screenshots) {
  RtspTestServer server;
  ASSERT_TRUE(server.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py"));
  AddCameras(server.Port());
  const std::string plan = AddFloorPlan();
  CVistarelDlg& dlg = Open(1920, 1080);
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  dlg.SetDisplayMode(4);
  int pane = 0;
  for (DevInfo& dev : g_lstDevInfo) dlg.m_pVideoManagerDlg->AddWatch(pane++, &dev, FALSE, FALSE, -1, 0, FALSE, TRUE);
  // Until every pane shows its picture (a pane without one is black).
  auto playing = [&](int index) {
    const QImage shown = dlg.m_pVideoManagerDlg->Pane(index)->grab().toImage();
    for (int k = 1; k < 8; ++k)
      if (shown.pixelColor(shown.width() * k / 8, shown.height() / 3).lightness() > 60) return true;
    return false;
  };
  EXPECT_TRUE(WaitFor([&] { return playing(0) && playing(1) && playing(2) && playing(3); }, 60000));
  QTest::qWait(500);
  Save(&dlg, "main_window");
  dlg.OnBnClickedPtz();
  QTest::qWait(200);
  Save(&dlg, "ptz_panel");
  dlg.m_pPageDlg->OnBnClickedConfig();
  dlg.m_pCfgManagerDlg->ShowCfgPage(0);  // the device page, as its tool button opens it
  QTest::qWait(200);
  Save(&dlg, "config_manager");
  dlg.ShowCfgPage(2);
  dlg.m_pCfgManagerDlg->OnBnClickedDetail();
  QTest::qWait(200);
  Save(&dlg, "record_schemes");
  // The system settings window on its forwarding page.
  dlg.m_pSysSettingDlg->show();
  auto* tabs = dlg.m_pSysSettingDlg->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(tabs->count() - 1);
  QTest::qWait(200);
  Save(dlg.m_pSysSettingDlg, "system_settings");
  dlg.m_pSysSettingDlg->hide();

  // The e-map page: the floor plan with the cameras, one in alarm, and a camera's video pop-up.
  dlg.m_pPageDlg->OnBnClickedMap();
  dlg.m_pDeviceListDlg->ShowMapList();
  CMapDlg* map = dlg.m_pMapManagerDlg->m_pMapDlg;
  ASSERT_EQ(map->CurrentMap(), plan);
  EXPECT_TRUE(WaitFor([&] { return map->Picture().IsWhole(); }, 30000));
  map->SetDeviceAlarm("Loading Bay", 1);
  QTest::qWait(200);
  Save(&dlg, "emap_page");
  QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(839, 259));
  CMapVideodlg* popup = map->VideoDlg();
  ASSERT_TRUE(popup->isVisible());
  EXPECT_TRUE(WaitFor(
      [&] {
        const QImage shown = popup->Pane()->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 3).lightness() > 60;
      },
      60000));
  Save(popup, "emap_video");
  popup->OnClose();

  // The TV wall: a free monitor, one with its decoder, one showing a camera;
  // then its layout window.
  dlg.m_pPageDlg->OnBnClickedTVWall();
  CTVWallBoard& wall = dlg.m_pTVWallManager->GetCanvas()->Board();
  auto cell = [&](int column, int row) {
    const MonitorInfo& c = wall.Cells().at(static_cast<size_t>(column * wall.TVWallX() + row));
    return POINT{(c.ptBx + c.ptEx) / 2, (c.ptBy + c.ptEy) / 2};
  };
  auto draw = [&](POINT from, POINT to) {
    wall.LButtonDown(from);
    wall.MouseMove(to);
    wall.LButtonUp(to);
  };
  draw(cell(0, 0), cell(2, 2));
  draw(cell(4, 0), cell(5, 1));
  draw(cell(4, 4), cell(7, 7));
  DevInfo* decoders[2] = {};
  {
    // The recording thread walks the device list by now: it changes under the
    // application lock, as the device page changes it.
    CsLock lock(&g_csAppData);
    for (int i = 0; i < 2; ++i) {
      const std::string name = "Decoder " + std::to_string(i + 1);
      g_lstDevInfo.push_back(Dev(name.c_str(), name.c_str(), 2, "Warehouse", 1));
      decoders[i] = &g_lstDevInfo.back();
    }
  }
  dlg.RefreshDevList();
  decoders[0]->GimbroId = 1;  // sent to, though nothing answers
  wall.BindDecoder(cell(1, 1), decoders[0]);
  wall.DecodeStreaming(cell(1, 1), &g_lstDevInfo.front());
  wall.BindDecoder(cell(4, 0), decoders[1]);
  QTest::qWait(200);
  Save(&dlg, "tv_wall");
  dlg.m_pDrawTVwallDlg->show();
  QTest::qWait(200);
  Save(dlg.m_pDrawTVwallDlg, "tv_wall_layout");
  dlg.m_pDrawTVwallDlg->hide();
  dlg.m_pPageDlg->OnBnClickedVideo();
  dlg.m_pVideoManagerDlg->RemoveAllWatch();
}

INSTANTIATE_TEST_SUITE_P(Languages, ConsoleLanguageTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.suffix); });

}  // namespace
