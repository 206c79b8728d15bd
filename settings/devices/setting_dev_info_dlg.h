// CSettingDevInfoDlg: the device page of the configuration manager. One form
// shows the device, group or relay server chosen in the device tree; its
// buttons add, remove and change devices of every type, relay servers and the
// devices of a cloud account, and add, rename and remove device groups. Below
// the form is the list of cameras found on the LAN (its search is not on the
// page yet).
//
// The rules live in files without windows: the form's checks and records in
// dev_form.h, the common add steps in dev_add.h, removing records with their
// clean-ups in dev_delete.h, changing a device in dev_modify.h, groups in
// dev_groups.h, relay servers in vss_add.h, vss_edit.h and vss_info_save.h,
// the cloud add in cloud_dev_add.h; the handlers of Remove and Modify are in
// setting_dev_info_dlg_delete.cpp and setting_dev_info_dlg_modify.cpp. A
// relay server's login and a cloud request run on a thread of their own
// (dev_page_job.h): the page stays responsive, refuses a second add, remove
// or change meanwhile, and shows the outcome when it comes. Every message
// appears in the page's own message box (type 2); removing a group, and
// changing a device's type, ask first.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/dev_info.h"
#include "settings/config_panel.h"
#include "settings/devices/cloud_dev_add.h"
#include "settings/devices/dev_add.h"
#include "settings/devices/dev_delete.h"
#include "settings/devices/dev_form.h"
#include "settings/devices/vss_add.h"

class CDevicePageHost;
class CDevPageJob;
class CResMsgDlg;
class CSettingRecordDlg;
class CSortListCtrl;
class QComboBox;

class CSettingDevInfoDlg : public CConfigPanel {
 public:
  enum { IDD = 145 };
  enum {
    // The form and its labels.
    IDC_GROUP_COMBO = 1114, IDC_GROUP_COMBO_LABEL = 1125, IDC_DEV_NAME = 1054, IDC_DEV_NAME_LABEL = 1126,
    IDC_TRANSPORT = 1117, IDC_TRANSPORT_LABEL = 1127, IDC_STREAM = 1115, IDC_STREAM_LABEL = 1128,
    IDC_VISIT_MOD = 1116, IDC_VISIT_MOD_LABEL = 1129, IDC_ADDRESS = 1049, IDC_ADDRESS_LABEL = 1130,
    IDC_VIDEO_PORT = 1051, IDC_VIDEO_PORT_LABEL = 1131, IDC_PTZ_PORT = 1053, IDC_PTZ_PORT_LABEL = 1132,
    IDC_LOGIN_NAME = 1050, IDC_LOGIN_NAME_LABEL = 1133, IDC_PASSWORD = 1052, IDC_PASSWORD_LABEL = 1134,
    IDC_PTZ_ADDR = 1055, IDC_PTZ_ADDR_LABEL = 1147, IDC_DEV_TYPE = 1286, IDC_DEV_TYPE_LABEL = 1285,
    // The group form and the buttons.
    IDC_GROUP_NAME = 1099, IDC_GROUP_NAME_LABEL = 1097,
    IDC_BTN_GROUP_ADD = 1082, IDC_BTN_GROUP_DEL = 1081, IDC_BTN_GROUP_MODIFY = 1080,
    IDC_BTN_DEV_ADD = 1121, IDC_BTN_DEV_DEL = 1119, IDC_BTN_DEV_MODIFY = 1120,
    // The device source, the hint, the found-camera list.
    IDC_SOURCE_LABEL = 1396, IDC_SOURCE_LOCAL = 1397, IDC_SOURCE_P2P = 1398, IDC_HINT = 1140,
    IDC_FOUND_LIST = 1124, IDC_CHECK_ALL = 1299, IDC_CHECK_INVERT = 1300,
  };
  // Items of the device-type combo, in DevType order.
  enum { kTypeDvs = 0, kTypeIpc = 1, kTypeDecoder = 2, kTypeVss = 3, kTypeNvr = 4 };
  // The page's own message: a slow step of an add is done.
  static constexpr UINT WM_DEV_PAGE_JOB_DONE = WM_USER + 1047;

  explicit CSettingDevInfoDlg(QWidget* parent = nullptr);
  ~CSettingDevInfoDlg() override;

  // The main window (trees, controls); the record page (the default scheme).
  void SetHost(CDevicePageHost* host) { m_pHost = host; }
  void SetRecordPage(CSettingRecordDlg* page) { m_pRecordDlg = page; }
  // Asks before a group is removed and before a device's type is changed;
  // true goes on. By default a warning box with OK and Cancel, captioned "Vemo".
  void SetConfirm(std::function<bool(const QString&)> confirm) { m_confirm = std::move(confirm); }

  // The tree's choices: a device (null: nothing), a group (null: none), a
  // relay server by name, an empty form for a new device.
  void DisplayDevInfo(const DevInfo* dev);
  void DisplayGroupInfo(const DevGroupInfo* group);
  void DisplayVssInfo(const CString& name);
  void ClearDevInfo();
  // Refills the group combo from g_lstDevGroupInfo and selects the first group.
  void FillGroupCombo();
  // Stops the LAN camera search; nothing runs while the page has no search.
  void OnStopSearch();

  // The buttons, combos and radios.
  void OnBnClickedBtnGroupAdd();
  void OnBnClickedBtnGroupDel();
  void OnBnClickedBtnGroupModify();
  void OnBnClickedBtnDevAdd();
  void OnBnClickedBtnDevDel();
  void OnBnClickedBtnDevModify();
  void OnCbnSelchangeDevType();
  void OnCbnSelchangeVisitMod();
  void OnBnClickedRadioLocal();
  void OnBnClickedRadioP2P();
  void OnBnClickedAll();
  void OnBnClickedInvert();
  // The cloud add (the Add button while the source is P2P).
  void AddCloudDevice();
  // Removes the records of the cloud device of that cloud address
  // (DevDomainName, platform devices only); with `showResult` the file is
  // saved, the trees rebuilt and the outcome shown. The number removed.
  int DeletePlatformDevice(const std::string& domain, BOOL showResult);
  // Rewrites "VssInfo.xml" from g_lstVssInfo.
  void SaveVssInfo();

  const DevInfo& CurDevInfo() const { return m_curDev; }
  const DevGroupInfo& CurGroupInfo() const { return m_curGroup; }
  // 1 local devices, 0 P2P (cloud) devices.
  int DevSource() const { return m_nDevSource; }
  // True while a relay login or a cloud request of an add runs.
  bool IsBusy() const { return m_pJob != nullptr; }
  bool IsSearching() const { return m_bSearching; }
  CResMsgDlg* GetMsgDlg() const { return m_pMsgDlg; }
  CSortListCtrl* FoundList() const { return m_pFoundList; }

  BOOL OnInitDialog() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void InitControls();
  void InitFoundList();
  void Layout();
  void ShowMsg(UINT id);
  QComboBox* Combo(int id) const;
  QString FieldText(int id) const;
  // The GBK text of a control, or false (and the message shown) when the
  // text holds characters GBK cannot store.
  bool ReadGbk(int id, std::string& out);
  bool ReadDevForm(DevForm& form);
  void EnableFields(std::initializer_list<int> ids, bool enable);
  void SetLabel(int id, UINT text);
  void FillStreamCombo(bool dvs);
  void FillTransportCombo(bool vmq);
  void ApplySource(int source);
  DevAddServices AddServices();
  DevRemovalHost RemovalHost();
  void RefreshDevList();
  // Remove and Modify of a relay server, and Modify of a cloud device.
  void DeleteVss(const std::string& name);
  void RenameVss(const DevForm& form);
  void ModifyCloudDevice();
  // Reads the cloud form (address, login, password, group): false when a text
  // cannot be stored, or (the empty field given the focus) one is empty.
  bool ReadCloudForm(CloudDevForm& form);
  // Runs `work` on a thread; `done` runs on the page's thread afterwards.
  void StartJob(std::function<void()> work, std::function<void()> done);
  void AddVss(const VssLogin& server);

  DevInfo m_curDev;
  DevGroupInfo m_curGroup;
  int m_nDevSource = 1;
  bool m_bSearching = false;
  bool m_bInited = false;
  CDevicePageHost* m_pHost = nullptr;
  CSettingRecordDlg* m_pRecordDlg = nullptr;
  CResMsgDlg* m_pMsgDlg = nullptr;
  CSortListCtrl* m_pFoundList = nullptr;
  std::function<bool(const QString&)> m_confirm;
  std::unique_ptr<CDevPageJob> m_pJob;
  std::function<void()> m_jobDone;
};
