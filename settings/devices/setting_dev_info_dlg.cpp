/*
 * A Qt device-settings page with a dialog-style API. It builds its labels, buttons, combos and the
 * found-camera list from tables, then shows whatever the tree picks: a device record, a group or a
 * relay server. From the form it adds groups and devices of three kinds: local devices, relay
 * servers and cloud devices. Each slow step (host lookup, relay login, cloud request) runs through
 * StartJob on a CDevPageJob, which posts WM_DEV_PAGE_JOB_DONE, and OnMessage then runs the stored
 * callback on the page's thread. Device and group changes write "DevInfo.xml" before the global
 * lists change, and every message passes through Say, which appends news of an ended device-store
 * hold.
 */
#include "settings/devices/setting_dev_info_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/devices/device_store_hold.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "platform/input_lock/lock_gate.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "relay/login/login_failure.h"
#include "relay/login/vss_info.h"
#include "settings/devices/dev_groups.h"
#include "settings/devices/dev_modify.h"
#include "settings/devices/dev_page_job.h"
#include "settings/devices/dev_page_layout.h"
#include "settings/devices/device_page_host.h"
#include "settings/devices/host_lookup.h"
#include "settings/devices/vss_info_save.h"
#include "settings/record/setting_record_dlg.h"
#include "ui/controls/image_button.h"
#include "ui/controls/transparent_static.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

// Defaults written into the port fields: the video port for most types, kVssPort when the type is
// a relay server, and kNvrConfigPort in the second port field for a recorder.
constexpr const char* kDefaultVideoPort = "554";
constexpr const char* kDefaultPtzPort = "8091";
constexpr const char* kVssPort = "8899";
constexpr const char* kNvrConfigPort = "555";
// Layout gives every combo this height in place of the height of its layout rectangle, so a
// combo's drop-down list is not sized by the page.
constexpr int kComboHeight = 23;

// Texts of the page (string ids).
constexpr UINT kTextAddressIp = 572;
// The address label swaps between these: the IP text for a local device, the serial text when the
// access mode is NAT, and the domain text for the cloud source.
constexpr UINT kTextAddressSerial = 628;
constexpr UINT kTextAddressDomain = 47005;
constexpr UINT kTextPtzPort = 574;
constexpr UINT kTextConfigPort = 1445;
constexpr UINT kTextSubStream = 594;
constexpr UINT kTextMainStream = 598;
constexpr UINT kTextAllStreams = 587;
// FillStreamCombo and ReadDevForm both read kTextStream1 + i for i up to kDvsStreams - 1, so the
// stream texts must keep consecutive ids.
constexpr UINT kTextStream1 = 588;  // .. 592 "Stream5"
constexpr UINT kTextUnicast = 632;
constexpr UINT kTextMulticast = 633;
constexpr UINT kTextVss = 1082;
constexpr UINT kMsgRemoveGroupQuestion = 600;
constexpr UINT kMsgTextNotGbk = 54004;  // the users page's text for it
constexpr UINT kTextOk = 850;
constexpr UINT kTextCancel = 851;

// The labels and their texts.
constexpr std::pair<int, UINT> kLabels[] = {
    {CSettingDevInfoDlg::IDC_GROUP_COMBO_LABEL, 567},
    {CSettingDevInfoDlg::IDC_DEV_NAME_LABEL, 568},
    {CSettingDevInfoDlg::IDC_TRANSPORT_LABEL, 569},
    {CSettingDevInfoDlg::IDC_STREAM_LABEL, 571},
    {CSettingDevInfoDlg::IDC_VISIT_MOD_LABEL, 627},
    {CSettingDevInfoDlg::IDC_ADDRESS_LABEL, kTextAddressIp},
    {CSettingDevInfoDlg::IDC_VIDEO_PORT_LABEL, 573},
    {CSettingDevInfoDlg::IDC_PTZ_PORT_LABEL, kTextPtzPort},
    {CSettingDevInfoDlg::IDC_LOGIN_NAME_LABEL, 575},
    {CSettingDevInfoDlg::IDC_PASSWORD_LABEL, 576},
    {CSettingDevInfoDlg::IDC_PTZ_ADDR_LABEL, 636},
    {CSettingDevInfoDlg::IDC_DEV_TYPE_LABEL, 570},
    {CSettingDevInfoDlg::IDC_GROUP_NAME_LABEL, 562},
    {CSettingDevInfoDlg::IDC_SOURCE_LABEL, 1435},
    {CSettingDevInfoDlg::IDC_HINT, 577},
};
// Group and device buttons share the add, remove and modify texts; InitControls puts an image
// button in place of each one.
constexpr std::pair<int, UINT> kButtons[] = {
    {CSettingDevInfoDlg::IDC_BTN_GROUP_ADD, 563},    {CSettingDevInfoDlg::IDC_BTN_GROUP_DEL, 564},
    {CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY, 565}, {CSettingDevInfoDlg::IDC_BTN_DEV_ADD, 563},
    {CSettingDevInfoDlg::IDC_BTN_DEV_DEL, 564},      {CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY, 565},
};
// The source radios and the two tick boxes of the found list only get their texts here; their
// handlers come from InitControls.
constexpr std::pair<int, UINT> kChecks[] = {
    {CSettingDevInfoDlg::IDC_SOURCE_LOCAL, 1436},
    {CSettingDevInfoDlg::IDC_SOURCE_P2P, 1437},
    {CSettingDevInfoDlg::IDC_CHECK_ALL, 585},
    {CSettingDevInfoDlg::IDC_CHECK_INVERT, 586},
};
// What each edit takes (characters), as the form's fields are sized.
constexpr std::pair<int, int> kEditLimits[] = {
    {CSettingDevInfoDlg::IDC_DEV_NAME, 64},   {CSettingDevInfoDlg::IDC_ADDRESS, 64},
    {CSettingDevInfoDlg::IDC_LOGIN_NAME, 64}, {CSettingDevInfoDlg::IDC_PASSWORD, 64},
    {CSettingDevInfoDlg::IDC_GROUP_NAME, 64}, {CSettingDevInfoDlg::IDC_VIDEO_PORT, 5},
    {CSettingDevInfoDlg::IDC_PTZ_PORT, 5},    {CSettingDevInfoDlg::IDC_PTZ_ADDR, 5},
};
// The fields the device source switches (the group combo stays on for both).
constexpr int kLocalOnlyFields[] = {
    CSettingDevInfoDlg::IDC_VIDEO_PORT, CSettingDevInfoDlg::IDC_PTZ_PORT,  CSettingDevInfoDlg::IDC_TRANSPORT,
    CSettingDevInfoDlg::IDC_DEV_TYPE,   CSettingDevInfoDlg::IDC_VISIT_MOD, CSettingDevInfoDlg::IDC_PTZ_ADDR,
    CSettingDevInfoDlg::IDC_DEV_NAME,   CSettingDevInfoDlg::IDC_STREAM,
};

// Every text of the page goes through here, loaded from the string table by its id.
QString Text(UINT id) { return LoadStringW(id); }

// Taking the array by reference makes its size N part of the type, so FixedTextView is handed the
// whole fixed field and not a bare pointer.
template <size_t N>
QString Field(const char (&field)[N]) {
  return codepage::ToQString(FixedTextView(field));
}

// A zero port or number shows as an empty field: VideoPort 0 gives "", while 554 gives "554".
QString Number(int value) { return value == 0 ? QString() : QString::number(value); }

// Only buttons are ticked; a null pointer or any other widget makes qobject_cast return null, and
// nothing happens.
void SetChecked(QWidget* box, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(box)) button->setChecked(checked);
}

}  // namespace

// Builds the page over its background picture and sets up m_confirm, the one yes/no question that
// group removal and the unread-list asker share.
CSettingDevInfoDlg::CSettingDevInfoDlg(QWidget* parent) : CConfigPanel(IDD, parent, "Images\\Pagebk.jpg") {
  // The labels are drawn on the page's own colour where its picture is missing.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xE6, 0xE5, 0xE3));
  setPalette(palette);
  setAutoFillBackground(true);
  // The QPointer clears itself if the box is destroyed while RunModal waits, for instance together
  // with its parent; the delete after it then deletes null.
  m_confirm = [this](const QString& text) {
    // A question that comes while the console is locked (an add's answer
    // arrived meanwhile) waits for the unlock.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vemo"), text,
                                                QMessageBox::Ok | QMessageBox::Cancel, this);
    box->button(QMessageBox::Ok)->setText(Text(kTextOk));
    box->button(QMessageBox::Cancel)->setText(Text(kTextCancel));
    const int answer = lockgate::RunModal(box, QMessageBox::Cancel);
    delete box;
    // Only Ok counts as yes; Cancel, and whatever else RunModal returns, is no.
    return answer == QMessageBox::Ok;
  };
}

// A running job is waited for (m_pJob).
CSettingDevInfoDlg::~CSettingDevInfoDlg() { SetUnreadListReplaceAsker(this, nullptr); }

// The order matters. The asker is registered first, the message dialog is created before anything
// can call Say, the controls come before the found list and the search area, and m_bInited is set
// only at the end so that Layout can place them.
BOOL CSettingDevInfoDlg::OnInitDialog() {
  CConfigPanel::OnInitDialog();
  // Every change that writes a device list asks through one place while the
  // list could not be read (device_store_hold.h); the page shows the question.
  SetUnreadListReplaceAsker(this, [this] { return AskToReplaceUnreadList(); });
  // Say dereferences m_pMsgDlg, so it has to exist before any handler can run.
  m_pMsgDlg = new CResMsgDlg(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);
  InitControls();
  InitFoundList();
  InitSearchArea();
  // A resize that arrives earlier reaches Layout while this is still false and does nothing.
  m_bInited = true;
  Layout();
  return TRUE;
}

// Swaps placeholder controls for transparent labels and image buttons, sets every text and edit
// limit, fills the combos and wires up each click handler.
void CSettingDevInfoDlg::InitControls() {
  for (const auto& [id, text] : kLabels) {
    auto* label = ReplaceDlgItem(id, new CTransparentStatic(nullptr, SS_CENTERIMAGE));
    label->SetTextW(Text(text).toStdWString());
  }
  for (const auto& [id, text] : kButtons) {
    auto* button = ReplaceDlgItem(id, new CImageButton());
    button->SetImageResource(190, "PNG");
    button->SetCaptionW(Text(text).toStdWString());
  }
  for (const auto& [id, text] : kChecks) SetWindowTextW(GetDlgItem(id), Text(text));
  SetChecked(GetDlgItem(IDC_SOURCE_LOCAL), true);
  for (const auto& [id, limit] : kEditLimits) {
    // Only controls that really are line edits get a limit; a missing one is skipped.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setMaxLength(limit);
  }

  if (QComboBox* types = Combo(IDC_DEV_TYPE)) {
    // Item order is the type numbering: the page uses currentIndex as DevType and DevType as an
    // index, so the order must match kTypeDvs, kTypeIpc, kTypeDecoder, kTypeVss and kTypeNvr.
    types->addItems({"DVS", "IPC", "Decoder", Text(kTextVss), "NVR/DVR"});
    types->setCurrentIndex(kTypeIpc);
    connect(types, QOverload<int>::of(&QComboBox::activated), this, [this] { OnCbnSelchangeDevType(); });
  }
  FillStreamCombo(false);
  FillTransportCombo(false);
  // In the non-VMQ list {"UDP", "TCP"}, index 1 is TCP.
  Combo(IDC_TRANSPORT)->setCurrentIndex(1);  // TCP
  if (QComboBox* modes = Combo(IDC_VISIT_MOD)) {
    // Indexes kVisitRtsp and kVisitVmq; ShowNatMode adds or removes "NAT" at kVisitNat after these
    // two.
    modes->addItems({"RTSP", "VMQ"});
    ShowNatMode(false);
    modes->setCurrentIndex(kVisitRtsp);
    connect(modes, QOverload<int>::of(&QComboBox::activated), this, [this] { OnCbnSelchangeVisitMod(); });
  }
  FillGroupCombo();
  SetWindowTextW(GetDlgItem(IDC_VIDEO_PORT), kDefaultVideoPort);
  SetWindowTextW(GetDlgItem(IDC_PTZ_PORT), kDefaultPtzPort);

  // Member-function pointers, each captured by value in its own click lambda, so one loop wires
  // all ten controls.
  const std::pair<int, void (CSettingDevInfoDlg::*)()> handlers[] = {
      {IDC_BTN_GROUP_ADD, &CSettingDevInfoDlg::OnBnClickedBtnGroupAdd},
      {IDC_BTN_GROUP_DEL, &CSettingDevInfoDlg::OnBnClickedBtnGroupDel},
      {IDC_BTN_GROUP_MODIFY, &CSettingDevInfoDlg::OnBnClickedBtnGroupModify},
      {IDC_BTN_DEV_ADD, &CSettingDevInfoDlg::OnBnClickedBtnDevAdd},
      {IDC_BTN_DEV_DEL, &CSettingDevInfoDlg::OnBnClickedBtnDevDel},
      {IDC_BTN_DEV_MODIFY, &CSettingDevInfoDlg::OnBnClickedBtnDevModify},
      {IDC_SOURCE_LOCAL, &CSettingDevInfoDlg::OnBnClickedRadioLocal},
      {IDC_SOURCE_P2P, &CSettingDevInfoDlg::OnBnClickedRadioP2P},
      {IDC_CHECK_ALL, &CSettingDevInfoDlg::OnBnClickedAll},
      {IDC_CHECK_INVERT, &CSettingDevInfoDlg::OnBnClickedInvert},
  };
  for (const auto& [id, handler] : handlers) OnClicked(id, [this, h = handler] { (this->*h)(); });
}

// Eight columns in this order: three titles, DNS1, DNS2, two more titles, then MAC. widths[i]
// belongs to column i in that same order.
void CSettingDevInfoDlg::InitFoundList() {
  m_pFoundList = ReplaceDlgItem(IDC_FOUND_LIST, new CSortListCtrl(this));
  m_pFoundList->SetCheckboxes(1);
  m_pFoundList->SetGridLines(TRUE);
  int widths[8];
  FoundListColumnWidths(m_pFoundList->width(), widths);
  const std::string titles[] = {codepage::FromQString(Text(578)), codepage::FromQString(Text(579)),
                                codepage::FromQString(Text(580)), codepage::FromQString(Text(570)),
                                codepage::FromQString(Text(593))};
  // snprintf cuts the header at the buffer's size and does not overrun it.
  char header[1024];
  std::snprintf(header, sizeof header, "%s,%d; %s,%d; %s,%d; DNS1,%d; DNS2,%d;%s,%d;%s,%d;MAC,%d", titles[0].c_str(),
                widths[0], titles[1].c_str(), widths[1], titles[2].c_str(), widths[2], widths[3], widths[4],
                titles[3].c_str(), widths[5], titles[4].c_str(), widths[6], widths[7]);
  m_pFoundList->SetColumnHeader(header);
}

// DevPageLayout gives a rectangle for each control id, worked out from the page's rectangle; ids
// with no control are skipped.
void CSettingDevInfoDlg::Layout() {
  if (!m_bInited) return;
  for (const auto& [id, rect] : DevPageLayout(rect())) {
    QWidget* control = GetDlgItem(id);
    if (control == nullptr) continue;
    control->setGeometry(rect.x(), rect.y(), rect.width(),
                         qobject_cast<QComboBox*>(control) ? kComboHeight : rect.height());
  }
  if (m_pFoundList != nullptr) {
    int widths[8];
    FoundListColumnWidths(m_pFoundList->width(), widths);
    // Column widths are set again only for the columns the list really has, up to eight.
    for (int i = 0; i < 8 && i < m_pFoundList->GetColumnCount(); ++i) m_pFoundList->setColumnWidth(i, widths[i]);
  }
}

void CSettingDevInfoDlg::resizeEvent(QResizeEvent* event) {
  CConfigPanel::resizeEvent(event);
  // The base class handles the resize first; Layout then places the controls in the new size.
  Layout();
}

// Escape and Enter are swallowed by the panel; Alt+F4 does nothing here either.
void CSettingDevInfoDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
    event->accept();
    return;
  }
  CConfigPanel::keyPressEvent(event);
}

// ---- helpers -------------------------------------------------------------------

void CSettingDevInfoDlg::ShowMsg(UINT id) { Say(Text(id)); }

// Every message carries the hold-end text, so the end of a device-store hold is reported with
// whatever message comes next.
void CSettingDevInfoDlg::Say(const QString& text) { m_pMsgDlg->ShowMsg((text + HoldEndText()).toStdWString(), 2); }

// Returns empty unless TakeDeviceStoreHoldEnd reports that a hold has ended. In that case the
// stores follow the new list through the host's references, and a line is added for each store
// that could not be saved and for the copies that were kept.
QString CSettingDevInfoDlg::HoldEndText() {
  std::vector<std::string> copies;
  if (!TakeDeviceStoreHoldEnd(&copies)) return {};
  // The change that wrote the list in place of the unread one is made: every
  // store follows the list now. A store that cannot is said as a step of a
  // delete that failed is; then which copies were kept.
  QString text;
  const std::string unsaved = FollowNewDeviceList(RemovalHost().references);
  if (!unsaved.empty()) text += QLatin1Char('\n') + QString::fromStdWString(SaveFailedText(unsaved));
  if (const CStringW kept = HeldStoreCopiesText(copies); !kept.empty()) {
    text += QLatin1Char('\n') + QString::fromStdWString(kept);
  }
  return text;
}

// After the message, focus goes to the first empty field, but only for the two incomplete-form
// refusals. If that field is not in the table below (the PTZ address, say), focus stays where it
// was.
void CSettingDevInfoDlg::ShowFormRefusal(UINT id, const DevForm& form) {
  ShowMsg(id);
  if (id != kMsgDevIncomplete && id != kMsgDevConfigIncomplete) return;
  static constexpr std::pair<DevFormField, int> kControls[] = {
      {DevFormField::kGroup, IDC_GROUP_COMBO}, {DevFormField::kName, IDC_DEV_NAME},
      {DevFormField::kAddress, IDC_ADDRESS},   {DevFormField::kLogin, IDC_LOGIN_NAME},
      {DevFormField::kPassword, IDC_PASSWORD}, {DevFormField::kVideoPort, IDC_VIDEO_PORT},
      {DevFormField::kPtzPort, IDC_PTZ_PORT},
  };
  const DevFormField empty = FirstEmptyField(form);
  for (const auto& [field, control] : kControls) {
    if (field != empty) continue;
    if (QWidget* widget = GetDlgItem(control)) widget->setFocus(Qt::OtherFocusReason);
  }
}

void CSettingDevInfoDlg::ShowSaved(bool saved, UINT id, const char* file) {
  if (saved) return ShowMsg(id);
  Say(QString::fromStdWString(SaveFailedText(ConfigFilePath(file))));
}

void CSettingDevInfoDlg::ShowNothingChanged() {
  Say(QString::fromStdWString(DeviceChangeNotSavedText(ConfigFilePath("DevInfo.xml"))));
}

// True tells the caller to stop. kWritten gives false; kNotWritten shows the not-saved text and
// gives true; any other result also gives true and says nothing.
bool CSettingDevInfoDlg::ShowNotChanged(DevListSave saved) {
  if (saved == DevListSave::kWritten) return false;
  if (saved == DevListSave::kNotWritten) ShowNothingChanged();
  return true;  // a Cancel says nothing
}

// An empty question means there is nothing to ask, and the write goes ahead.
bool CSettingDevInfoDlg::AskToReplaceUnreadList() {
  const CStringW question = DeviceListReplaceQuestion();
  return question.empty() || m_confirm(QString::fromStdWString(question));
}

// A store that could not be saved replaces the success text with the save-failure text. Each
// stopped use then adds a line whose text takes the device as %1 and, where there is one, the
// decoder as %2.
void CSettingDevInfoDlg::ShowRemoved(const std::string& unsaved, UINT id, const StoppedUses& stopped) {
  QString text = unsaved.empty() ? Text(id) : QString::fromStdWString(SaveFailedText(unsaved));
  for (const StoppedUse& use : stopped) {
    const QString device = codepage::ToQString(use.device);
    const QString line = use.decoder.empty() ? Text(use.textId).arg(device)
                                             : Text(use.textId).arg(device, codepage::ToQString(use.decoder));
    text += QLatin1Char('\n') + line;
  }
  Say(text);
}

void CSettingDevInfoDlg::ShowMsgAbout(UINT id, const std::string& name) {
  // This replaces the literal "%s" instead of using Qt's %1 substitution, so these texts keep
  // their printf-style placeholder.
  Say(Text(id).replace(QStringLiteral("%s"), codepage::ToQString(name)));
}

void CSettingDevInfoDlg::ShowMsgWith(UINT id, const char* argument) {
  Say(Text(id).arg(codepage::ToQString(argument)));
}

QComboBox* CSettingDevInfoDlg::Combo(int id) const { return qobject_cast<QComboBox*>(GetDlgItem(id)); }

QString CSettingDevInfoDlg::FieldText(int id) const { return GetWindowTextW(GetDlgItem(id)); }

// A field whose text does not convert exactly to the code page is refused with the users page's
// message; out may already hold part of the conversion.
bool CSettingDevInfoDlg::ReadGbk(int id, std::string& out) {
  if (codepage::FromQStringExact(FieldText(id), &out)) return true;
  ShowMsg(kMsgTextNotGbk);
  return false;
}

// Stops at the first field that does not convert, leaving the rest of the form unread. A missing
// combo reads as index 0. Callers pass a fresh form, so streamLabels is filled only once.
bool CSettingDevInfoDlg::ReadDevForm(DevForm& form) {
  const std::pair<int, std::string*> fields[] = {
      {IDC_GROUP_COMBO, &form.group},    {IDC_DEV_NAME, &form.name},     {IDC_ADDRESS, &form.address},
      {IDC_VIDEO_PORT, &form.videoPort}, {IDC_PTZ_PORT, &form.ptzPort},  {IDC_PTZ_ADDR, &form.ptzAddress},
      {IDC_LOGIN_NAME, &form.login},     {IDC_PASSWORD, &form.password},
  };
  for (const auto& [id, text] : fields) {
    if (!ReadGbk(id, *text)) return false;
  }
  auto index = [this](int id) {
    QComboBox* combo = Combo(id);
    return combo != nullptr ? combo->currentIndex() : 0;
  };
  form.type = index(IDC_DEV_TYPE);
  form.visitMode = index(IDC_VISIT_MOD);
  form.transport = index(IDC_TRANSPORT);
  form.stream = index(IDC_STREAM);
  for (int i = 0; i < kDvsStreams; ++i) form.streamLabels.push_back(codepage::FromQString(Text(kTextStream1 + i)));
  return true;
}

void CSettingDevInfoDlg::EnableFields(std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable);
}

void CSettingDevInfoDlg::SetLabel(int id, UINT text) {
  if (auto* label = dynamic_cast<CTransparentStatic*>(GetDlgItem(id))) {
    label->SetTextW(Text(text).toStdWString());
    label->update();
  }
}

// "NAT" is kept only as the item at index kVisitNat. It is added when the combo ends just before
// that index, and removed when there is one and neither the login server nor the caller asks for
// it.
void CSettingDevInfoDlg::ShowNatMode(bool shown) {
  QComboBox* modes = Combo(IDC_VISIT_MOD);
  if (modes == nullptr) return;
  // Devices reached through the login server by their serial number.
  const bool offered = g_bUseLoginSvr || shown;
  if (offered && modes->count() == kVisitNat) modes->addItem("NAT");
  if (!offered && modes->count() > kVisitNat) modes->removeItem(kVisitNat);
}

// For a video server: "all streams" at index 0, then one entry per stream. For anything else: sub
// stream at 0 and main stream at 1. The first entry is always the one selected.
void CSettingDevInfoDlg::FillStreamCombo(bool dvs) {
  QComboBox* streams = Combo(IDC_STREAM);
  if (streams == nullptr) return;
  streams->clear();
  if (dvs) {
    streams->addItem(Text(kTextAllStreams));
    for (int i = 0; i < kDvsStreams; ++i) streams->addItem(Text(kTextStream1 + i));
  } else {
    streams->addItems({Text(kTextSubStream), Text(kTextMainStream)});
  }
  streams->setCurrentIndex(0);
}

// The current index is left to the caller: TCP is index 2 in the VMQ list and index 1 in the
// other.
void CSettingDevInfoDlg::FillTransportCombo(bool vmq) {
  QComboBox* transport = Combo(IDC_TRANSPORT);
  if (transport == nullptr) return;
  transport->clear();
  if (vmq) {
    transport->addItems({Text(kTextUnicast), Text(kTextMulticast), "TCP"});
  } else {
    transport->addItems({"UDP", "TCP"});
  }
}

// Rebuilt from g_lstDevGroupInfo in list order; the first group is selected, or none (-1) when
// there are no groups.
void CSettingDevInfoDlg::FillGroupCombo() {
  if (QComboBox* combo = Combo(IDC_GROUP_COMBO)) {
    combo->clear();
    for (const DevGroupInfo& group : g_lstDevGroupInfo) combo->addItem(Field(group.GroupName));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  }
}

void CSettingDevInfoDlg::RefreshDevList() {
  if (m_pHost != nullptr) m_pHost->RefreshDevList();
}

// ---- showing what the tree chose ------------------------------------------------

void CSettingDevInfoDlg::DisplayDevInfo(const DevInfo* dev) {
  // The form is first reset to the defaults, so nothing from the device shown before is left over;
  // only then is it filled from the record. A cloud device returns early with just its address,
  // login and group.
  if (dev == nullptr) return;
  WriteLog(6, "CSettingDevInfoDlg::DisplayDevInfo(): Begin...");
  EnableFields({IDC_ADDRESS, IDC_VIDEO_PORT, IDC_LOGIN_NAME, IDC_PASSWORD, IDC_VISIT_MOD, IDC_PTZ_ADDR, IDC_DEV_TYPE,
                IDC_GROUP_COMBO, IDC_STREAM, IDC_PTZ_PORT},
               true);
  m_curDev = *dev;
  // The page keeps what the record says, not its stream objects: a copy that
  // holds them would keep them from being freed once the device is removed.
  m_curDev.pRtspEvent1 = nullptr;
  m_curDev.pRtspEvent2 = nullptr;
  SetWindowTextW(GetDlgItem(IDC_ADDRESS), QString());
  if (QComboBox* modes = Combo(IDC_VISIT_MOD)) modes->setCurrentIndex(kVisitRtsp);
  FillTransportCombo(false);
  // Index 1 is TCP in the list just refilled for RTSP.
  Combo(IDC_TRANSPORT)->setCurrentIndex(1);
  Combo(IDC_DEV_TYPE)->setCurrentIndex(kTypeIpc);
  FillStreamCombo(false);
  SetWindowTextW(GetDlgItem(IDC_VIDEO_PORT), kDefaultVideoPort);
  SetWindowTextW(GetDlgItem(IDC_PTZ_PORT), kDefaultPtzPort);
  for (int id : {IDC_DEV_NAME, IDC_LOGIN_NAME, IDC_PASSWORD}) SetWindowTextW(GetDlgItem(id), QString());
  SetLabel(IDC_PTZ_PORT_LABEL, kTextPtzPort);

  // An exact, case-sensitive match; a group the combo does not hold leaves the current selection
  // as it is.
  auto selectGroup = [this](const char* name) {
    QComboBox* groups = Combo(IDC_GROUP_COMBO);
    const int index = groups->findText(codepage::ToQString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) groups->setCurrentIndex(index);
  };
  if (dev->nPltDev != 0) {
    // A cloud device: its cloud address, login and group.
    OnBnClickedRadioP2P();
    SetChecked(GetDlgItem(IDC_SOURCE_P2P), true);
    SetWindowTextW(GetDlgItem(IDC_ADDRESS), Field(dev->DevDomainName));
    SetWindowTextW(GetDlgItem(IDC_LOGIN_NAME), Field(dev->LoginName));
    selectGroup(dev->GroupName);
    return;
  }
  OnBnClickedRadioLocal();
  SetChecked(GetDlgItem(IDC_SOURCE_LOCAL), true);

  // In NAT mode the device is reached by its serial number.
  const bool nat = dev->VisitMod == kVisitNat;
  SetLabel(IDC_ADDRESS_LABEL, nat ? kTextAddressSerial : kTextAddressIp);
  SetWindowTextW(GetDlgItem(IDC_ADDRESS), nat ? Field(dev->DevSN) : Field(dev->IPAddr));
  // A device reached through the login server keeps its access mode also in
  // a session without the server: the form offers "NAT" while it shows one.
  ShowNatMode(nat);
  // An access mode out of range (or "NAT" when it is not offered) leaves RTSP, which was selected
  // above.
  if (QComboBox* modes = Combo(IDC_VISIT_MOD); dev->VisitMod >= 0 && dev->VisitMod < modes->count())
    modes->setCurrentIndex(dev->VisitMod);
  // The list is refilled for this access mode before RtpOverRtsp indexes it. A refilled combo
  // starts at its first entry, so an out-of-range value leaves that entry: VMQ with 2 gives TCP,
  // while RTSP with 2 gives UDP.
  FillTransportCombo(dev->VisitMod == kVisitVmq);
  if (QComboBox* transport = Combo(IDC_TRANSPORT); dev->RtpOverRtsp >= 0 && dev->RtpOverRtsp < transport->count())
    transport->setCurrentIndex(dev->RtpOverRtsp);
  selectGroup(dev->GroupName);
  SetWindowTextW(GetDlgItem(IDC_DEV_NAME), Field(dev->DevId));
  SetWindowTextW(GetDlgItem(IDC_VIDEO_PORT), Number(dev->VideoPort));
  // A recorder's second port is its configuration port.
  const int ptzPort = dev->DevType == kTypeNvr && dev->CfgPort != 0 ? dev->CfgPort : dev->PtzPort;
  // A recorder with CfgPort 555 shows 555; with CfgPort 0 it falls back to PtzPort. A PtzPort of 0
  // shows the default 8091.
  SetWindowTextW(GetDlgItem(IDC_PTZ_PORT), ptzPort == 0 ? QString(kDefaultPtzPort) : QString::number(ptzPort));
  // These ports are the ones the device shows; TypePortsNotice compares against them. The type
  // ports are cleared so that no type change is pending.
  m_shownVideoPort = FieldText(IDC_VIDEO_PORT);
  m_shownSecondPort = FieldText(IDC_PTZ_PORT);
  m_typeVideoPort.clear();
  m_typeSecondPort.clear();
  // Unlike Number, a PTZ address of 0 is shown as "0".
  SetWindowTextW(GetDlgItem(IDC_PTZ_ADDR), QString::number(dev->PtzAddr));
  SetWindowTextW(GetDlgItem(IDC_LOGIN_NAME), Field(dev->LoginName));
  if (QComboBox* types = Combo(IDC_DEV_TYPE); dev->DevType >= 0 && dev->DevType < types->count())
    types->setCurrentIndex(dev->DevType);
  const bool nvr = dev->DevType == kTypeNvr;
  // A recorder's access mode is fixed, so its combo is locked.
  EnableFields({IDC_VISIT_MOD}, !nvr);
  SetLabel(IDC_PTZ_PORT_LABEL, nvr ? kTextConfigPort : kTextPtzPort);
  // A video server shows all of its streams: the combo is locked on "all streams" at index 0.
  if (dev->DevType == kTypeDvs) {
    FillStreamCombo(true);
    EnableFields({IDC_STREAM}, false);
  } else {
    // The stored stream choice: the sub stream's "cif", else the main stream.
    Combo(IDC_STREAM)->setCurrentIndex(FixedTextView(dev->DefRes) == "cif" ? 0 : 1);
  }
  WriteLog(6, "CSettingDevInfoDlg::DisplayDevInfo(): End.");
}

// A null group shows an empty one. Only a group whose nType is not 1 can be removed. Under a cloud
// login, the address and port fields stay locked.
void CSettingDevInfoDlg::DisplayGroupInfo(const DevGroupInfo* group) {
  EnableFields({IDC_ADDRESS, IDC_VIDEO_PORT, IDC_LOGIN_NAME, IDC_PASSWORD, IDC_DEV_TYPE, IDC_GROUP_COMBO}, true);
  m_curGroup = group != nullptr ? *group : DevGroupInfo{};
  SetWindowTextW(GetDlgItem(IDC_GROUP_NAME), Field(m_curGroup.GroupName));
  if (QComboBox* groups = Combo(IDC_GROUP_COMBO)) {
    const int index = groups->findText(Field(m_curGroup.GroupName), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) groups->setCurrentIndex(index);
  }
  EnableFields({IDC_BTN_GROUP_DEL}, m_curGroup.nType != 1);
  EnableFields({IDC_BTN_GROUP_MODIFY}, true);
  if (g_nLoginType != 0) {
    // A cloud account's devices come from the account.
    EnableFields({IDC_VIDEO_PORT, IDC_PTZ_PORT, IDC_ADDRESS, IDC_GROUP_COMBO, IDC_TRANSPORT, IDC_DEV_TYPE}, false);
  }
}

// The server is found by its DevName; when none matches, the fields keep what they held. All
// fields end up locked, since a relay server is only shown here.
void CSettingDevInfoDlg::DisplayVssInfo(const CString& name) {
  Combo(IDC_DEV_TYPE)->setCurrentIndex(kTypeVss);
  EnableFields({IDC_VISIT_MOD, IDC_PTZ_PORT, IDC_PTZ_ADDR, IDC_STREAM, IDC_GROUP_COMBO}, false);
  for (const Vemo2Node& server : g_lstVssInfo) {
    if (name != server.DevName) continue;
    SetWindowTextW(GetDlgItem(IDC_DEV_NAME), Field(server.DevName));
    SetWindowTextW(GetDlgItem(IDC_ADDRESS), Field(server.IPAddr));
    SetWindowTextW(GetDlgItem(IDC_VIDEO_PORT), QString::number(server.nPort));
    SetWindowTextW(GetDlgItem(IDC_LOGIN_NAME), Field(server.LoginName));
    // The stored digest: the typed password is never kept.
    SetWindowTextW(GetDlgItem(IDC_PASSWORD), Field(server.Password));
    break;
  }
  EnableFields({IDC_ADDRESS, IDC_VIDEO_PORT, IDC_LOGIN_NAME, IDC_PASSWORD, IDC_DEV_TYPE}, false);
}

// The group combo is locked while no device is shown.
void CSettingDevInfoDlg::ClearDevInfo() {
  // No device is shown any more: Modify asks for one, and nothing acts on
  // the device shown before.
  m_curDev = DevInfo();
  EnableFields({IDC_ADDRESS, IDC_VIDEO_PORT, IDC_LOGIN_NAME, IDC_PASSWORD, IDC_DEV_TYPE}, true);
  EnableFields({IDC_GROUP_COMBO}, false);
  for (int id : {IDC_DEV_NAME, IDC_ADDRESS, IDC_VIDEO_PORT, IDC_LOGIN_NAME, IDC_PASSWORD})
    SetWindowTextW(GetDlgItem(id), QString());
}

// ---- type, access mode, source -------------------------------------------------

void CSettingDevInfoDlg::OnCbnSelchangeDevType() {
  const int type = Combo(IDC_DEV_TYPE)->currentIndex();
  SetLabel(IDC_PTZ_PORT_LABEL, type == kTypeNvr ? kTextConfigPort : kTextPtzPort);
  const bool vss = type == kTypeVss;
  // A relay server uses none of these fields.
  EnableFields({IDC_VISIT_MOD, IDC_STREAM, IDC_GROUP_COMBO, IDC_PTZ_PORT, IDC_PTZ_ADDR}, !vss);
  if (!vss) EnableFields({IDC_TRANSPORT}, true);
  EnableFields({IDC_VIDEO_PORT}, true);
  // A relay server starts from kVssPort (8899); every other type starts from kDefaultVideoPort
  // (554).
  SetWindowTextW(GetDlgItem(IDC_VIDEO_PORT), vss ? kVssPort : kDefaultVideoPort);
  // What another type set goes back to the form's defaults (a recorder's
  // VMQ and "TCP", its configuration port), before this type sets its own.
  if (type != kTypeNvr && Combo(IDC_VISIT_MOD)->currentIndex() == kVisitVmq) {
    Combo(IDC_VISIT_MOD)->setCurrentIndex(kVisitRtsp);
    FillTransportCombo(false);
    Combo(IDC_TRANSPORT)->setCurrentIndex(1);
  }
  switch (type) {
    case kTypeIpc:
      FillStreamCombo(false);
      Combo(IDC_STREAM)->setCurrentIndex(1);
      SetWindowTextW(GetDlgItem(IDC_PTZ_PORT), kDefaultPtzPort);
      break;
    case kTypeDvs:
      FillStreamCombo(true);
      EnableFields({IDC_STREAM}, false);
      SetWindowTextW(GetDlgItem(IDC_PTZ_PORT), kDefaultPtzPort);
      break;
    case kTypeDecoder:
      FillStreamCombo(false);
      Combo(IDC_STREAM)->setCurrentIndex(1);
      // A decoder has no video port: it is emptied and locked.
      EnableFields({IDC_STREAM, IDC_VIDEO_PORT}, false);
      SetWindowTextW(GetDlgItem(IDC_VIDEO_PORT), QString());
      SetWindowTextW(GetDlgItem(IDC_PTZ_PORT), kDefaultPtzPort);
      break;
    case kTypeNvr:
      FillStreamCombo(false);
      Combo(IDC_STREAM)->setCurrentIndex(1);
      // A recorder is reached by the maker's protocol over TCP only.
      Combo(IDC_VISIT_MOD)->setCurrentIndex(kVisitVmq);
      EnableFields({IDC_VISIT_MOD}, false);
      FillTransportCombo(true);
      // Index 2 is TCP in the VMQ list.
      Combo(IDC_TRANSPORT)->setCurrentIndex(2);
      EnableFields({IDC_TRANSPORT}, false);
      SetWindowTextW(GetDlgItem(IDC_PTZ_PORT), kNvrConfigPort);
      break;
    default: break;
  }
  // These are compared with the fields at save time: a port the user has since typed over no
  // longer matches.
  m_typeVideoPort = FieldText(IDC_VIDEO_PORT);
  m_typeSecondPort = FieldText(IDC_PTZ_PORT);
}

// For example, a device shown with 554 is changed to a relay server, which puts in 8899. If the
// field still reads 8899, the notice names 8899 and 554. If the user typed 9000, nothing is said.
// After DisplayDevInfo the type ports are empty, so no notice is given.
QString CSettingDevInfoDlg::TypePortsNotice() const {
  // Only the defaults the change of type put there and that the user did
  // not type over, where they differ from the device's own.
  QStringList changed;
  const QString video = FieldText(IDC_VIDEO_PORT);
  const QString second = FieldText(IDC_PTZ_PORT);
  if (!video.isEmpty() && video == m_typeVideoPort && video != m_shownVideoPort) {
    changed << Text(kMsgTypeVideoPort).arg(video, m_shownVideoPort);
  }
  if (!second.isEmpty() && second == m_typeSecondPort && second != m_shownSecondPort) {
    const bool nvr = Combo(IDC_DEV_TYPE)->currentIndex() == kTypeNvr;
    changed << Text(nvr ? kMsgTypeConfigPort : kMsgTypePtzPort).arg(second, m_shownSecondPort);
  }
  if (changed.isEmpty()) return {};
  // One notice joins both ports, separated by commas.
  return Text(kMsgTypePorts).arg(changed.join(QStringLiteral(", ")));
}

// Switching the access mode rebuilds the transport list and selects its first entry: unicast for
// VMQ, UDP for the others.
void CSettingDevInfoDlg::OnCbnSelchangeVisitMod() {
  FillTransportCombo(Combo(IDC_VISIT_MOD)->currentIndex() == kVisitVmq);
  Combo(IDC_TRANSPORT)->setCurrentIndex(0);
}

// 1 is the local source and 0 the cloud source. OnBnClickedBtnDevAdd reads m_nDevSource to choose
// how to add.
void CSettingDevInfoDlg::ApplySource(int source) {
  m_nDevSource = source;
  for (int id : kLocalOnlyFields) EnableFields({id}, source == 1);
  SetLabel(IDC_ADDRESS_LABEL, source == 1 ? kTextAddressIp : kTextAddressDomain);
  update();
}

void CSettingDevInfoDlg::OnBnClickedRadioLocal() { ApplySource(1); }

void CSettingDevInfoDlg::OnBnClickedRadioP2P() { ApplySource(0); }

// ---- the found-camera list's tick boxes ----------------------------------------

void CSettingDevInfoDlg::OnBnClickedAll() {
  auto* all = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHECK_ALL));
  if (all == nullptr || m_pFoundList == nullptr) return;
  SetChecked(GetDlgItem(IDC_CHECK_INVERT), false);
  for (int i = 0; i < m_pFoundList->GetItemCount(); ++i) m_pFoundList->SetCheck(i, all->isChecked());
}

// Clears "all". Only a tick on "invert" flips the rows; clearing it leaves them as they are.
void CSettingDevInfoDlg::OnBnClickedInvert() {
  auto* invert = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHECK_INVERT));
  if (invert == nullptr || m_pFoundList == nullptr) return;
  SetChecked(GetDlgItem(IDC_CHECK_ALL), false);
  if (!invert->isChecked()) return;
  for (int i = 0; i < m_pFoundList->GetItemCount(); ++i) m_pFoundList->SetCheck(i, !m_pFoundList->GetCheck(i));
}

// ---- groups --------------------------------------------------------------------

// A change of the groups is written to "DevInfo.xml" first and made only
// once it was: a file that cannot be written leaves the groups, the devices'
// groups, the combo and the trees as they were.
bool CSettingDevInfoDlg::SaveGroupChange(const DevGroupResult& result, const DevGroupChange& change) {
  // The group change was refused before anything was written: only its message is shown.
  if (!result.done) {
    ShowMsg(result.message);
    return false;
  }
  // A list that was not written, or a cancelled write, stops here. Only after a written change are
  // the combo and the trees refreshed.
  if (ShowNotChanged(ChangeDevGroupsSaved(change))) return false;
  FillGroupCombo();
  RefreshDevList();
  ShowMsg(result.message);
  return true;
}

void CSettingDevInfoDlg::OnBnClickedBtnGroupAdd() {
  std::string name;
  if (!ReadGbk(IDC_GROUP_NAME, name)) return;
  DevGroupChange change;
  // AddDevGroup fills change with what SaveGroupChange will write.
  const DevGroupResult result = AddDevGroup(g_lstDevGroupInfo, name, &change);
  SaveGroupChange(result, change);
}

void CSettingDevInfoDlg::OnBnClickedBtnGroupDel() {
  std::string name;
  if (!ReadGbk(IDC_GROUP_NAME, name)) return;
  // Checked before asking, so the question only comes up for a group that can be removed.
  const DevGroupResult check = CheckDevGroupRemoval(g_lstDevGroupInfo, name);
  if (!check.done) return ShowMsg(check.message);
  if (!m_confirm(Text(kMsgRemoveGroupQuestion))) return;
  DevGroupChange change;
  const DevGroupResult result = RemoveDevGroup(g_lstDevGroupInfo, name, &change);
  // The name field is cleared only when the removal was saved.
  if (SaveGroupChange(result, change)) SetWindowTextW(GetDlgItem(IDC_GROUP_NAME), QString());
}

void CSettingDevInfoDlg::OnBnClickedBtnGroupModify() {
  std::string name;
  if (!ReadGbk(IDC_GROUP_NAME, name)) return;
  DevGroupChange change;
  // The old name comes from the group last shown; the field holds the new one.
  const DevGroupResult result = ModifyDevGroup(g_lstDevGroupInfo, FixedText(m_curGroup.GroupName), name, &change);
  // m_curGroup takes the new name, so the next modify starts from it.
  if (SaveGroupChange(result, change)) CopyFixedText(m_curGroup.GroupName, name.c_str());
}

// ---- adding devices ------------------------------------------------------------

DevRemovalHost CSettingDevInfoDlg::RemovalHost() {
  // Without a host, the removal host is empty.
  return m_pHost != nullptr ? m_pHost->RemovalHost() : DevRemovalHost{};
}

// Gathers what the common add steps need. The record-scheme hooks are set only when a record page
// is attached; the hooks keep that page's pointer and this page's pointer.
DevAddServices CSettingDevInfoDlg::AddServices() {
  DevAddServices services;
  if (m_pHost != nullptr) services.controls = m_pHost->GetDevControls();
  services.sync = g_SyncTime;
  if (CSettingRecordDlg* records = m_pRecordDlg) {
    services.joinDefaultScheme = [records](const DevInfo& dev) { records->AddDevToDefaultScheme(dev); };
    services.createDefaultScheme = [records] { records->CreateDefaultScheme(); };
  }
  services.refreshDevList = [this] { RefreshDevList(); };
  return services;
}

// The buttons that start jobs stay disabled until OnMessage gets the job's done message.
void CSettingDevInfoDlg::StartJob(std::function<void()> work, std::function<void()> done) {
  m_jobDone = std::move(done);
  m_pJob = std::make_unique<CDevPageJob>(std::move(work), GetSafeHwnd(), WM_DEV_PAGE_JOB_DONE);
  EnableFields({IDC_BTN_DEV_ADD, IDC_BTN_DEV_DEL, IDC_BTN_DEV_MODIFY}, false);
  m_pJob->Start();
}

LRESULT CSettingDevInfoDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Any other message goes to the panel.
  if (msg != WM_DEV_PAGE_JOB_DONE) return CConfigPanel::OnMessage(msg, wParam, lParam);
  // A done message with no job running is ignored.
  if (m_pJob == nullptr) return 0;
  m_pJob->Finish();
  m_pJob.reset();
  EnableFields({IDC_BTN_DEV_ADD, IDC_BTN_DEV_DEL, IDC_BTN_DEV_MODIFY}, true);
  // The callback is moved out before it runs, so a callback that starts another job can set
  // m_jobDone without overwriting the one running.
  const std::function<void()> done = std::move(m_jobDone);
  m_jobDone = nullptr;
  if (done) done();
  return 0;
}

void CSettingDevInfoDlg::OnBnClickedBtnDevAdd() {
  // IsBusy guards against a second job while one runs.
  if (IsBusy()) return;  // one add at a time
  if (m_nDevSource == 0) return AddCloudDevice();
  DevForm form;
  if (!ReadDevForm(form)) return;
  // A device list that could not be read is not written over: said before
  // the form's checks (its group list is empty then). A relay server is kept
  // in a file of its own.
  if (form.type != kTypeVss && IsDeviceListUnread()) return ShowNothingChanged();
  if (const UINT refused = CheckDevForm(form)) return ShowFormRefusal(refused, form);
  if (const UINT refused = CheckDevDuplicate(form, g_lstDevInfo)) return ShowMsg(refused);
  // A relay server is checked against the known servers and then logged in to, on a job.
  if (form.type == kTypeVss) {
    const VssLogin server = MakeVssLogin(form);
    if (const UINT refused = CheckVssDuplicate(server, g_lstVssInfo)) return ShowMsg(refused);
    return AddVss(server);
  }
  // The form is copied into the callback, which may run after a lookup thread has finished.
  WhenAddressFound(form, [this, form] {
    // The list may have changed while the name was looked up.
    if (const UINT refused = CheckDevDuplicate(form, g_lstDevInfo)) return ShowMsg(refused);
    // "DevInfo.xml" first: a device it could not hold is not added (nor
    // offered to the default record scheme).
    const std::vector<DevInfo> records = BuildDevRecords(form);
    if (ShowNotChanged(SaveDevInfoAsChanged({}, records))) return;
    const DevAddServices services = AddServices();
    // The records join the in-memory lists only once the file holds them.
    AddDeviceRecords(records, services);
    FinishDeviceAdd(
        services, [this](bool saved) { ShowSaved(saved, kMsgDevAdded); }, true);
  });
}

void CSettingDevInfoDlg::WhenAddressFound(const DevForm& form, std::function<void()> then) {
  // With no lookup needed, then runs at once, on this thread and within this call.
  if (!NeedsAddressLookup(form)) return then();
  // A host name is looked up on a thread of its own: the page stays usable
  // meanwhile, and a name that does not resolve is refused with nothing saved.
  auto found = std::make_shared<std::string>();
  StartJob([found, address = form.address] { *found = LookUpIpv4(address, kHostLookupMs); },
           [this, found, address = form.address, then = std::move(then)] {
             // An empty result means the name did not resolve within kHostLookupMs.
             if (found->empty()) {
               WriteLog(3, "CSettingDevInfoDlg: %s does not resolve, nothing saved", address.c_str());
               return ShowMsg(kMsgDevAddress);
             }
             then();
           });
}

void CSettingDevInfoDlg::AddVss(const VssLogin& server) {
  auto login = std::make_shared<VssLoginResult>();
  // The servers known now, for the same server under another name of its address.
  std::vector<std::pair<std::string, int>> known;
  // Copied on the page's thread before the job starts, so the login thread reads this copy and not
  // g_lstVssInfo.
  for (const Vemo2Node& node : g_lstVssInfo) known.emplace_back(FixedText(node.IPAddr), node.nPort);
  StartJob([server, login, known] { *login = LogInToVss(server, known); },
           [this, server, login] {
             // Failures are checked in order: unresolved address, a server already known, then a
             // refused login.
             if (login->unresolved) return ShowMsg(kMsgDevAddress);
             if (login->duplicate) return ShowMsg(kMsgDevExists);
             // Why it was not added: the user name or password, the server's
             // address, a lock-out or too many logins there.
             if (login->handle == 0) return ShowMsgAbout(RelayLoginFailureString(login->error), server.name);
             // The server's devices come with its device-list answer, which fills the trees.
             if (KeepVssLogin(server, login->handle) && !SaveVssInfo()) {
               Say(QString::fromStdWString(SaveFailedText(ConfigFilePath("VssInfo.xml"))));
             }
           });
}

bool CSettingDevInfoDlg::SaveVssInfo() { return ::SaveVssInfo(g_lstVssInfo); }

// All three fields plus the group are converted first. Then the first empty one among address,
// login and password gets focus, and the form is refused without a message. The group may be
// empty.
bool CSettingDevInfoDlg::ReadCloudForm(CloudDevForm& form) {
  const std::pair<int, std::string*> fields[] = {
      {IDC_ADDRESS, &form.address}, {IDC_LOGIN_NAME, &form.login}, {IDC_PASSWORD, &form.password}};
  for (const auto& [id, text] : fields) {
    if (!ReadGbk(id, *text)) return false;
  }
  if (!ReadGbk(IDC_GROUP_COMBO, form.group)) return false;
  for (const auto& [id, text] : fields) {
    if (text->empty()) {
      GetDlgItem(id)->setFocus();
      return false;
    }
  }
  return true;
}

void CSettingDevInfoDlg::AddCloudDevice() {
  // An unread device list is not written over, and this is said before the form is read.
  if (IsDeviceListUnread()) return ShowNothingChanged();
  CloudDevForm form;
  if (!ReadCloudForm(form)) return;
  std::string devId, host;
  // The address must split into a device id and a host, and be shorter than the DevDomainName
  // field that will hold it; otherwise focus returns to it.
  if (!SplitCloudAddress(form.address, &devId, &host) || form.address.size() >= sizeof(DevInfo::DevDomainName)) {
    return GetDlgItem(IDC_ADDRESS)->setFocus();
  }
  // Shared between the request thread and the done callback.
  auto answer = std::make_shared<CloudDevInfoAnswer>();
  StartJob([answer, host, devId] { *answer = RequestCloudDevInfo(host, devId); },
           [this, answer, form] {
             // An answer cut off or too large for its buffer comes back empty: no answer either.
             if (answer->result != 0 || answer->answer.empty()) {
               WriteLog(3, "CSettingDevInfoDlg::AddCloudDevice(): CloudGetDevInfo failed, result=%d, %d bytes",
                        answer->result, static_cast<int>(answer->answer.size()));
               return ShowMsg(kMsgCloudAddFailed);
             }
             // The plan says whether the answer parsed, whether it lists too many devices, which
             // records to add, how many it lists, and whether any were refused.
             const CloudAddPlan plan = PlanCloudAdd(answer->answer, form);
             if (plan.tooMany) return ShowMsg(kMsgCloudTooMany);
             if (!plan.parsed) {
               WriteLog(3, "CSettingDevInfoDlg::AddCloudDevice(): the answer is no XML document");
               return ShowMsg(kMsgCloudAddFailed);
             }
             if (!plan.records.empty()) {
               // "DevInfo.xml" first: devices it could not hold are not added.
               if (ShowNotChanged(SaveDevInfoAsChanged({}, plan.records))) return;
               const DevAddServices services = AddServices();
               AddCloudDeviceRecords(plan.records, services);
               // A refusal after some devices says how many were added.
               return FinishDeviceAdd(
                   services,
                   [this, refused = plan.refused, added = plan.records.size()](bool saved) {
                     // Only a saved add with refusals reports the count: three records added and
                     // one refused give "3".
                     if (!saved || !refused) return ShowSaved(saved, kMsgDevAdded);
                     ShowMsgWith(kMsgCloudPartlyAdded, std::to_string(added).c_str());
                   },
                   false);
             }
             // With nothing to add: a refusal is a failure, a listing whose devices are all known
             // says they exist, and anything else is a failure.
             if (plan.refused) return ShowMsg(kMsgCloudAddFailed);
             if (plan.listed > 0) return ShowMsg(kMsgDevExists);
             ShowMsg(kMsgCloudAddFailed);
           });
}
