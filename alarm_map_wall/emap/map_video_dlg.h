// CMapVideodlg: the pop-up that plays the live video of a camera point clicked
// on the map. One video pane in map mode covers it; the pane's menu talks,
// plays sound, records, takes snapshots, switches the stream and the picture's
// fill, and a double click on the pane fills the main window (or the e-map
// page's monitor) and goes back. Closing it ends talk, sound, manual recording
// and the video, and hides it.
#pragma once

#include <QRect>
#include <memory>
#include <string>

#include "alarm_map_wall/alarm/alarm_host.h"
#include "alarm_map_wall/alarm/video_pop_up_dlg.h"

class CResMsgDlg;
class CVideoWnd;
struct DevInfo;

class CMapVideodlg : public CVideoPopUpDlg {
 public:
  enum { IDD = 320 };
  // The pane menu's commands for this window's pane.
  enum {
    ID_FILL_SCREEN = 32852,
    ID_STREAM = 32846,
    ID_TALK = 32847,
    ID_SOUND = 32848,
    ID_MANUAL_RECORD = 32849,
    ID_SNAPSHOT = 32850,
    ID_STOP = 32851,
  };
  static constexpr int kWidth = 352;
  static constexpr int kHeight = 288;
  static constexpr int kFullScreenBar = 30;  // left free under the pane in full screen

  explicit CMapVideodlg(QWidget* parent = nullptr);
  ~CMapVideodlg() override;

  // The main window's talk, sound and broadcast states (the alarm windows' hooks).
  void SetHost(AlarmHost host) { m_host = std::move(host); }

  BOOL OnInitDialog() override;

  // Opens the device's live video in the pane and puts its name in the title.
  void ShowDevice(DevInfo* dev);
  // A talk report of the main window for the device of this key (the pane's
  // SpeakKey): true when the pane shows it and took the value.
  bool SetSpeakStatus(const std::string& devKey, long value);
  void ToggleFullScreen() override;
  BOOL IsFullScreen() const override { return m_bFullScreen; }
  // Ends talk, sound, manual recording and the video; hides the window.
  void OnClose() override;
  // A command of the pane's menu. Its "Stop" closes the pop-up: a pop-up
  // without video has nothing to show.
  void OnPaneCommand(int command);

  CVideoWnd* Pane() const { return m_pVideoWnd.get(); }
  CResMsgDlg* MsgDlg() const { return m_pMsgDlg.get(); }
  // The last file or folder a snapshot or manual recording went to.
  const std::string& LastSaved() const { return m_strLastSaved; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool Refused();  // a broadcast, or a talk in another pane, says no (with its notice)
  void EndTalkSoundAndRecord();
  void OnManualRecord();
  void OnSnapShot();
  void ShowSaved(const std::string& path);
  void Notice(UINT stringId);

  AlarmHost m_host;
  std::unique_ptr<CVideoWnd> m_pVideoWnd;
  std::unique_ptr<CResMsgDlg> m_pMsgDlg;
  BOOL m_bFullScreen = FALSE;
  QRect m_rcSavedWindow;
  RECT m_rcSavedPane{};
  std::string m_strLastSaved;
  bool m_bInit = false;
};
