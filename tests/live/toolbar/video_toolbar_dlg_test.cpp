// The video toolbar window: every button reaches the host call it stands for,
// the visible sets follow the owner, the record-all and alarm-action buttons
// follow their flags, stop all asks first, and the talk, sound, lock and
// broadcast buttons refuse when they must.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/label_contrast.h"
#include "common/temp_folder.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme.h"
#include "core/stores/sur_status.h"
#include "core/stores/sur_status_store.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "gimbro/gimbro.h"
#include "live/audio/broadcast_info.h"
#include "live/audio/broadcast_run.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "live/toolbar/video_toolbar_host.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "ui/controls/image_button.h"

namespace {

// Records every call by name; the queries answer what the test sets.
class FakeHost : public CVideoToolbarHost {
 public:
  // Every host call in order, as its name plus any decimal argument; tests compare the whole
  // vector, so an extra call or a different order fails.
  std::vector<std::string> calls;
  // Returned by GetCurModule; tests set it before building or showing a toolbar because a button's
  // call depends on both the page kind and this module.
  int module = 0;
  // Query answers read at press time; busy starts true, so a stop-all press asks first unless a
  // test clears it.
  bool otherTalking = false, activeTalk = false, mainSound = false, alarmSound = false, busy = true;
  // unlockOk is what ConfirmUnlock returns, haveBroadcastPage false makes GetBroadcastSettings
  // return null, and consoleLocked follows the last SetConsoleLocked.
  bool unlockOk = false, haveBroadcastPage = true, consoleLocked = false;
  // BroadcastRefusals sets talkOpen to -1 to reach the talk refusal; allRecordFlag is flipped by
  // OnDefaultRec and set by SetAllRecordFlag; soundSwitch is flipped by ToggleSoundSwitch.
  int talkOpen = 0, allRecordFlag = 0, soundSwitch = 0;
  BroadcastSettings broadcast;
  CGimbroCtrl* gimbro = nullptr;
  // Run right after RemoveAllWatchAndSave is recorded, so a test can change global state at the
  // moment the toolbar stops all watches.
  std::function<void()> onRemoveAll;

  void Call(const std::string& name) { calls.push_back(name); }
  // Gives an empty string when nothing was called, so comparing against Last never reads an empty
  // vector.
  std::string Last() const { return calls.empty() ? "" : calls.back(); }

  int GetCurModule() override { return module; }
  void SetDisplayMode(int mode) override { Call("SetDisplayMode " + std::to_string(mode)); }
  void ToggleFullScreen() override { Call("ToggleFullScreen"); }
  void SwitchCifD1() override { Call("SwitchCifD1"); }
  void StopSelectedWatch() override { Call("StopSelectedWatch"); }
  void OnSnapShot() override { Call("OnSnapShot"); }
  void OnSpeak() override { Call("OnSpeak"); }
  void OnOpenSound() override { Call("OnOpenSound"); }
  void OnManualRecord() override { Call("OnManualRecord"); }
  void OnPatrol() override { Call("OnPatrol"); }
  void FlipSelectedVideo() override { Call("FlipSelectedVideo"); }
  bool IsOtherPaneTalking() override { return otherTalking; }
  int IsTalkOpen() override { return talkOpen; }
  bool IsActiveGridTalkOpen() override { return activeTalk; }
  bool IsMainGridSoundOpen() override { return mainSound; }
  bool IsAlarmActSoundOpen() override { return alarmSound; }
  bool MainGridHasBusyPane() override { return busy; }
  void RemoveAllWatchAndSave() override {
    Call("RemoveAllWatchAndSave");
    if (onRemoveAll) onRemoveAll();
  }
  // BOOL prints as its number, so a lock press is recorded as "SetConsoleLocked 1" and an unlock
  // as "SetConsoleLocked 0".
  void SetConsoleLocked(BOOL locked) override {
    Call("SetConsoleLocked " + std::to_string(locked));
    // Any nonzero BOOL counts as locked.
    consoleLocked = locked != FALSE;
  }
  bool IsConsoleLocked() override { return consoleLocked; }
  bool ConfirmUnlock() override {
    Call("ConfirmUnlock");
    return unlockOk;
  }
  void SetZoomMode(int mode) override { Call("SetZoomMode " + std::to_string(mode)); }
  void FillAllWnd() override { Call("FillAllWnd"); }
  // Flips the flag between 0 and 1, so the record-all test can see whether the toolbar rereads the
  // flag after the call.
  void OnDefaultRec() override {
    Call("OnDefaultRec");
    allRecordFlag = !allRecordFlag;
  }
  void SetAllRecordFlag(int flag) override { allRecordFlag = flag; }
  int GetAllRecordFlag() override { return allRecordFlag; }
  void PopupTVWallLayout() override { Call("PopupTVWallLayout"); }
  // Returns the new state: 0 becomes 1 on the first press and goes back to 0 on the second, which
  // the alarm-action test follows through two pictures.
  int ToggleSoundSwitch() override {
    Call("ToggleSoundSwitch");
    return soundSwitch = !soundSwitch;
  }
  void ShowFillScreenOnToolbars(BOOL on) override { Call("ShowFillScreenOnToolbars " + std::to_string(on)); }
  void PlaybackFullScreen() override { Call("PlaybackFullScreen"); }
  void PlaybackSetWindowCount(int count) override { Call("PlaybackSetWindowCount " + std::to_string(count)); }
  void PlaybackHideShow() override { Call("PlaybackHideShow"); }
  void PlaybackSetMouseMode(int mode) override { Call("PlaybackSetMouseMode " + std::to_string(mode)); }
  void PlaybackSetFillScreen(BOOL on) override { Call("PlaybackSetFillScreen " + std::to_string(on)); }
  void TVWallPatrol() override { Call("TVWallPatrol"); }
  void SetMapCursorMode(int mode) override { Call("SetMapCursorMode " + std::to_string(mode)); }
  // Null when haveBroadcastPage is false, which the broadcast refusal rows expect to give the same
  // message as an empty device list.
  const BroadcastSettings* GetBroadcastSettings() override { return haveBroadcastPage ? &broadcast : nullptr; }
  CGimbroCtrl* GetGimbroCtrl() override { return gimbro; }
};

class VideoToolbarTest : public ::testing::Test {
 protected:
  // The resource folder is read from the build's program folder first; only afterwards is the
  // program folder moved to the temp folder, so files a test writes never land in the build.
  void SetUp() override {
    const std::string bin = paths::ProgramFolder();  // where the build put the resources
    programFolder = bin;
    dlgtemplate::SetFolder(bin + "Resources/dialogs/");
    stringtable::SetFolder(bin + "Lang/");
    // The button tooltips and messages compared below are English, so the English string library
    // must load or every later text check is meaningless.
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    paths::SetProgramFolder(folder.Path());
    // Grants the right that RecordAllWithoutTheRecordRightIsRefused removes; g_nFullDisp 0 makes a
    // fill-screen press start from off.
    g_nCurRights[2] = 1;
    g_nFullDisp = 0;
  }
  void TearDown() override {
    // Toolbars are destroyed before the global lists and the language library they were built with
    // are released.
    toolbars.clear();
    // The scheme list holds raw pointers made with new in the tests, so each one is deleted before
    // the list is cleared.
    for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) delete scheme;
    g_lstRecSchemeInfo.clear();
    g_lstSurStatus.clear();
    g_lstDevInfo.clear();
    g_nFullDisp = 0;
    paths::SetProgramFolder("");
    dlgtemplate::SetFolder("");
    stringtable::SetFolder("");
    FreeLanguageLibrary();
  }

  // The fixture owns each toolbar through unique_ptr, so a returned reference stays valid when
  // later toolbars are pushed; a failed Create is only reported and the toolbar is still returned.
  CVideoToolbarDlg& Make(int pageKind) {
    toolbars.push_back(std::make_unique<CVideoToolbarDlg>(&mainWindow, pageKind, &host));
    CVideoToolbarDlg& toolbar = *toolbars.back();
    EXPECT_TRUE(toolbar.Create(CVideoToolbarDlg::IDD, &mainWindow));
    return toolbar;
  }
  // An online "Gate" record with `gimbro` as its wrapper and as the host's
  // control, and a broadcast list of just that device.
  const DevInfo& ListGate(CGimbroCtrl* gimbro) {
    // The broadcast device is built from this local record before the copy is pushed, and the
    // returned reference is the pushed copy that the toolbar's run is checked against.
    DevInfo dev;
    CopyFixedText(dev.DevName, "Gate");
    dev.nOnline = 1;
    dev.pGimbroCtrl = gimbro;
    g_lstDevInfo.push_back(dev);
    host.gimbro = gimbro;
    host.broadcast.devices = {ToBroadcastDevice(dev)};
    return g_lstDevInfo.back();
  }
  // An ASSERT in this helper returns only from the helper; the failure names the control id that
  // had no button.
  static void Press(CVideoToolbarDlg& toolbar, int id) {
    CImageButton* button = toolbar.Button(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // Returns an empty string when no box exists or it is hidden, so tests use isEmpty to mean that
  // nothing was shown.
  static QString Message(CVideoToolbarDlg& toolbar) {
    CResMsgDlg* box = toolbar.GetMsgDlg();
    if (!box || !box->isVisible()) return QString();
    return static_cast<QLabel*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text();
  }

  TempFolder folder;
  std::string programFolder;
  QWidget mainWindow;
  FakeHost host;
  std::vector<std::unique_ptr<CVideoToolbarDlg>> toolbars;
};

}  // namespace

TEST_F(VideoToolbarTest, EveryButtonReachesItsHostCall) {
  struct Row {
    int page, module, id;
    std::vector<std::string> calls;
  };
  // Layout ids 1023 to 1034 map in order to these counts; for example 1023 + 3 = 1026 must call
  // SetDisplayMode 9.
  const int layouts[] = {1, 4, 6, 9, 8, 16, 25, 36, 10, 13, 49, 64};
  std::vector<Row> rows;
  // The count 12 matches the size of layouts.
  for (int i = 0; i < 12; ++i) rows.push_back({0, 0, 1023 + i, {"SetDisplayMode " + std::to_string(layouts[i])}});
  // Each row gives page kind, module, control id and the exact calls; 1283 expects three calls
  // because g_nFullDisp starts at 0 and the press sets it to 1.
  const std::vector<Row> more = {
      {0, 0, 1380, {"PlaybackSetWindowCount 1"}},
      {0, 0, 1381, {"PlaybackSetWindowCount 2"}},
      {0, 0, 1382, {"PlaybackSetWindowCount 4"}},
      {0, 0, 1017, {"ToggleFullScreen"}},
      {0, 1, 1017, {"PlaybackFullScreen"}},  // main toolbar in the record module
      {1, 0, 1017, {"PlaybackFullScreen"}},  // the playback page's toolbar
      {0, 0, 1018, {"SwitchCifD1"}},
      {0, 0, 1019, {"StopSelectedWatch"}},
      {0, 0, 1020, {"OnSnapShot"}},
      {0, 0, 1021, {"OnSpeak"}},
      {0, 0, 1022, {"OnOpenSound"}},
      {0, 0, 1282, {"ToggleSoundSwitch"}},
      {0, 0, 1283, {"FillAllWnd", "PlaybackSetFillScreen 1", "ShowFillScreenOnToolbars 1"}},
      {0, 0, 1284, {"OnPatrol"}},
      {4, 4, 1284, {"TVWallPatrol"}},
      {0, 4, 1284, {"TVWallPatrol"}},  // main toolbar in the TV-wall module
      {0, 4, 1285, {"PopupTVWallLayout"}},
      {0, 0, 1286, {"OnManualRecord"}},
      {0, 0, 1287, {"FlipSelectedVideo"}},
      {0, 0, 1288, {"SetConsoleLocked 1"}},
      {0, 0, 1289, {"OnDefaultRec"}},
      {0, 0, 1352, {"SetZoomMode 0", "PlaybackSetMouseMode 0"}},
      {0, 0, 1353, {"SetZoomMode 3", "PlaybackSetMouseMode 3"}},
      {0, 0, 1354, {"SetZoomMode 1", "PlaybackSetMouseMode 1"}},
      {0, 0, 1355, {"SetZoomMode 2", "PlaybackSetMouseMode 2"}},
      {5, 5, 1352, {"SetMapCursorMode 0"}},
      {5, 5, 1354, {"SetMapCursorMode 1"}},
      {1, 1, 1383, {"PlaybackHideShow"}},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  for (const Row& row : rows) {
    // The module is set before Make and the calls are cleared after it, so only the press's calls
    // are compared.
    host.module = row.module;
    CVideoToolbarDlg& toolbar = Make(row.page);
    host.calls.clear();
    Press(toolbar, row.id);
    EXPECT_EQ(host.calls, row.calls) << "button " << row.id << " page " << row.page;
    // Each row gets a new toolbar, so no row inherits another's locked, recording or fill-screen
    // state.
    toolbars.clear();
  }
}

TEST_F(VideoToolbarTest, ShowLiveAndPlaybackButtonsSetTheWidgets) {
  CVideoToolbarDlg& toolbar = Make(0);
  // Set after creation; the two Show calls below read it, and module 1 makes the playback
  // window-count buttons appear.
  host.module = 1;  // record query
  toolbar.ShowLiveButtons(FALSE, FALSE);
  toolbar.ShowPlaybackButtons(TRUE);
  // Every control must agree with the button set on visibility and on its rectangle: x and width
  // from the set, y 10 and height 22.
  for (int id : vtb::AllControls()) {
    QWidget* control = toolbar.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_EQ(control->isVisibleTo(&toolbar), toolbar.ButtonSet().IsVisible(id)) << id;
    EXPECT_EQ(control->geometry(), QRect(toolbar.ButtonSet().X(id), 10, toolbar.ButtonSet().Width(id), 22)) << id;
  }
  EXPECT_TRUE(toolbar.GetDlgItem(1380)->isVisibleTo(&toolbar));
  EXPECT_FALSE(toolbar.GetDlgItem(1023)->isVisibleTo(&toolbar));
  EXPECT_EQ(toolbar.GetDlgItem(1283)->x(), 233);

  // Switching to the TV wall shows patrol at 200 with its idle picture.
  toolbar.SetPatrolButton(TRUE);
  // With patrol set on before the switch, the TV-wall module still shows patrol at x 200 and the
  // layout button, hides the zoom buttons and keeps picture 240.
  host.module = 4;
  toolbar.ShowLiveButtons(TRUE, FALSE);
  toolbar.ShowPlaybackButtons(FALSE);
  EXPECT_TRUE(toolbar.GetDlgItem(1284)->isVisibleTo(&toolbar));
  EXPECT_EQ(toolbar.GetDlgItem(1284)->x(), 200);
  EXPECT_TRUE(toolbar.GetDlgItem(1285)->isVisibleTo(&toolbar));
  EXPECT_FALSE(toolbar.GetDlgItem(1352)->isVisibleTo(&toolbar));
  EXPECT_EQ(toolbar.ButtonPicture(1284), 240u);
}

TEST_F(VideoToolbarTest, RecordAllButtonFollowsTheAllRecordingFlag) {
  // Initialisation recomputes the flag from the schemes.
  for (int onOff : {1, 1}) {
    // Two schemes, both on; the list owns the raw pointers until TearDown deletes them.
    auto* scheme = new RecSchemeInfo;
    scheme->OnOff = onOff;
    g_lstRecSchemeInfo.push_back(scheme);
  }
  CVideoToolbarDlg& toolbar = Make(0);
  // Creation recomputed the flag as 1 from the two schemes, so the button shows picture 330 and
  // the stop tooltip.
  EXPECT_EQ(host.allRecordFlag, 1);
  EXPECT_EQ(toolbar.ButtonPicture(1289), 330u);
  EXPECT_EQ(toolbar.Button(1289)->toolTip(), "Stop All Record");

  // OnDefaultRec flips the flag to 0, and the toolbar must reread it to show 331 and the start
  // tooltip.
  Press(toolbar, 1289);  // the main window flips the flag
  EXPECT_EQ(host.Last(), "OnDefaultRec");
  EXPECT_EQ(toolbar.ButtonPicture(1289), 331u);
  EXPECT_EQ(toolbar.Button(1289)->toolTip(), "Start All Record");

  toolbar.SetRecordAllButton(TRUE);  // as the main window and the configuration manager set it
  EXPECT_EQ(toolbar.ButtonPicture(1289), 330u);
  EXPECT_EQ(toolbar.Button(1289)->toolTip(), "Stop All Record");

  // With one of the two schemes off, a toolbar created now recomputes 0, so one off scheme is
  // enough to clear the flag.
  g_lstRecSchemeInfo.front()->OnOff = 0;
  CVideoToolbarDlg& second = Make(0);
  EXPECT_EQ(host.allRecordFlag, 0);
  EXPECT_EQ(second.ButtonPicture(1289), 331u);
}

TEST_F(VideoToolbarTest, RecordAllWithoutTheRecordRightIsRefused) {
  CVideoToolbarDlg& toolbar = Make(0);
  // The right is removed after creation, so the refusal comes from the check at press time.
  g_nCurRights[2] = 0;
  host.calls.clear();
  Press(toolbar, 1289);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(Message(toolbar), LoadStringW(285));
  // SetUp grants the right again for each test; this line only restores it for the rest of this
  // one.
  g_nCurRights[2] = 1;
}

TEST_F(VideoToolbarTest, AlarmActionPictureFollowsTheSoundSwitch) {
  CVideoToolbarDlg& toolbar = Make(0);
  // Picture 230 with the switch at 0, 229 after the first toggle sets it to 1, and 230 again after
  // the second.
  EXPECT_EQ(toolbar.ButtonPicture(1282), 230u);
  Press(toolbar, 1282);
  EXPECT_EQ(toolbar.ButtonPicture(1282), 229u);
  Press(toolbar, 1282);
  EXPECT_EQ(toolbar.ButtonPicture(1282), 230u);
}

TEST_F(VideoToolbarTest, StopAllAsksFirstAndOkStopsEveryGrid) {
  // Recover.xml of the user, so that the save has a file to update.
  g_szCurUser[0] = 0;
  // The recover file is kept per user, so a user name is needed before it is loaded.
  CopyFixedText(g_szCurUser, 256, "admin");
  // The Config folder is made under the temp program folder; the first load writes a default file
  // and the second reads it, which must give no statuses.
  std::filesystem::create_directories(folder.File("Config"));
  LoadRecoverInfo();  // writes the default file
  LoadRecoverInfo();
  ASSERT_TRUE(g_lstSurStatus.empty());

  CVideoToolbarDlg& toolbar = Make(0);
  // Puts the talk, sound, patrol and manual-record buttons in their active state so the test can
  // see them go back to idle after stop all.
  toolbar.SetTalkButton(TRUE);
  toolbar.SetSoundButton(TRUE);
  toolbar.SetPatrolButton(TRUE);
  toolbar.SetManualRecordButton(TRUE);

  host.busy = false;  // no pane watches: nothing is asked
  // Calls are cleared before the non-busy press, so the empty check after Cancel also shows that
  // this press stopped nothing.
  host.calls.clear();
  Press(toolbar, 1281);
  EXPECT_TRUE(Message(toolbar).isEmpty());

  host.busy = true;
  // With a busy pane the toolbar shows its question and waits; Cancel must leave the host
  // untouched.
  Press(toolbar, 1281);
  EXPECT_EQ(Message(toolbar), "Are you sure to close all surveillance video?");
  auto* box = toolbar.GetMsgDlg();
  static_cast<QPushButton*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_CANCEL))->click();
  EXPECT_TRUE(host.calls.empty());

  // The hook adds a status as the grids stop, and the save then writes it to the recover file.
  host.onRemoveAll = [] {
    SurStatus status;
    CopyFixedText(status.DevName, "Gate camera");
    g_lstSurStatus.push_back(status);
  };
  DevInfo gate;  // the device of the pane the grids remember
  CopyFixedText(gate.DevName, "Gate camera");
  g_lstDevInfo.push_back(gate);
  Press(toolbar, 1281);
  // The same box found earlier is reused for this question; OK must lead to exactly one
  // RemoveAllWatchAndSave.
  static_cast<QPushButton*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_OK))->click();
  EXPECT_EQ(host.calls, std::vector<std::string>{"RemoveAllWatchAndSave"});
  // After stop all each button is back at its idle picture, and manual record also gets back
  // tooltip 311.
  EXPECT_EQ(toolbar.ButtonPicture(1021), 177u);
  EXPECT_EQ(toolbar.ButtonPicture(1022), 176u);
  EXPECT_EQ(toolbar.ButtonPicture(1284), 240u);
  EXPECT_EQ(toolbar.ButtonPicture(1286), 276u);
  EXPECT_EQ(toolbar.Button(1286)->toolTip(), LoadStringW(311));

  // Clearing the list and loading again proves the entry came from the file and not from memory.
  g_lstSurStatus.clear();  // the file now holds the state saved by the grids
  LoadRecoverInfo();
  ASSERT_EQ(g_lstSurStatus.size(), 1u);
  EXPECT_EQ(FixedText(g_lstSurStatus.front().DevName), "Gate camera");
}

TEST_F(VideoToolbarTest, StopAllActionBelongsToTheLiveToolbarOnly) {
  {
    // A live toolbar and a map toolbar both exist, yet OK below must lead to one stop, not two.
    CVideoToolbarDlg& live = Make(0);
    (void)live;
    CVideoToolbarDlg& map = Make(5);
    (void)map;
  }
  // A separate box shown with kind 9 reaches the live toolbar's stop-all action without pressing
  // any toolbar button.
  CResMsgDlg box;
  box.Create(CResMsgDlg::IDD, nullptr);
  box.ShowMsg(L"stop?", 9);
  host.calls.clear();
  box.OnBnClickedOk();
  EXPECT_EQ(host.calls, std::vector<std::string>{"RemoveAllWatchAndSave"});

  // With no toolbars left, OK on the same box makes no host call.
  toolbars.clear();  // the live toolbar gone: OK stops nothing and does not crash
  box.ShowMsg(L"stop?", 9);
  host.calls.clear();
  box.OnBnClickedOk();
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(VideoToolbarTest, TalkAndSoundRefusals) {
  struct Row {
    bool broadcasting, otherTalking;
    const char* message;
  };
  // A null message means the press must pass through as one host call; otherwise no call and that
  // message.
  const Row rows[] = {
      {false, false, nullptr},
      {false, true, "There is a device in speaking, please comfirm it's on stop!"},
  };
  for (int id : {1021, 1022}) {
    for (const Row& row : rows) {
      CVideoToolbarDlg& toolbar = Make(0);
      // Set after Make because the check happens at press time.
      host.otherTalking = row.otherTalking;
      host.calls.clear();
      Press(toolbar, id);
      if (row.message) {
        EXPECT_TRUE(host.calls.empty()) << id;
        EXPECT_EQ(Message(toolbar), row.message) << id;
      } else {
        EXPECT_EQ(host.calls.size(), 1u) << id;
      }
      toolbars.clear();
    }
  }
  host.otherTalking = false;
}

TEST_F(VideoToolbarTest, FillScreenInvertsTheSettingAndSwapsThePicture) {
  // Picture 232 while g_nFullDisp is 0 and 233 while it is 1; each press inverts the setting and
  // passes the new value to both calls.
  CVideoToolbarDlg& toolbar = Make(0);
  EXPECT_EQ(toolbar.ButtonPicture(1283), 232u);
  Press(toolbar, 1283);
  EXPECT_EQ(g_nFullDisp, 1);
  EXPECT_EQ(toolbar.ButtonPicture(1283), 233u);
  host.calls.clear();
  Press(toolbar, 1283);
  EXPECT_EQ(g_nFullDisp, 0);
  EXPECT_EQ(toolbar.ButtonPicture(1283), 232u);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"FillAllWnd", "PlaybackSetFillScreen 0", "ShowFillScreenOnToolbars 0"}));
}

TEST_F(VideoToolbarTest, LockDisablesTheOtherButtonsUntilUnlockIsConfirmed) {
  CVideoToolbarDlg& toolbar = Make(0);
  // Locking disables the other buttons but keeps the lock button enabled, so the user can still
  // ask to unlock.
  Press(toolbar, 1288);
  EXPECT_TRUE(toolbar.IsLocked());
  EXPECT_FALSE(toolbar.Button(1019)->isEnabled());
  EXPECT_TRUE(toolbar.Button(1288)->isEnabled());

  host.calls.clear();
  // A refused confirmation makes no SetConsoleLocked call and keeps the toolbar locked.
  host.unlockOk = false;
  Press(toolbar, 1288);
  EXPECT_EQ(host.calls, std::vector<std::string>{"ConfirmUnlock"});
  EXPECT_TRUE(toolbar.IsLocked());

  host.calls.clear();
  host.unlockOk = true;
  Press(toolbar, 1288);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ConfirmUnlock", "SetConsoleLocked 0"}));
  EXPECT_FALSE(toolbar.IsLocked());
  EXPECT_TRUE(toolbar.Button(1019)->isEnabled());
}

TEST_F(VideoToolbarTest, ClockRunsWhileHidden) {
  CVideoToolbarDlg& toolbar = Make(0);
  // The clock text is 19 characters long.
  EXPECT_EQ(toolbar.GetClockText().size(), 19u);
  toolbar.hide();
  const CString before = toolbar.GetClockText();
  // Events are processed so the clock's timer can fire; the loop waits at most 30 times 100 ms for
  // the text to change while the toolbar is hidden.
  QApplication::processEvents();
  for (int i = 0; i < 30 && toolbar.GetClockText() == before; ++i) {
    QThread::msleep(100);
    QApplication::processEvents();
  }
  EXPECT_NE(toolbar.GetClockText(), before);
}

// The clock is drawn dark on the strip's light picture: readable (4.5:1) on
// any desktop palette.
TEST_F(VideoToolbarTest, ClockCanBeReadOnTheStrip) {
  // SetUp moved the program folder to the temp folder, so the strip picture is copied there from
  // the build for the toolbar to find.
  std::filesystem::create_directories(folder.File("Images"));
  std::filesystem::copy_file(programFolder + "Images/VideoTablebk.png", folder.File("Images/VideoTablebk.png"));
  // A light text colour on the parent's palette checks that the clock does not take its colour
  // from the desktop.
  QPalette pale;
  pale.setColor(QPalette::WindowText, QColor(0xD0, 0xD0, 0xD0));  // a desktop whose text colour is light
  mainWindow.setPalette(pale);
  CVideoToolbarDlg& toolbar = Make(0);
  toolbar.setGeometry(0, 0, 1366, 40);
  const QImage strip = toolbar.grab().toImage();
  // The clock's place: right-aligned, 35 pixels from the right, from y 10.
  const QRect clock(strip.width() - 35 - 160, 10, 160, 16);
  std::map<QRgb, int> counts;
  QColor darkest = Qt::white;
  for (int y = clock.top(); y <= clock.bottom(); ++y) {
    for (int x = clock.left(); x <= clock.right(); ++x) {
      const QColor c = strip.pixelColor(x, y);
      ++counts[c.rgb()];
      if (c.lightness() < darkest.lightness()) darkest = c;
    }
  }
  // The colour found most often in the rectangle is taken as the background, and the darkest pixel
  // as the clock text.
  const QColor background(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                          })->first);
  EXPECT_GE(ContrastRatio(darkest, background), kReadableContrast)
      << darkest.name().toStdString() << " on " << background.name().toStdString();
}

TEST_F(VideoToolbarTest, BroadcastRefusals) {
  // This record is used only to build the broadcast list entry for each row.
  DevInfo listed;
  CopyFixedText(listed.DevName, "Gate");
  struct Row {
    std::function<void(FakeHost&)> set;
    const char* message;
  };
  // The third row sets both talk and sound and expects the talk message, so talk is checked before
  // sound.
  const Row rows[] = {
      {[](FakeHost& h) { h.talkOpen = -1; }, "There is a device in speaking, please comfirm it's on stop!"},
      {[](FakeHost& h) { h.activeTalk = true; }, "There is a device in speaking, please comfirm it's on stop!"},
      {[](FakeHost& h) {
         h.talkOpen = -1;
         h.mainSound = true;
       },  // talk is checked first
       "There is a device in speaking, please comfirm it's on stop!"},
      {[](FakeHost& h) { h.mainSound = true; }, "Current equipment turned on the sound, please stop"},
      {[](FakeHost& h) { h.alarmSound = true; }, "Current equipment turned on the sound, please stop"},
      {[](FakeHost& h) { h.broadcast.devices.clear(); }, "Please add the equipment to be broadcast"},
      {[](FakeHost& h) { h.haveBroadcastPage = false; }, "Please add the equipment to be broadcast"},
  };
  CGimbroCtrl gimbro;
  for (const Row& row : rows) {
    // A new host per row keeps one row's setting from reaching the next; the stack toolbar is
    // destroyed at the end of each pass.
    FakeHost fresh;
    fresh.broadcast.devices = {ToBroadcastDevice(listed)};
    fresh.gimbro = &gimbro;
    row.set(fresh);
    CVideoToolbarDlg toolbar(&mainWindow, 0, &fresh);
    ASSERT_TRUE(toolbar.Create(CVideoToolbarDlg::IDD, &mainWindow));
    Press(toolbar, 1374);
    EXPECT_EQ(Message(toolbar), row.message);
    // Every refusal leaves no run going and the button at its idle picture 967.
    EXPECT_FALSE(toolbar.IsBroadcastRunning());
    EXPECT_EQ(toolbar.ButtonPicture(1374), 967u);
  }
}

TEST_F(VideoToolbarTest, BroadcastStartsOnOnlineDevicesAndStops) {
  CGimbroCtrl gimbro;
  // Each device shares one control; the returned pointer is later given to the run's
  // IsBroadcasting.
  auto add = [&](const char* id, const char* name, int type, int online) {
    DevInfo dev;
    CopyFixedText(dev.DevId, id);
    CopyFixedText(dev.DevName, name);
    dev.DevType = type;
    dev.nOnline = online;
    dev.pGimbroCtrl = &gimbro;
    g_lstDevInfo.push_back(dev);
    return &g_lstDevInfo.back();
  };
  DevInfo* gate = add("1", "Gate", 1, 1);
  DevInfo* yard = add("2", "Yard", 1, 0);       // offline: not added
  DevInfo* plainHall = add("8", "Hall", 1, 1);  // named like the NVR channel's name only
  DevInfo* hall = add("7", "Hall", 4, 1);       // NVR channel: named "7-Hall"
  DevInfo* roof = add("3", "Roof", 1, 1);
  roof->pGimbroCtrl = nullptr;  // no device-messaging wrapper: not added
  host.gimbro = &gimbro;
  // Plain Hall is left out of the list; it must stay unmarked even though it has the same name as
  // the listed channel.
  for (const DevInfo* dev : {gate, yard, hall, roof}) host.broadcast.devices.push_back(ToBroadcastDevice(*dev));

  CVideoToolbarDlg& toolbar = Make(0);
  // No run exists until the first press.
  EXPECT_EQ(toolbar.BroadcastRun(), nullptr);  // nothing to stop before the first press
  Press(toolbar, 1374);
  EXPECT_TRUE(toolbar.IsBroadcastRunning());
  EXPECT_EQ(toolbar.ButtonPicture(1374), 968u);
  CBroadcastRun* run = toolbar.BroadcastRun();
  ASSERT_NE(run, nullptr);
  const struct {
    const DevInfo* dev;
    bool marked;
  } marks[] = {{gate, true}, {yard, false}, {plainHall, false}, {hall, true}, {roof, false}};
  for (const auto& row : marks) EXPECT_EQ(run->IsBroadcasting(*row.dev), row.marked) << row.dev->DevName;

  // While it runs, talk and sound are refused.
  host.calls.clear();
  Press(toolbar, 1021);
  EXPECT_EQ(Message(toolbar), "Ongoing radio, turn off and then operate");
  Press(toolbar, 1022);
  EXPECT_TRUE(host.calls.empty());

  // The second press stops: picture 967, every mark cleared, and the same run object is kept.
  Press(toolbar, 1374);
  EXPECT_FALSE(toolbar.IsBroadcastRunning());
  EXPECT_EQ(toolbar.ButtonPicture(1374), 967u);
  for (const auto& row : marks) EXPECT_FALSE(run->IsBroadcasting(*row.dev)) << row.dev->DevName;
  EXPECT_EQ(toolbar.BroadcastRun(), run);  // one run for the toolbar's life
}

// The broadcast page stops the toolbar's own run when its list is replaced;
// the toolbar's next press starts again.
TEST_F(VideoToolbarTest, BroadcastStoppedByThePageLeavesTheButtonIdle) {
  CGimbroCtrl gimbro;
  const DevInfo& gate = ListGate(&gimbro);
  CVideoToolbarDlg& toolbar = Make(0);
  Press(toolbar, 1374);
  ASSERT_TRUE(toolbar.IsBroadcastRunning());

  // The run is stopped from outside, and ResetBroadcast tells the toolbar, so its next press
  // starts rather than stops.
  toolbar.BroadcastRun()->Stop(host.broadcast);
  toolbar.ResetBroadcast();
  EXPECT_FALSE(toolbar.IsBroadcastRunning());
  EXPECT_EQ(toolbar.ButtonPicture(1374), 967u);
  EXPECT_FALSE(toolbar.BroadcastRun()->IsBroadcasting(gate));

  Press(toolbar, 1374);
  EXPECT_TRUE(toolbar.IsBroadcastRunning());
  EXPECT_EQ(toolbar.ButtonPicture(1374), 968u);
}

TEST_F(VideoToolbarTest, BroadcastThatCannotStartLeavesTheButtonIdle) {
  CGimbroCtrl gimbro;
  // With the control released, starting fails; the run object is still made, but nothing is marked
  // and the button stays idle.
  gimbro.Release();  // every call now fails
  const DevInfo& gate = ListGate(&gimbro);
  CVideoToolbarDlg& toolbar = Make(0);
  for (int press = 0; press < 2; ++press) {  // a second press tries to start again, not to stop
    Press(toolbar, 1374);
    EXPECT_FALSE(toolbar.IsBroadcastRunning());
    EXPECT_EQ(toolbar.ButtonPicture(1374), 967u);
    ASSERT_NE(toolbar.BroadcastRun(), nullptr);
    EXPECT_FALSE(toolbar.BroadcastRun()->IsBroadcasting(gate));
  }
  // Talk is not refused by a broadcast that never started.
  host.calls.clear();
  // The failed start never counted as running, so talk passes through to OnSpeak.
  Press(toolbar, 1021);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"OnSpeak"}));
}

TEST_F(VideoToolbarTest, BroadcastWithoutTheControlDoesNothing) {
  // Both the host's control and the device's control are null, so pressing creates no run at all.
  ListGate(nullptr);
  CVideoToolbarDlg& toolbar = Make(0);
  Press(toolbar, 1374);
  EXPECT_FALSE(toolbar.IsBroadcastRunning());
  EXPECT_EQ(toolbar.BroadcastRun(), nullptr);
  EXPECT_EQ(toolbar.ButtonPicture(1374), 967u);
}

TEST_F(VideoToolbarTest, EnterAndEscapeNeitherCloseTheStripNorPressAButton) {
  CVideoToolbarDlg& toolbar = Make(0);
  // The parent is shown so the toolbar's isVisible reflects whether a key closed it.
  mainWindow.show();
  toolbar.show();
  host.calls.clear();
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    // Each key is sent straight to the toolbar; none may hide it or reach a host call.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&toolbar, &press);
  }
  EXPECT_TRUE(toolbar.isVisible());
  EXPECT_TRUE(host.calls.empty());
  mainWindow.hide();
}
