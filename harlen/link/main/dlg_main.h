// CDlgMain: the main configuration window of an NVR.
//
// A tab control with ten pages, one NVR link, the handling of that link's
// replies and the save-all that sends the edited configuration back. It runs
// embedded in a window of the host (HL_ShowConfigByVemo) or as a window of its
// own (HL_Harlen). The pages edit the configuration records in place; this
// window fetches the records, refills the pages and sends the records.
//
// The configuration is asked for at every connect; until it was read, and for
// every section the NVR did not send in a form that loads, save-all sends
// nothing, so a configuration that never arrived is never written over the
// NVR's. A configuration that does not come within the link's own connect
// time-out is reported; one that the NVR refuses, or sends without its text,
// is reported as soon as its reply comes. Save-all then waits (for the
// link's send time-out at most) for the NVR's acknowledgements and says which
// sections it did not take; only a save taken whole is reported as saved.
//
// An import (a whole configuration sent) or a restore of the NVR's defaults,
// from the system page, changes what the NVR holds under the records: the
// NVR's answer is awaited (for the link's send time-out at most); a refusal is
// said and changes nothing; otherwise the records count as unread, the whole
// configuration is read again and the pages refilled, and then the outcome is
// said (config_replace.h). Until then OK sends nothing, so no save undoes the
// import or restore. A line under the pages says what is awaited meanwhile.
//
// What the NVR did not send, or sent in a form its field cannot hold, is
// shown as not read: a field not read is blanked, empty and disabled (and
// goes back as the NVR has it), a section not read has all its controls so,
// and the line under the pages names the shown page's sections of either kind.
//
// A save-all whose acknowledgements did not all come within the wait is said
// as such (the NVR may have taken what it did not answer), and the whole
// configuration is read again before the next OK sends anything.
//
// The host hides the window before it shows another page or device. While an
// answer of the NVR to the operator is awaited (a save, an import, a
// restore), the window is then only left (LeaveAwaitingAnswer): hidden, it
// keeps its link and its wait, loads nothing more into the records (another
// NVR's window may have them by then), and says the answer over the host's
// window when it comes, headed by the NVR's address (as every message of
// Harlen, after the unlock when the host's console is locked); then it goes.
// Shown again for the same NVR while it still waits, it is taken back as it
// was (ResumeAwaitingAnswer).
//
// A page may hold an edit that cannot be saved as it stands (a password
// whose confirmation differs): OK then shows that page, says so and sends
// nothing. A change that a window of its own made on the NVR (the manual
// record window's recording modes) is taken into the records, so that the
// next OK sends it back as the NVR holds it. Embedded, the window has no
// cancel: Escape leaves it as it is.
//
// Replies: the link's receive thread copies each reply and posts it here
// (nvr_reply_relay.h); the records are loaded and the pages refilled on the
// window's thread, so a close, which stops the link and waits for its thread,
// never waits for the window. While closing is set, and for replies of a link
// that was replaced, replies are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "harlen/link/controls/rgb_dialog.h"
#include "harlen/link/main/config_replace.h"
#include "harlen/link/main/dlg_sys_manage_config.h"
#include "harlen/link/main/save_acks.h"
#include "harlen/link/sections/channel_cfg.h"
#include "harlen/link/sections/loaded_sections.h"
#include "harlen/pages/alarm/dlg_alarm_config.h"
#include "harlen/pages/channels/dlg_channel_config.h"
#include "harlen/pages/channels/dlg_param_config.h"
#include "harlen/pages/channels/dlg_rec_param.h"
#include "harlen/pages/device/dlg_dev_param_config.h"
#include "harlen/pages/device/dlg_hardware_config.h"
#include "harlen/pages/device/dlg_holiday_config.h"
#include "harlen/pages/network/dlg_net_config.h"
#include "harlen/pages/users/dlg_userinfo_config.h"

class CNVRMCInf;
class CTabCtrlEx;
class NvrReplyRelay;
struct NvrReply;

class CDlgMain : public CRgbDialog {
 public:
  enum { IDD = 101 };
  enum { IDC_TAB = 1000, IDC_STATIC_WAIT = 1001, IDC_STATIC_NOT_READ = 1002 };
  static constexpr int kPageCount = 10;

  CDlgMain();
  // Deletes a link that is still there (the close paths delete it first).
  ~CDlgMain() override;

  BOOL OnInitDialog() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;

  // How long every main window waits for the whole configuration and for the
  // acknowledgements of a save-all; tests shorten them. 0 or less: the link's
  // own connect and send time-outs.
  static void SetReplyWaits(int configMs, int acksMs);

  // Copies the host and port of the library's settings into the window; does
  // nothing when the host text is 260 characters or longer.
  void SetNvrAddress(const char* host, uint16_t port);
  void SetEmbedded(bool embedded) { m_bEmbedded = embedded; }
  bool IsEmbedded() const { return m_bEmbedded; }

  // Connects to the NVR (a new link when there is none, or when the address
  // changed) and asks for the whole configuration and the four statuses.
  void ConnectNvr();
  // Handles one reply on the window's thread.
  void HandleReply(const NvrReply& reply);

  // The system page's import and restore of defaults: false (nothing sent)
  // without a link, while a save, an import or a restore is under way, or
  // when the request could not be sent (said).
  bool ImportConfig(const std::string& text);
  bool RestoreDefaults();
  bool IsReplacing() const { return m_replace.Busy(); }

  // The NVR at host:port took the recording modes `list` (section 18) from a
  // window of its own: when they are this window's NVR's, its records hold
  // them from now on.
  void RecordDrivenSaved(const std::string& host, uint16_t port, const RecordDrivenList& list);

  void OnSelchangeTab();
  void OnOK() override;      // save-all of the sections read from the NVR
  void OnCancel() override;  // hide and drop the link
  void OnClose();            // the same, the window's close button

  // Closing set, link stopped and deleted: no reply is handled afterwards.
  void DeleteLink();

  // An answer of the NVR to a save, an import or a restore is still awaited.
  bool AwaitsAnswer() const { return m_saveAcks.Pending() || m_replace.Busy(); }
  // The host hid the window while it awaits an answer: its windows of its own
  // are closed as Cancel, the window hidden; it says the answer when it comes
  // and then deletes itself.
  void LeaveAwaitingAnswer();
  bool IsLeftAwaitingAnswer() const { return m_bLeftAwaitingAnswer; }
  // Shown again by the host while it still awaits its answer: as before it was left.
  void ResumeAwaitingAnswer();
  // Closes the window for good: the link deleted, its windows of its own
  // closed as Cancel, and the window deleted once they are gone (each holds
  // the frame of the handler that opened it). A left window that is saying
  // its answer goes by itself once it was said.
  void Destroy();

  CNVRMCInf* GetLink() const { return m_pLink; }
  bool IsClosing() const { return m_bClosing; }
  // The sections of save-all whose records hold what this window's NVR sent.
  const NvrLoadedSections& LoadedSections() const { return m_loaded; }
  bool IsSaving() const { return m_saveAcks.Pending(); }
  void SetExportPath(const std::string& path);
  bool IsExportPending() const { return m_bExportPending; }
  void ClearExportPending() { m_bExportPending = false; }
  const char* GetHost() const { return m_szHost; }
  uint16_t GetPort() const { return m_nPort; }

  CTabCtrlEx* GetTab() const { return m_pTab; }
  CDlgSysManageConfig& SysPage() { return m_sysPage; }
  // The page of tab `index` (0 to 9), in the tabs' order.
  CRgbDialog* GetPage(int index) const;

 private:
  enum { kConfigTimer = 1, kAcksTimer = 2 };
  enum class ConfigRead { kNone, kReading, kRead, kFailed };

  void RequestWholeConfig();  // asks for section 0 and waits for it
  void LoadWholeConfigReply(const NvrReply& reply);
  // The records no longer hold what the NVR holds (another NVR, a link made
  // anew, an import or a restore): cleared and shown as not read until the
  // configuration is read again.
  void ForgetRecords();
  // Shows the records in the pages; the controls of what was not read are
  // blanked (not_read_controls.h), and the line under the pages says what of
  // the shown page was not read.
  void RefillPages();
  void ShowNotReadLine();
  void ConfigNotRead();  // reported once per request
  // A left window's answer: said over the host's window, then the window goes.
  void SayAnswerAndEnd(const QString& text);
  void OnSaveAck(int status);
  void FinishSave();
  // Does what a step of an import or restore asks.
  void Apply(const ConfigReplace::Next& next);
  // A page's edit that cannot be saved as it stands: its tab shown, the edit
  // given the focus and the message said. False when there is none.
  bool RefuseUnsavableEdit();
  // OK and the system page's import and restore: enabled unless a save, an
  // import or a restore is under way, which the line under the pages says.
  void EnableActions();

  CDlgSysManageConfig m_sysPage;
  CNVRMCInf* m_pLink = nullptr;
  std::unique_ptr<NvrReplyRelay> m_pRelay;
  unsigned m_nLinkGeneration = 0;
  std::string m_strLinkHost;  // the address the link was made for
  uint16_t m_nLinkPort = 0;
  CTabCtrlEx* m_pTab = nullptr;
  CDlgChannelConfig m_channelPage;
  CDlgNetConfig m_netPage;
  CDlgParamConfig m_paramPage;
  CDlgDevParamConfig m_devPage;
  CDlgHardwareConfig m_diskPage;
  CDlgAlarmConfig m_alarmPage;
  CDlgUserinfoConfig m_userPage;
  CDlgRecParam m_recPage;
  CDlgHolidayConfig m_holidayPage;
  bool m_bEmbedded = false;
  char m_szHost[260] = {};
  uint16_t m_nPort = 0;
  std::string m_strExportPath;
  bool m_bExportPending = false;
  bool m_bClosing = true;
  bool m_bLeftAwaitingAnswer = false;  // hidden by the host while an answer was awaited
  bool m_bSaying = false;              // a left window saying its answer, then gone
  ConfigRead m_configRead = ConfigRead::kNone;
  NvrLoadedSections m_loaded;
  SaveAcks m_saveAcks;
  ConfigReplace m_replace;
};
