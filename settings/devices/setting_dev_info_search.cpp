// The device page's LAN search: the search control (maker/findro) started and
// stopped by the search button and polled every three seconds into the found
// list; a found camera's new network settings checked and sent, its reset to
// factory settings, this computer's own values offered ("Auto gain"); and
// the ticked cameras added in one batch through the page's common add steps.
#include <QAbstractButton>
#include <QCheckBox>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "platform/dialogs/ip_address_ctrl.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "settings/devices/camera_network_check.h"
#include "settings/devices/lan_batch_add.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "ui/controls/image_button.h"
#include "ui/controls/transparent_static.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

// Texts of the search area (string ids).
constexpr UINT kTextSearchCamera = 582;
constexpr UINT kTextBatchAdd = 583;
constexpr UINT kTextModifyCamera = 581;
constexpr UINT kTextBeginSearch = 52007;
constexpr UINT kTextStopSearch = 52008;
constexpr UINT kTextRestore = 52009;
constexpr UINT kTextAutoGain = 52010;
constexpr UINT kTextUnit = 52014;
constexpr UINT kMsgRestored = 52011;
constexpr UINT kMsgSelectDevice = 52012;
constexpr UINT kMsgCameraModified = 52013;
constexpr UINT kMsgCameraModifyFailed = 66001;
constexpr UINT kMsgRestoreFailed = 66002;
// The found cameras a batch add left out, and why (%1 the camera's address,
// %2 the listed device that has it, %3 the serial number).
constexpr UINT kMsgBatchLeftOut = 54805;      // "These cameras were not added:"
constexpr UINT kMsgBatchNameTaken = 54806;    // "%1: the name %2 is taken by a listed device."
constexpr UINT kMsgBatchSerialKnown = 54807;  // "%1: the device %2 has its serial number %3"
constexpr UINT kMsgBatchAtAddress = 54808;    // "%1: the device %2 is at this address (counted as added)"

// The five address fields of a found camera, in the order of the list's
// columns 0 to 4 (address, mask, gateway, DNS 1, DNS 2).
constexpr int kAddressFields[5] = {CSettingDevInfoDlg::IDC_CAM_IP, CSettingDevInfoDlg::IDC_CAM_MASK,
                                   CSettingDevInfoDlg::IDC_CAM_GATEWAY, CSettingDevInfoDlg::IDC_CAM_DNS1,
                                   CSettingDevInfoDlg::IDC_CAM_DNS2};

QString Text(UINT id) { return LoadStringW(id); }

template <size_t N>
CString Column(const char (&field)[N]) {
  return FindroText(field);
}

// A line for each found camera a batch add left out ("" when none), after a
// line that says so.
QString LeftOutText(const std::vector<BatchLeftOut>& leftOut, const std::vector<FindroDeviceInfo>& cameras) {
  if (leftOut.empty()) return {};
  QString text = Text(kMsgBatchLeftOut);
  for (const BatchLeftOut& camera : leftOut) {
    const QString address = codepage::ToQString(camera.address);
    const QString device = codepage::ToQString(camera.reason.device);
    QString line;
    switch (camera.reason.why) {
      case BatchSkipReason::kNameTaken: line = Text(kMsgBatchNameTaken).arg(address, device); break;
      case BatchSkipReason::kSerialKnown: {
        std::string serial;
        for (const FindroDeviceInfo& found : cameras) {
          if (FindroText(found.IPAddr) == camera.address) serial = FindroText(found.SerialNo);
        }
        line = Text(kMsgBatchSerialKnown).arg(address, device, codepage::ToQString(serial));
        break;
      }
      case BatchSkipReason::kAddressTaken: line = Text(kMsgBatchAtAddress).arg(address, device); break;
      case BatchSkipReason::kNone: continue;
    }
    text += QLatin1Char('\n') + line;
  }
  return text;
}

}  // namespace

void CSettingDevInfoDlg::InitSearchArea() {
  const std::pair<int, UINT> buttons[] = {{IDC_BTN_SEARCH, kTextSearchCamera},
                                          {IDC_BTN_BATCH_ADD, kTextBatchAdd},
                                          {IDC_BTN_MODIFY_CAMERA, kTextModifyCamera},
                                          {IDC_BTN_RESTORE, kTextRestore},
                                          {IDC_BTN_AUTO_GAIN, kTextAutoGain}};
  for (const auto& [id, text] : buttons) {
    auto* button = ReplaceDlgItem(id, new CImageButton());
    button->SetImageResource(190, "PNG");
    button->SetCaptionW(Text(text).toStdWString());
  }
  const std::pair<int, QString> labels[] = {{IDC_CAM_IP_LABEL, Text(578)},      {IDC_CAM_MASK_LABEL, Text(579)},
                                            {IDC_CAM_GATEWAY_LABEL, Text(580)}, {IDC_CAM_DNS1_LABEL, "DNS1"},
                                            {IDC_CAM_DNS2_LABEL, "DNS2"},       {IDC_FOUND_COUNT, QString()}};
  for (const auto& [id, text] : labels) {
    auto* label = ReplaceDlgItem(id, new CTransparentStatic(nullptr, SS_CENTERIMAGE));
    label->SetTextW(text.toStdWString());
  }
  const std::pair<int, void (CSettingDevInfoDlg::*)()> handlers[] = {
      {IDC_BTN_SEARCH, &CSettingDevInfoDlg::OnBnClickedBtnIpcSearch},
      {IDC_BTN_BATCH_ADD, &CSettingDevInfoDlg::OnBnClickedBtnBatchAdd},
      {IDC_BTN_MODIFY_CAMERA, &CSettingDevInfoDlg::OnBnClickedBtnModifyCamera},
      {IDC_BTN_RESTORE, &CSettingDevInfoDlg::OnBnClickedBtnRestore},
      {IDC_BTN_AUTO_GAIN, &CSettingDevInfoDlg::OnBnClickedBtnAutoGain},
  };
  for (const auto& [id, handler] : handlers) OnClicked(id, [this, h = handler] { (this->*h)(); });
  connect(m_pFoundList, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { OnClickFoundRow(index.row()); });
  EnableCameraButtons(false);
  m_pSearchCtrl = std::make_unique<CFindroCtrl>();
}

CIPAddressCtrl* CSettingDevInfoDlg::AddressField(int id) const { return qobject_cast<CIPAddressCtrl*>(GetDlgItem(id)); }

const FindroDeviceInfo* CSettingDevInfoDlg::FoundRecord(int row) const {
  if (m_pFoundList == nullptr || row < 0 || row >= m_pFoundList->GetItemCount()) return nullptr;
  // A row's item data is its record's index + 1 (0: a row without a record).
  const DWORD data = m_pFoundList->GetItemData(row);
  return data >= 1 && data <= m_foundRecords.size() ? &m_foundRecords[data - 1] : nullptr;
}

void CSettingDevInfoDlg::SetSearchCaption(UINT text) {
  if (auto* button = dynamic_cast<CImageButton*>(GetDlgItem(IDC_BTN_SEARCH)))
    button->SetCaptionW(Text(text).toStdWString());
}

void CSettingDevInfoDlg::EnableCameraButtons(bool enable) {
  EnableFields({IDC_BTN_MODIFY_CAMERA, IDC_BTN_RESTORE, IDC_BTN_AUTO_GAIN}, enable);
}

// ---- searching -------------------------------------------------------------------

void CSettingDevInfoDlg::OnBnClickedBtnIpcSearch() {
  if (m_pSearchCtrl == nullptr) {
    WriteLog(6, "m_pSearchCtrl is null.");
    return;
  }
  if (m_bSearching) {
    OnStopSearch();
  } else {
    OnBeginSearch();
  }
}

void CSettingDevInfoDlg::OnBeginSearch() {
  WriteLog(6, "CSettingDevInfoDlg::OnBeginSearch()");
  m_pFoundList->setUpdatesEnabled(false);
  m_pFoundList->DeleteAllItems();
  m_foundRecords.clear();
  m_pFoundList->setUpdatesEnabled(true);
  SetWindowTextW(GetDlgItem(IDC_FOUND_COUNT), QString());
  for (int id : kAddressFields) AddressField(id)->ClearAddress();
  m_nSelRecord = -1;
  m_nSelRow = 0;
  m_nFetched = 0;
  m_batchCameras.clear();
  // "All" and "Invert" spoke of the list that went: the new one starts unticked.
  for (int id : {IDC_CHECK_ALL, IDC_CHECK_INVERT}) {
    if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(id))) box->setChecked(false);
  }
  m_pSearchCtrl->StartSearch();
  SetSearchCaption(kTextStopSearch);
  EnableCameraButtons(true);
  SetTimer(kSearchTimer, kSearchPollMs);
  m_nFirstPollCount = 0;
  SetTimer(kFirstPollTimer, kFirstPollTickMs);
  m_bSearching = true;
}

void CSettingDevInfoDlg::OnStopSearch() {
  WriteLog(6, "CSettingDevInfoDlg::OnStopSearch()");
  KillTimer(kSearchTimer);
  KillTimer(kFirstPollTimer);
  if (m_pSearchCtrl == nullptr) return;
  m_pSearchCtrl->StopSearch();
  m_nSelRow = 0;
  m_nFetched = 0;
  // Leaving the page stops the search too: with none running, the button
  // keeps the caption it has.
  if (m_bSearching) SetSearchCaption(kTextBeginSearch);
  m_bSearching = false;
  EnableCameraButtons(false);
}

void CSettingDevInfoDlg::OnTimer(UINT_PTR id) {
  if (id == kSearchTimer && m_pSearchCtrl != nullptr) {
    PollFoundDevices();
    return;
  }
  if (id == kFirstPollTimer && m_pSearchCtrl != nullptr) {
    // The devices that answer a probe come in a burst: once their count holds
    // still for a tick, they are listed; the 3 s poll lists the rest.
    const LONG count = m_pSearchCtrl->GetDeviceCount();
    if (count > 0 && count == m_nFirstPollCount) {
      KillTimer(kFirstPollTimer);
      PollFoundDevices();
    }
    m_nFirstPollCount = count;
    return;
  }
  CConfigPanel::OnTimer(id);
}

void CSettingDevInfoDlg::PollFoundDevices() {
  const LONG count = m_pSearchCtrl->GetDeviceCount();
  for (LONG index = m_nFetched; index < count; ++index) {
    FindroDeviceInfo record;
    std::memset(&record, 0, sizeof(record));
    // A record the control cannot fill is asked for again at the next poll:
    // the ones after it wait, so that no device is listed twice.
    if (m_pSearchCtrl->GetDeviceInfo(index, reinterpret_cast<BYTE*>(&record), FINDRO_RECORD_SIZE) != FINDRO_OK) break;
    m_foundRecords.push_back(record);
    const int row = m_pFoundList->InsertItem(m_pFoundList->GetItemCount(), Column(record.IPAddr));
    SetFoundRow(row, record);
    m_pFoundList->SetItemData(row, static_cast<DWORD>(m_foundRecords.size()));
    // A camera found while "All" is ticked is ticked with the others.
    if (auto* all = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_CHECK_ALL)); all && all->isChecked()) {
      m_pFoundList->SetCheck(row, TRUE);
    }
    ++m_nFetched;
    char count[64];
    std::snprintf(count, sizeof count, "%d %s", m_pFoundList->GetItemCount(),
                  codepage::FromQString(Text(kTextUnit)).c_str());
    SetWindowTextW(GetDlgItem(IDC_FOUND_COUNT), codepage::ToQString(count));
  }
}

void CSettingDevInfoDlg::SetFoundRow(int row, const FindroDeviceInfo& record) {
  const CString columns[8] = {Column(record.IPAddr),   Column(record.NetMask), Column(record.GateWay),
                              Column(record.DNS1),     Column(record.DNS2),    Column(record.Model),
                              Column(record.SerialNo), Column(record.MACAddr)};
  for (int column = 0; column < 8; ++column) m_pFoundList->SetItemText(row, column, columns[column]);
}

void CSettingDevInfoDlg::OnClickFoundRow(int row) {
  const FindroDeviceInfo* record = FoundRecord(row);
  if (record == nullptr) return;
  for (int column = 0; column < 5; ++column) {
    SetWindowTextW(AddressField(kAddressFields[column]), codepage::ToQString(m_pFoundList->GetItemText(row, column)));
  }
  m_nSelRecord = static_cast<int>(record - m_foundRecords.data());
  m_nSelRow = row;
}

// ---- a found camera's network settings and reset ----------------------------------

void CSettingDevInfoDlg::OnBnClickedBtnModifyCamera() {
  CameraNetworkFields fields;
  Ipv4Octets* octets[3] = {&fields.address, &fields.mask, &fields.gateway};
  for (int i = 0; i < 5; ++i) {
    CIPAddressCtrl* field = AddressField(kAddressFields[i]);
    fields.blank[i] = field->IsBlank();
    if (i < 3) field->GetAddress((*octets[i])[0], (*octets[i])[1], (*octets[i])[2], (*octets[i])[3]);
  }
  fields.selected = m_nSelRecord >= 0 && m_nSelRecord < static_cast<int>(m_foundRecords.size());
  if (const UINT refused = CheckCameraNetwork(fields)) return ShowMsg(refused);

  // The device gets the new addresses; its record takes them once it has.
  FindroDeviceInfo changed = m_foundRecords[static_cast<size_t>(m_nSelRecord)];
  char* targets[5] = {changed.IPAddr, changed.NetMask, changed.GateWay, changed.DNS1, changed.DNS2};
  for (int i = 0; i < 5; ++i) {
    // A camera may have one DNS server: the other one's field stays empty.
    if (fields.blank[i]) {
      targets[i][0] = '\0';
      continue;
    }
    BYTE b[4];
    AddressField(kAddressFields[i])->GetAddress(b[0], b[1], b[2], b[3]);
    std::snprintf(targets[i], sizeof(changed.IPAddr), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  }
  const LONG result = m_pSearchCtrl->ModifyDeviceNet(m_nSelRow, reinterpret_cast<BYTE*>(&changed), FINDRO_RECORD_SIZE);
  if (result != FINDRO_OK) {
    WriteLog(3, "CSettingDevInfoDlg::OnBnClickedBtnModifyCamera(): ModifyDeviceNet failed, result=%d",
             static_cast<int>(result));
    return ShowMsg(kMsgCameraModifyFailed);
  }
  m_foundRecords[static_cast<size_t>(m_nSelRecord)] = changed;
  // A camera of the last batch add takes the new addresses in that list and in its row.
  for (FindroDeviceInfo& camera : m_batchCameras) {
    if (FindroText(camera.SerialNo) != FindroText(changed.SerialNo)) continue;
    std::memcpy(camera.IPAddr, changed.IPAddr, sizeof(camera.IPAddr));
    std::memcpy(camera.NetMask, changed.NetMask, sizeof(camera.NetMask));
    std::memcpy(camera.GateWay, changed.GateWay, sizeof(camera.GateWay));
    std::memcpy(camera.DNS1, changed.DNS1, sizeof(camera.DNS1));
    std::memcpy(camera.DNS2, changed.DNS2, sizeof(camera.DNS2));
    const CString columns[5] = {Column(camera.IPAddr), Column(camera.NetMask), Column(camera.GateWay),
                                Column(camera.DNS1), Column(camera.DNS2)};
    for (int column = 0; column < 5; ++column) m_pFoundList->SetItemText(m_nSelRow, column, columns[column]);
    break;
  }
  ShowMsg(kMsgCameraModified);
}

void CSettingDevInfoDlg::OnBnClickedBtnRestore() {
  if (m_nSelRecord < 0 || m_nSelRecord >= static_cast<int>(m_foundRecords.size()) || m_nSelRow < 0) {
    return ShowMsg(kMsgSelectDevice);
  }
  FindroDeviceInfo record = m_foundRecords[static_cast<size_t>(m_nSelRecord)];
  const LONG result = m_pSearchCtrl->RestoreDevice(m_nSelRow, reinterpret_cast<BYTE*>(&record), FINDRO_RECORD_SIZE);
  if (result != FINDRO_OK) {
    WriteLog(3, "CSettingDevInfoDlg::OnBnClickedBtnRestore(): RestoreDevice failed, result=%d",
             static_cast<int>(result));
    return ShowMsg(kMsgRestoreFailed);
  }
  ShowMsg(kMsgRestored);
}

void CSettingDevInfoDlg::OnBnClickedBtnAutoGain() {
  if (m_pSearchCtrl == nullptr) return;
  SetWindowTextW(AddressField(IDC_CAM_IP), QString::fromStdString(m_pSearchCtrl->GetLocalAddress()));
  const int fields[4] = {IDC_CAM_MASK, IDC_CAM_GATEWAY, IDC_CAM_DNS1, IDC_CAM_DNS2};
  for (DWORD n = 1; n <= 4; ++n) {
    SetWindowTextW(AddressField(fields[n - 1]), QString::fromStdString(m_pSearchCtrl->GetLocalNetParam(n)));
  }
}

// ---- the batch add ---------------------------------------------------------------

// The whole batch is planned against the list first, written to
// "DevInfo.xml" as the list will be (with the group "Decoder" when a decoder
// is the first to need it), and only then added: a file that cannot be
// written leaves the list, the groups, the schemes and the trees as they were.
void CSettingDevInfoDlg::OnBnClickedBtnBatchAdd() {
  std::vector<FindroDeviceInfo> cameras;
  for (int row = 0; row < m_pFoundList->GetItemCount(); ++row) {
    const FindroDeviceInfo* record = FoundRecord(row);
    if (record != nullptr && m_pFoundList->GetCheck(row)) cameras.push_back(*record);
  }
  if (cameras.empty()) {
    m_batchCameras.clear();
    return ShowMsg(kMsgSelectDevice);
  }
  if (IsDeviceListUnread()) return ShowNothingChanged();
  BatchPlan plan;
  DevGroupChange groups;
  bool newGroup = false;
  {
    // The list is read under the lock the recording thread walks it under.
    CsLock lock(&g_csAppData);
    plan = PlanBatchAdd(cameras, BatchGroup(FixedText(m_curGroup.GroupName), g_lstDevGroupInfo), g_lstDevInfo);
    groups.groups = g_lstDevGroupInfo;
    newGroup = plan.decoder && AddDecoderGroup(groups.groups);
  }
  if (plan.done && ShowNotChanged(SaveDevInfoAsChanged({}, plan.records, nullptr, newGroup ? &groups : nullptr))) {
    return;
  }
  // What was left out is said with the outcome; alone when nothing was added.
  const QString leftOut = LeftOutText(plan.leftOut, cameras);
  m_batchCameras = std::move(cameras);
  if (!plan.done) {
    if (!leftOut.isEmpty()) Say(leftOut);
    return;
  }
  const DevAddServices services = AddServices();
  AddDeviceRecords(plan.records, services, "CSettingDevInfoDlg::OnBnClickedBtnBatchAdd()");
  if (newGroup) {
    {
      CsLock lock(&g_csAppData);
      ApplyDevGroupChange(groups, g_lstDevGroupInfo, g_lstDevInfo);
    }
    FillGroupCombo();
  }
  FinishDeviceAdd(
      services,
      [this, &leftOut](bool saved) {
        const QString result =
            saved ? Text(kMsgDevAdded) : QString::fromStdWString(SaveFailedText(ConfigFilePath("DevInfo.xml")));
        Say(leftOut.isEmpty() ? result : result + QLatin1Char('\n') + leftOut);
      },
      true);
}
