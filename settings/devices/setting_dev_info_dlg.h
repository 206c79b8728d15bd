// CSettingDevInfoDlg: the device page of the configuration manager. One form
// shows the device, group or relay server chosen in the device tree; its
// buttons add, remove and change devices of every type, relay servers and the
// devices of a cloud account, and add, rename and remove device groups. Below
// the form, the LAN search (setting_dev_info_search.cpp) lists the cameras and
// recorders found on the network, changes a found camera's network settings,
// resets it, and adds the ticked ones in one batch.
//
// The rules live in files without windows: the form's checks and records in
// dev_form.h, the common add steps in dev_add.h, removing records with their
// clean-ups in dev_delete.h, changing a device in dev_modify.h, groups in
// dev_groups.h, relay servers in vss_add.h, vss_edit.h and vss_info_save.h,
// the cloud add in cloud_dev_add.h, the batch add in lan_batch_add.h, the
// checks of a found camera's network settings in camera_network_check.h; the
// handlers of Remove and Modify are in setting_dev_info_dlg_delete.cpp and
// setting_dev_info_dlg_modify.cpp. A relay server's login and a cloud request
// run on a thread of their own (dev_page_job.h): the page stays responsive,
// refuses a second add, remove or change meanwhile, and shows the outcome
// when it comes. Every message appears in the page's own message box (type
// 2); removing a group, and changing a device's type, ask first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "core/stores/dev_info_store.h"
#include "maker/findro/findro.h"
#include "settings/config_panel.h"
#include "settings/devices/cloud_dev_add.h"
#include "settings/devices/dev_add.h"
#include "settings/devices/dev_delete.h"
#include "settings/devices/dev_form.h"
#include "settings/devices/vss_add.h"

class CDevicePageHost;
class CDevPageJob;
class CIPAddressCtrl;
class CResMsgDlg;
class CSettingRecordDlg;
class CSortListCtrl;
class QComboBox;
struct DevGroupResult;

class CSettingDevInfoDlg : public CConfigPanel {
 public:
  enum { IDD = 145 };
  // clang-format off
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
    // The LAN search: its buttons, the found camera's new addresses and their
    // labels, the count of found devices.
    IDC_BTN_SEARCH = 1122, IDC_BTN_BATCH_ADD = 1123, IDC_BTN_MODIFY_CAMERA = 1118, IDC_BTN_RESTORE = 1148,
    IDC_BTN_AUTO_GAIN = 1146, IDC_CAM_IP = 1141, IDC_CAM_MASK = 1142, IDC_CAM_DNS1 = 1143, IDC_CAM_GATEWAY = 1144,
    IDC_CAM_DNS2 = 1145, IDC_CAM_IP_LABEL = 1151, IDC_CAM_MASK_LABEL = 1152, IDC_CAM_GATEWAY_LABEL = 1153,
    IDC_CAM_DNS1_LABEL = 1154, IDC_CAM_DNS2_LABEL = 1155, IDC_FOUND_COUNT = 1301,
  };
  // clang-format on
  // The poll of the LAN search, and the first poll's watch: the devices found
  // at a search's start are listed once their count has settled for a tick,
  // not only at the first 3 s poll.
  enum { kSearchTimer = 100, kSearchPollMs = 3000, kFirstPollTimer = 101, kFirstPollTickMs = 250 };
  // Items of the device-type combo, in DevType order.
  enum { kTypeDvs = 0, kTypeIpc = 1, kTypeDecoder = 2, kTypeVss = 3, kTypeNvr = 4 };
  // The page's own message: a slow step of an add is done.
  static constexpr UINT WM_DEV_PAGE_JOB_DONE = WM_USER + 1047;

  explicit CSettingDevInfoDlg(QWidget* parent = nullptr);
  ~CSettingDevInfoDlg() override;

  // The main window (trees, controls); the record page (the default scheme).
  void SetHost(CDevicePageHost* host) { m_pHost = host; }
  void SetRecordPage(CSettingRecordDlg* page) { m_pRecordDlg = page; }
  // Asks before a group is removed, before a device's type is changed, and
  // before a change writes a device list in place of one that could not be
  // read (the one place every such change passes asks the page:
  // device_store_hold.h); true goes on. By default a warning box with OK and Cancel,
  // captioned "Vemo", shown once the console is not locked.
  void SetConfirm(std::function<bool(const QString&)> confirm) { m_confirm = std::move(confirm); }

  // The tree's choices: a device (null: nothing), a group (null: none), a
  // relay server by name, an empty form for a new device.
  void DisplayDevInfo(const DevInfo* dev);
  void DisplayGroupInfo(const DevGroupInfo* group);
  void DisplayVssInfo(const CString& name);
  void ClearDevInfo();
  // Refills the group combo from g_lstDevGroupInfo and selects the first group.
  void FillGroupCombo();
  // The LAN search (setting_dev_info_search.cpp): the search button starts
  // or stops it; a stop also comes when the user leaves the page.
  void OnBnClickedBtnIpcSearch();
  void OnBeginSearch();
  void OnStopSearch();
  // A click on a found row: its addresses into the five address fields.
  void OnClickFoundRow(int row);
  void OnBnClickedBtnModifyCamera();
  void OnBnClickedBtnRestore();
  void OnBnClickedBtnAutoGain();
  void OnBnClickedBtnBatchAdd();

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
  // saved, the trees rebuilt and the outcome shown; without it (the P2P
  // modify) the stores that name the device keep it. The number removed.
  int DeletePlatformDevice(const std::string& domain, BOOL showResult);
  // Rewrites "VssInfo.xml" from g_lstVssInfo.
  bool SaveVssInfo();

  const DevInfo& CurDevInfo() const { return m_curDev; }
  const DevGroupInfo& CurGroupInfo() const { return m_curGroup; }
  // 1 local devices, 0 P2P (cloud) devices.
  int DevSource() const { return m_nDevSource; }
  // True while a relay login or a cloud request of an add runs.
  bool IsBusy() const { return m_pJob != nullptr; }
  bool IsSearching() const { return m_bSearching; }
  CResMsgDlg* GetMsgDlg() const { return m_pMsgDlg; }
  CSortListCtrl* FoundList() const { return m_pFoundList; }
  CFindroCtrl* SearchCtrl() const { return m_pSearchCtrl.get(); }
  // The found record of a row of the list (null for a row that is not there).
  const FindroDeviceInfo* FoundRecord(int row) const;
  // The records of the cameras ticked at the last batch add.
  const std::vector<FindroDeviceInfo>& BatchCameras() const { return m_batchCameras; }

  BOOL OnInitDialog() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void InitControls();
  void InitFoundList();
  void Layout();
  void ShowMsg(UINT id);
  // Every message of the page: the text, and when a change just wrote a
  // device list in place of the unread one, what its end did (HoldEndText).
  void Say(const QString& text);
  // Once the change that ended the hold of the files that name devices is
  // made: every store follows the list; the lines that say a store that
  // could not, and the copies kept ("" when no hold ended).
  QString HoldEndText();
  // A refusal of the form: its message and, when a field it needs is empty,
  // the cursor in that field.
  void ShowFormRefusal(UINT id, const DevForm& form);
  // The success `id` when the file was written, else the save failure: the
  // change stays in the lists and goes into the file with the next save.
  void ShowSaved(bool saved, UINT id, const char* file = "DevInfo.xml");
  // The same for a removal (or change) of device records, with a line for
  // each use of the device that it stopped; `unsaved` is the path of the file
  // that was not written, empty when every one was.
  void ShowRemoved(const std::string& unsaved, UINT id, const StoppedUses& stopped);
  // A change of the devices whose "DevInfo.xml" could not be written: it was
  // not made, and the page says so.
  void ShowNothingChanged();
  // A change written first (SaveDevInfoAsChanged) that is not to be made: true,
  // with the page's message unless the question was cancelled (nothing said).
  bool ShowNotChanged(DevListSave saved);
  // A change of the groups that the rules gave (`result`): refused, its
  // message; else written to "DevInfo.xml" first and made once it was: the
  // combo and the trees show it, and the page says so. True when made.
  bool SaveGroupChange(const DevGroupResult& result, const DevGroupChange& change);
  // The question before a change writes the first device list while the files
  // that name devices are held, answered (asked through the one place every
  // such change passes: device_store_hold.h). False: Cancel.
  bool AskToReplaceUnreadList();
  // A message whose "%s" names `name` (GBK).
  void ShowMsgAbout(UINT id, const std::string& name);
  // A message whose text holds one "%1".
  void ShowMsgWith(UINT id, const char* argument);
  QComboBox* Combo(int id) const;
  QString FieldText(int id) const;
  // The GBK text of a control, or false (and the message shown) when the
  // text holds characters GBK cannot store.
  bool ReadGbk(int id, std::string& out);
  bool ReadDevForm(DevForm& form);
  void EnableFields(std::initializer_list<int> ids, bool enable);
  void SetLabel(int id, UINT text);
  void FillStreamCombo(bool dvs);
  // The "NAT" access mode is offered with a login server, and while a device
  // reached that way is shown.
  void ShowNatMode(bool shown);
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
  // Runs `then` once the form's address is known to be reachable: at once for
  // an IPv4 address or a serial number, after a lookup (a job) for a host
  // name; a name that does not resolve is refused instead.
  void WhenAddressFound(const DevForm& form, std::function<void()> then);
  // Modify, once the form passed its checks: `shown`'s records are replaced.
  void ApplyDevModify(const DevForm& form, const DevInfo& shown);
  void AddVss(const VssLogin& server);
  // The LAN search's part of the page.
  void InitSearchArea();
  CIPAddressCtrl* AddressField(int id) const;
  void PollFoundDevices();
  void SetFoundRow(int row, const FindroDeviceInfo& record);
  void EnableCameraButtons(bool enable);
  // "Begin to search" / "Stop search" on the search button.
  void SetSearchCaption(UINT text);

  // A change of type puts its ports' defaults into the form: what it put, and
  // what the form showed of the device before, so that Modify says so
  // before it saves them (TypePortsNotice).
  QString TypePortsNotice() const;
  QString m_typeVideoPort, m_typeSecondPort;    // the texts the last change of type put
  QString m_shownVideoPort, m_shownSecondPort;  // the texts DisplayDevInfo put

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
  // The LAN search: the control, the records of the found rows (a row's item
  // data is its record's index here), how many the control has handed over,
  // the chosen row, and the cameras ticked at the last batch add.
  std::unique_ptr<CFindroCtrl> m_pSearchCtrl;
  std::vector<FindroDeviceInfo> m_foundRecords;
  LONG m_nFetched = 0;
  LONG m_nFirstPollCount = 0;  // the count at the first poll watch's last tick
  int m_nSelRecord = -1;
  int m_nSelRow = -1;
  std::vector<FindroDeviceInfo> m_batchCameras;
};
