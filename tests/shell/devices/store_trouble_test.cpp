// The stores' files in trouble, read as a start reads them (without windows):
// a file that cannot be used (bytes that are no document, a folder in its
// place, another store's file) is told once with what became of it and where
// its copy lies; and while the device list could not be read, no file that
// names devices is written from the empty list, at any save, until a device
// list is saved.
#include <gtest/gtest.h>

#include <QString>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "common/device_list_damage.h"
#include "common/device_naming_files.h"
#include "common/file_bytes.h"
#include "common/full_disk.h"
#include "core/config_files/config_file_notice.h"
#include "core/config_files/save_failure.h"
#include "core/message_box/res_msg_dlg.h"
#include "live/audio/broadcast_dlg.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/patrol/config_patrol_dlg.h"
#include "platform/files/paths.h"
#include "platform/windows/window_text.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/local/sys_setting_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/devices/device_references.h"
#include "shell/navigation/page_dlg.h"
#include "tests/shell/device_stores_fixture.h"

namespace {

using namespace device_stores;

class StoreTroubleTest : public DeviceStoresTest {
 protected:
  void SetUp() override {
    DeviceStoresTest::SetUp();
    ASSERT_TRUE(UseEnglishTexts());
  }
  std::map<std::string, std::string> Stores() const { return DeviceNamingFiles(folder_); }
  // The keys of a scheme's cameras, in order.
  static std::string Names(const std::list<DevInfo>& devices) {
    std::string names;
    for (const DevInfo& dev : devices) names += (names.empty() ? "" : " ") + Key(dev.DevId, dev.DevName);
    return names;
  }
  // A start as AppInit makes it (a new process: nothing noted before): the
  // device list read (again only when it was missing and its default
  // written), the files that name devices held when it could not be used,
  // the record schemes and panes read. What became of the list.
  ConfigFileProblem StartAsTheProgramStarts() {
    ClearStoreProblems();
    ReleaseDeviceStores();
    FreeRecSchemeList();
    g_lstDevInfo.clear();
    g_lstSurStatus.clear();
    ClearFormerNames();
    ConfigFileProblem devices;
    if (LoadDevInfo(&devices) != 0 && devices.kind == ConfigFileProblem::kNone) LoadDevInfo();
    if (devices.kind != ConfigFileProblem::kNone) HoldDeviceStores(devices.copy);
    LoadRecInfo();
    CopyFixedText(g_szCurUser, "admin");
    LoadRecoverInfo();
    return devices;
  }
  // The same with a damaged device list: kept aside, left in its place, held.
  void StartWithTheListUnread() {
    const ConfigFileProblem devices = StartAsTheProgramStarts();
    ASSERT_EQ(devices.kind, ConfigFileProblem::kSetAside);
    ASSERT_TRUE(devices.leftInPlace);
    ASSERT_TRUE(DeviceStoresHeld());
  }
  // The operator's answer to the question before a list takes the unread one's place.
  void Answer(bool ok) {
    SetUnreadListReplaceAsker(this, [this, ok] {
      ++asked_;
      return ok;
    });
  }
  void TearDown() override {
    SetUnreadListReplaceAsker(this, nullptr);
    DeviceStoresTest::TearDown();
  }
  int asked_ = 0;
};

// How each store reads its file at start.
struct Store {
  const char* file;  // below the program folder
  std::function<void()> load;
  bool xml;  // a document with a root of its own (else records)
};

std::vector<Store> EveryStore() {
  return {
      {"Config/DevInfo.xml", [] { LoadDevInfo(); }, true},
      {"Config/RecInfo.xml", [] { LoadRecInfo(); }, true},
      {"Config/Recover.xml", [] { LoadRecoverInfo(); }, true},
      {"Config/PatrolInfo.xml",
       [] {
         std::vector<PatrolPlan> plans;
         LoadPatrolInfo(plans);
       },
       true},
      {"Config/BroadcastInfo.xml",
       [] {
         BroadcastSettings settings;
         LoadBroadcastInfo(settings);
       },
       true},
      {"Config/TVWall.xml",
       [] {
         TVWallFileContent wall;
         LoadTVWallFile(TVWallFilePath(), wall);
       },
       true},
      {"MapData/MapInfo.dll",
       [] {
         CMapStore maps;
         maps.Load(GetModuleDir());
       },
       false},
      {"MapData/MapDevInfo.dll",
       [] {
         CMapStore maps;
         maps.Load(GetModuleDir());
       },
       false},
  };
}

}  // namespace

TEST_F(StoreTroubleTest, EveryStoreThatCannotBeUsedIsToldOnceWithWhereItsCopyLies) {
  enum class Harm { kRandomBytes, kFolder, kOtherKind };
  for (const Store& store : EveryStore()) {
    for (const Harm harm : {Harm::kRandomBytes, Harm::kFolder, Harm::kOtherKind}) {
      // A patrol file's root may have any name, but not that of another of
      // the program's files (here the accounts').
      if (harm == Harm::kOtherKind && !store.xml) continue;
      SCOPED_TRACE(std::string(store.file) + (harm == Harm::kRandomBytes ? ": random bytes"
                                              : harm == Harm::kFolder    ? ": a folder"
                                                                         : ": another store's file"));
      ClearStoreProblems();  // what the last round left unread is written again
      ASSERT_NO_FATAL_FAILURE(WriteStores({Record("Porch", "Porch", 1)}));
      ClearStoreProblems();
      const std::string path = folder_.File(store.file);
      fs::remove_all(path);
      std::string damaged;
      if (harm == Harm::kFolder) {
        fs::create_directory(path);
      } else {
        damaged = harm == Harm::kRandomBytes ? RandomBytes(4000, 17)
                                             : "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<UserInfo />\n";
        std::ofstream(path, std::ios::binary) << damaged;
      }
      store.load();
      store.load();  // read again: told once
      const std::vector<ConfigFileProblem> told = TakeStoreProblems();
      ASSERT_EQ(told.size(), 1u);
      const ConfigFileProblem& problem = told.front();
      EXPECT_EQ(paths::NativePath(problem.path), path);
      if (harm == Harm::kFolder) {
        EXPECT_EQ(problem.kind, ConfigFileProblem::kUnreadable);
        EXPECT_EQ(problem.entry, fileapi::EntryKind::kFolder);
        EXPECT_TRUE(fs::is_directory(path)) << "left as it is";
        EXPECT_TRUE(IsUnreadStore(problem.path)) << "and not to be written over";
      } else {
        EXPECT_EQ(problem.kind, store.xml ? ConfigFileProblem::kSetAside : ConfigFileProblem::kPartlyRead);
        EXPECT_EQ(ReadFile(paths::NativePath(problem.copy)), damaged) << "the file as it was, kept aside";
        EXPECT_FALSE(IsUnreadStore(problem.path));
      }
      const QString notice = QString::fromStdWString(StoreFilesNotice(told));
      EXPECT_TRUE(notice.contains(QString::fromLatin1(store.file))) << notice.toStdString();
      if (harm != Harm::kFolder) {
        EXPECT_TRUE(notice.contains(QString::fromLatin1(store.file) + ".bad")) << notice.toStdString();
      }
      fs::remove_all(path);
    }
  }
}

// The device list could not be read: the program goes on without devices,
// and the files that name devices stay as they were at every save, their
// entries kept in memory too (none is forgotten for want of its device),
// until the operator saves a device list.
TEST_F(StoreTroubleTest, WhileTheDeviceListIsUnreadNoFileThatNamesDevicesIsWrittenFromIt) {
  ASSERT_NO_FATAL_FAILURE(WriteStores({Record("Porch", "Porch", 1)}));
  const std::map<std::string, std::string> stores = Stores();
  std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary | std::ios::trunc) << RandomBytes(3000, 17);

  ASSERT_NO_FATAL_FAILURE(StartWithTheListUnread());
  EXPECT_TRUE(g_lstDevInfo.empty());
  std::vector<PatrolPlan> plans;
  ASSERT_EQ(LoadPatrolInfo(plans), 0);
  BroadcastSettings broadcast;
  ASSERT_EQ(LoadBroadcastInfo(broadcast), 0);
  TVWallFileContent wall;
  ASSERT_TRUE(LoadTVWallFile(TVWallFilePath(), wall));
  CMapStore maps;
  EXPECT_TRUE(maps.Load(GetModuleDir()).empty());
  EXPECT_EQ(Stores(), stores) << "read, nothing was forgotten in the files";
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].points.size(), 2u) << "nor in the plans";
  EXPECT_EQ(maps.Points().size(), 2u) << "nor on the map";
  EXPECT_EQ(g_lstSurStatus.size(), 2u) << "nor in the panes remembered";
  ASSERT_EQ(g_lstRecSchemeInfo.size(), 1u);
  EXPECT_EQ(Names(g_lstRecSchemeInfo.front()->lstDev), "Porch|Porch Yard|Yard") << "nor in the scheme";
  std::string listed;
  for (const BroadcastDevice& dev : broadcast.devices) listed += dev.devId + "|" + dev.devName + " ";
  EXPECT_EQ(listed, "Porch|Porch Yard|Yard ") << "nor in the broadcast list";
  std::string shown;
  for (const MonitorInfo& monitor : wall.monitors) shown += monitor.strDevName + " ";
  EXPECT_EQ(shown, "Porch Yard ") << "nor on the TV wall";

  // Every save, and the exit's, writes nothing of them.
  EXPECT_FALSE(SaveRecInfo());
  g_lstSurStatus.clear();
  EXPECT_FALSE(SaveRecoverInfo());
  PatrolPlan emptied;
  CopyFixedText(emptied.DecodeName, "Player-1");
  EXPECT_EQ(SavePatrolPlan(plans, emptied), -1);
  EXPECT_EQ(SaveBroadcastInfo(broadcast), -1);
  EXPECT_FALSE(SaveTVWallFile(TVWallFilePath(), wall));
  EXPECT_EQ(maps.Save(GetModuleDir()).size(), 2u);
  EXPECT_EQ(Stores(), stores) << "no file that names devices was written";
  EXPECT_EQ(QString::fromStdWString(SaveFailedText(ConfigFilePath("RecInfo.xml"))),
            "Not saved: the file Config/RecInfo.xml names devices and is kept as it was, because the device list "
            "(Config/DevInfo.xml) could not be read. It is written again once a device list is saved on the device "
            "page.");

  // No list is written in the unread one's place but one the operator agreed
  // to: not by a save of its own (the exit's), nor by a change he cancelled.
  const std::string unread = ReadFile(folder_.File("Config/DevInfo.xml"));
  g_lstDevInfo.push_back(Record("Gate", "Gate", 1));
  EXPECT_FALSE(SaveDevInfo());
  EXPECT_EQ(SaveDevInfoAsChanged({}, {}), DevListSave::kCancelled) << "nobody to ask";
  Answer(false);
  EXPECT_EQ(SaveDevInfoAsChanged({}, {}), DevListSave::kCancelled);
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml")), unread);
  EXPECT_TRUE(DeviceStoresHeld());

  // A device list saved by the operator: the files follow it from then on.
  Answer(true);
  ASSERT_EQ(SaveDevInfoAsChanged({}, {}), DevListSave::kWritten);
  EXPECT_EQ(asked_, 2);
  EXPECT_FALSE(DeviceStoresHeld());
  EXPECT_EQ(ForgetUnlistedInRecSchemes(), 2);
  EXPECT_TRUE(SaveRecInfo());
  EXPECT_NE(ReadFile(folder_.File("Config/RecInfo.xml")), stores.at("Config/RecInfo.xml"));
}

// Every form of a device list that is there and could not be read stays
// where it is at every start (never the empty default in its place, which a
// later start would read as a list known to be empty): each start says so
// again and holds the files that name devices again, which stay byte for
// byte, and a damaged list's copy is kept once however often it is read.
TEST_F(StoreTroubleTest, AnUnreadDeviceListStaysWhereItIsAndEveryStartHoldsAgain) {
  ASSERT_NO_FATAL_FAILURE(WriteStores({Record("Porch", "Porch", 1)}));
  const std::map<std::string, std::string> stores = Stores();
  const std::string list = ReadFile(folder_.File("Config/DevInfo.xml"));
  std::string brokenTag = list;
  brokenTag.replace(brokenTag.find("</DevName>"), 10, "</DevNam>");
  struct Form {
    const char* what;
    std::string bytes;  // the file's; none: a folder in its place
    bool folder;
  };
  const Form forms[] = {
      {"one closing tag wrong", brokenTag, false},
      {"bytes that are no XML", RandomBytes(3000, 17), false},
      {"an empty file", "", false},
      {"another store's file", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo />\n", false},
      {"a folder in its place", "", true},
  };
  const std::string path = folder_.File("Config/DevInfo.xml");
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    for (const char* copy : {"Config/DevInfo.xml.bad", "Config/DevInfo.xml.bad.2"}) fs::remove(folder_.File(copy));
    fs::remove_all(path);
    if (form.folder) {
      fs::create_directory(path);
    } else {
      std::ofstream(path, std::ios::binary) << form.bytes;
    }
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      const ConfigFileProblem devices = StartAsTheProgramStarts();
      EXPECT_NE(devices.kind, ConfigFileProblem::kNone) << "said again";
      EXPECT_TRUE(DeviceStoresHeld()) << "held again";
      EXPECT_TRUE(g_lstDevInfo.empty());
      EXPECT_EQ(Named()["RecInfo.xml"], Expected({Record("Porch", "Porch", 1)})["RecInfo.xml"])
          << "the schemes keep what they name";
      // The exit's saves: nothing written.
      EXPECT_FALSE(SaveRecInfo());
      EXPECT_FALSE(SaveRecoverInfo());
      EXPECT_EQ(Stores(), stores);
      if (form.folder) {
        EXPECT_TRUE(fs::is_directory(path)) << "left as it is";
        continue;
      }
      EXPECT_EQ(ReadFile(path), form.bytes) << "left where it is, as it is";
      EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml.bad")), form.bytes) << "its copy";
      EXPECT_FALSE(fs::exists(folder_.File("Config/DevInfo.xml.bad.2"))) << "kept once";
      EXPECT_EQ(paths::NativePath(devices.copy), folder_.File("Config/DevInfo.xml.bad"));
    }
  }

  // The list put right: a start reads it, holds nothing, and every store names its devices.
  fs::remove_all(path);
  std::ofstream(path, std::ios::binary) << list;
  EXPECT_EQ(StartAsTheProgramStarts().kind, ConfigFileProblem::kNone);
  EXPECT_FALSE(DeviceStoresHeld());
  EXPECT_EQ(Named(), Expected({Record("Porch", "Porch", 1)}));
  EXPECT_EQ(Stores(), stores);
}

// The device list damaged (one closing tag wrong), then a camera added: the
// list saved in its place first keeps every held file aside byte for byte,
// then the stores forget the devices the new list does not hold and are
// written. The damaged list's copy put right and these copies put back, a start finds
// every store as it was before the damage, each device in each.
TEST_F(StoreTroubleTest, AListSavedInPlaceOfAnUnreadOneKeepsTheHeldFilesAsideAndTheCopiesGiveEverythingBack) {
  const std::vector<DevInfo> records = {Record("Porch", "Porch", 1), Record("Hall", "Hall", 4, 0, 2),
                                        Record("Hall", "Hall-1", 4, 1, 2), Record("Hall", "Hall-2", 4, 2, 2)};
  ASSERT_NO_FATAL_FAILURE(WriteStores(records));
  const std::map<std::string, std::string> stores = Stores();
  const std::string list = ReadFile(folder_.File("Config/DevInfo.xml"));
  std::string damaged = list;
  const size_t tag = damaged.find("</DevName>");
  ASSERT_NE(tag, std::string::npos);
  damaged.replace(tag, 10, "</DevNam>");
  std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary | std::ios::trunc) << damaged;

  ASSERT_NO_FATAL_FAILURE(StartWithTheListUnread());
  EXPECT_EQ(QString::fromStdWString(DeviceListReplaceQuestion()),
            "The device list Config/DevInfo.xml could not be read when Vemo started; the file as it was is kept as "
            "Config/DevInfo.xml.bad. This change writes a new device list without the devices that file held: the "
            "record schemes, the panes shown last, the patrol plans, the broadcast list, the TV wall and the maps "
            "will then forget those devices. Before that, each of their files is kept aside as it is now, beside it "
            "as <file>.bad (.bad.2 and on when that name is taken). To have everything back: end Vemo, put "
            "Config/DevInfo.xml.bad (its damage put right) and these copies in place of their files, and start Vemo "
            "again.\n\nOK makes the change; Cancel changes nothing.");

  // A camera added: the list as it will be is written, then made.
  const DevInfo gate = Record("Gate", "Gate", 1);
  Answer(true);
  ASSERT_EQ(SaveDevInfoAsChanged({}, {gate}), DevListSave::kWritten);
  EXPECT_FALSE(DeviceStoresHeld()) << "the hold ended";
  EXPECT_EQ(QString::fromStdWString(DeviceListReplaceQuestion()), "") << "asked once";
  g_lstDevInfo.push_back(gate);
  std::map<std::string, std::string> copies;  // the file each copy is of, below the folder
  for (const std::string& copy : HeldStoreCopies()) {
    const std::string native = paths::NativePath(copy);
    ASSERT_EQ(native.substr(native.size() - 4), ".bad") << native;
    copies[native.substr(folder_.Path().size(), native.size() - folder_.Path().size() - 4)] = native;
  }
  ASSERT_FALSE(fs::exists(folder_.File("MapData/MapSizeInfo.dll")));
  ASSERT_EQ(copies.size(), stores.size()) << "every held file that is there";
  for (const auto& [file, bytes] : stores) EXPECT_EQ(ReadFile(copies.at(file)), bytes) << file << " kept byte for byte";

  // The stores follow the new list: the devices it does not hold are forgotten, and written so.
  EXPECT_EQ(FollowNewDeviceList(DeviceReferenceTable({})), "");
  for (const auto& [file, bytes] : Stores()) {
    for (const char* name : {"Porch", "Yard", "Hall-1"}) EXPECT_FALSE(FileNames(bytes, name)) << file << " " << name;
  }
  EXPECT_TRUE(g_lstRecSchemeInfo.front()->lstDev.empty());
  EXPECT_TRUE(g_lstSurStatus.empty());

  // Stopped, the list's copy put right and the copies put back as the README
  // says: everything as before.
  EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml.bad")), damaged);
  fs::remove(folder_.File("Config/DevInfo.xml.bad"));
  std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary | std::ios::trunc) << list;
  for (const auto& [file, copy] : copies) fs::rename(copy, folder_.File(file));
  ReleaseDeviceStores();
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Stores(), stores) << "each file as it was";
  EXPECT_EQ(Named(), Expected(records)) << "and each device back in each store";
  EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml")), list);
}

// The device list damaged, the console open with every window of a store
// that names devices (the live grid, the patrol and broadcast pages, the TV
// wall, the map): while held each shows what its file names. A camera is
// added on the device page under a name the damaged list held, OK answered:
// the page says which copies were kept, and every window follows the new
// list: what the list does not hold leaves it, the camera keeps its place
// everywhere, its remembered pane shows it again, and the exit keeps it.
TEST_F(StoreTroubleTest, AtTheHoldsEndEveryOpenWindowFollowsTheNewList) {
  ASSERT_NO_FATAL_FAILURE(WriteStores({Record("Porch", "Porch", 1)}));
  ASSERT_NO_FATAL_FAILURE(DamageDeviceList(folder_.File("Config/DevInfo.xml")));
  // The start as AppInit makes it; the panes are read by the main window.
  ClearStoreProblems();
  FreeRecSchemeList();
  g_lstDevInfo.clear();
  g_lstSurStatus.clear();
  ConfigFileProblem devices;
  ASSERT_NE(LoadDevInfo(&devices), 0);
  HoldDeviceStores(devices.copy);
  LoadRecInfo();
  CopyFixedText(g_szCurUser, "admin");
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; })) << "the panes were restored";
  CVideoWnd* pane = dlg.m_pVideoManagerDlg->Pane(0);
  const auto paneShows = [&](const char* name) {
    return (pane->IsWatching() && FixedTextView(pane->WatchedDev().DevName) == name) ||
           (pane->Waiting() && pane->Waiting()->devName == name);
  };
  EXPECT_FALSE(paneShows("Porch")) << "no device is listed";
  CDlgBroadcast* broadcast = dlg.m_pSysSettingDlg->BroadcastPage();
  broadcast->LoadBroadcastInfo();
  broadcast->InitBroadcastDevTree();
  CConfigPatrol* patrols = dlg.m_pSysSettingDlg->PatrolPage();
  dlg.m_pPageDlg->OnBnClickedTVWall();
  const CTVWallBoard& wall = dlg.m_pTVWallManager->GetCanvas()->Board();
  CMapDlg* map = dlg.m_pMapManagerDlg->m_pMapDlg;
  // What each window shows: the device names, in order.
  const auto shown = [&] {
    std::map<std::string, std::string> windows;
    for (const BroadcastDevice& dev : broadcast->GetBroadcastSettings().devices)
      windows["broadcast"] += dev.devName + " ";
    for (const PatrolPlan& plan : patrols->GetPlans()) {
      for (const PatrolPoint& point : plan.points) windows["patrol"] += std::string(point.DevName1) + " ";
    }
    for (const MonitorInfo& monitor : wall.Monitors()) windows["wall"] += monitor.strDevName + " ";
    for (const MapDevInfo& point : map->Store().Points())
      windows["map"] += std::string(FieldText(point.szDevName)) + " ";
    for (const SurStatus& status : g_lstSurStatus) windows["panes remembered"] += std::string(status.DevName) + " ";
    return windows;
  };
  const std::map<std::string, std::string> held = {{"broadcast", "Porch Yard "},
                                                   {"patrol", "Porch Yard "},
                                                   {"wall", "Porch Yard "},
                                                   {"map", "Porch Yard "},
                                                   {"panes remembered", "Porch Yard "}};
  EXPECT_EQ(shown(), held) << "while held, each keeps what its file names";

  // The camera added on the device page as it was before the damage, OK answered.
  dlg.m_pPageDlg->OnBnClickedConfig();
  dlg.ShowCfgPage(0);
  CSettingDevInfoDlg* page = dlg.m_pCfgManagerDlg->GetDevInfoDlg();
  int asked = 0;
  page->SetConfirm([&](const QString&) { return ++asked > 0; });
  const DevInfo porch = Record("Porch", "Porch", 1);
  for (const auto& [field, text] : {std::pair<int, const char*>{CSettingDevInfoDlg::IDC_DEV_NAME, "Porch"},
                                    {CSettingDevInfoDlg::IDC_ADDRESS, "127.0.0.1"},
                                    {CSettingDevInfoDlg::IDC_VIDEO_PORT, "554"},
                                    {CSettingDevInfoDlg::IDC_PTZ_PORT, "8091"},
                                    {CSettingDevInfoDlg::IDC_LOGIN_NAME, "admin"},
                                    {CSettingDevInfoDlg::IDC_PASSWORD, "pw"}}) {
    SetWindowTextW(page->GetDlgItem(field), QString::fromLatin1(text));
  }
  ASSERT_TRUE(dlg.m_pResMsgDlg->isVisible()) << "the start's notice of the unread list";
  dlg.m_pResMsgDlg->OnBnClickedOk();  // read, as the operator does before his change
  page->OnBnClickedBtnDevAdd();
  EXPECT_EQ(asked, 1);
  ASSERT_FALSE(DeviceStoresHeld());
  const QString said = GetWindowTextW(page->GetMsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT));
  QString copies;
  for (const char* file :
       {"Config/RecInfo.xml", "Config/Recover.xml", "Config/PatrolInfo.xml", "Config/BroadcastInfo.xml",
        "Config/TVWall.xml", "MapData/MapInfo.dll", "MapData/MapDevInfo.dll"}) {
    copies += QString("\n%1 as %1.bad").arg(file);
  }
  EXPECT_EQ(said,
            "Add device success!\nBefore the new device list was written, each file that names devices was "
            "kept as it was:" +
                copies);

  // Every window follows the new list: Yard is gone from each, Porch stays, its pane shows it.
  const std::map<std::string, std::string> followed = {{"broadcast", "Porch "},
                                                       {"patrol", "Porch "},
                                                       {"wall", "Porch  "},
                                                       {"map", "Porch "},
                                                       {"panes remembered", "Porch "}};
  EXPECT_EQ(shown(), followed);
  EXPECT_EQ(broadcast->BroadcastTree()->topLevelItem(0)->childCount(), 1) << "the broadcast page's tree";
  EXPECT_TRUE(paneShows("Porch")) << "its remembered pane shows it";
  for (const auto& [file, bytes] : Stores()) {
    EXPECT_FALSE(FileNames(bytes, "Yard")) << file;
    EXPECT_TRUE(FileNames(bytes, "Porch") || file == "MapData/MapInfo.dll") << file << " (the maps name no device)";
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_TRUE(FileNames(ReadFile(folder_.File("Config/Recover.xml")), "Porch")) << "the exit keeps its pane";
  EXPECT_TRUE(FileNames(ReadFile(folder_.File("Config/BroadcastInfo.xml")), "Porch"));
}

// Each store's step at the hold's end reports what its write did: on a full
// disk every store that has to forget a device says its file was not written.
TEST_F(StoreTroubleTest, EachStoresStepAtTheHoldsEndReportsItsWrite) {
  ASSERT_NO_FATAL_FAILURE(WriteStores({Record("Porch", "Porch", 1)}));
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::map<std::string, std::string> stores = Stores();
  // The list now holds Porch alone: every store has Yard to forget.
  g_lstDevInfo.remove_if([](const DevInfo& dev) { return FixedTextView(dev.DevName) == "Yard"; });
  const std::map<std::string, std::string> files = {
      {"RecInfo.xml", "Config/RecInfo.xml"},       {"Recover.xml", "Config/Recover.xml"},
      {"PatrolInfo.xml", "Config/PatrolInfo.xml"}, {"BroadcastInfo.xml", "Config/BroadcastInfo.xml"},
      {"TVWall.xml", "Config/TVWall.xml"},         {"MapDevInfo.dll", "MapData/MapInfo.dll"}};
  for (const DevReference& store : DeviceReferenceTable({})) {
    SCOPED_TRACE(store.store);
    ASSERT_TRUE(store.forgetUnlisted);
    std::string failed;
    {
      FullDisk full;
      failed = store.forgetUnlisted();
    }
    EXPECT_EQ(paths::NativePath(failed), folder_.File(files.at(store.store))) << "said as not written";
  }
  EXPECT_EQ(Stores(), stores) << "nothing was written";
}
