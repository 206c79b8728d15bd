/*
 * Runs the keyboard settings page. OnInitDialog finds the template's controls, fills the lists,
 * and then has LoadParams pick entries from the file's line or a fallback line. The on/off list
 * enables or disables the port controls. Save checks the port, builds a line from the list
 * positions and writes it. It then stores the mode and stops the keyboard, starting it again when
 * switched on. A line that could not be written is kept and tried once more when the page is
 * destroyed.
 */
#include "live/keyboard/kb_config_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/config_files/save_failure.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_settings.h"
#include "live/keyboard/keyboard_params.h"
#include "live/keyboard/serial_keyboard.h"
#include "platform/language/string_table.h"

namespace {

constexpr int kPortMin = 1;
constexpr int kPortMax = 255;

// The number of the port field: its digits, blanks around them allowed; 0
// for any other text.
int PortNumber(const QString& text) {
  const QString digits = text.trimmed();
  // At most three digits, so toInt cannot overflow; " 12 " gives 12, while "1a", "" or "1234" give
  // 0, which Save refuses as below kPortMin.
  if (digits.isEmpty() || digits.size() > 3) return 0;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return 0;
  }
  return digits.toInt();
}

// Lookups by list position: -1 (no choice shown) or an index past the end gives 0 or an empty
// text, which Save then writes into the line.
template <size_t N>
int Entry(const int (&values)[N], int index) {
  return index >= 0 && index < static_cast<int>(N) ? values[index] : 0;
}

template <size_t N>
CString Entry(const char* const (&words)[N], int index) {
  return index >= 0 && index < static_cast<int>(N) ? words[index] : "";
}

}  // namespace

CKbConfig::CKbConfig(std::function<CPTZKeyboardCtrl*()> keyboard, QWidget* parent)
    : CDialog(IDD, parent), m_keyboard(std::move(keyboard)) {}

// A line whose save failed is tried once more; the exit names the file when
// that fails too.
CKbConfig::~CKbConfig() {
  if (!m_unsavedLine.empty() && !WriteKeyboardParamsLine(m_unsavedLine)) NoteUnsavedFile(KeyboardParamsPath());
  delete m_pMsgDlg;
}

CPTZKeyboardCtrl* CKbConfig::Keyboard() const { return m_keyboard ? m_keyboard() : nullptr; }

BOOL CKbConfig::OnInitDialog() {
  CDialog::OnInitDialog();
  // The message box is made before the controls are checked, so it exists even when the template
  // lacks controls.
  m_pMsgDlg = new CResMsgDlg(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);

  m_pSwitch = qobject_cast<QComboBox*>(GetDlgItem(IDC_KB_SWITCH));
  m_pBandRate = qobject_cast<QComboBox*>(GetDlgItem(IDC_KB_BANDRATE));
  m_pDataBits = qobject_cast<QComboBox*>(GetDlgItem(IDC_KB_DATABITS));
  m_pStopBits = qobject_cast<QComboBox*>(GetDlgItem(IDC_KB_STOPBITS));
  m_pVerify = qobject_cast<QComboBox*>(GetDlgItem(IDC_KB_VERIFY));
  m_pFlowControl = qobject_cast<QComboBox*>(GetDlgItem(IDC_KB_FLOWCONTROL));
  m_pComPort = qobject_cast<QLineEdit*>(GetDlgItem(IDC_KB_COMPORT));
  m_pFocusDevice = qobject_cast<QRadioButton*>(GetDlgItem(IDC_KB_FOCUS_DEVICE));
  m_pAllDevices = qobject_cast<QRadioButton*>(GetDlgItem(IDC_KB_ALL_DEVICES));
  // On a missing control the page stays unfilled and neither handler is connected here.
  if (!m_pSwitch || !m_pBandRate || !m_pDataBits || !m_pStopBits || !m_pVerify || !m_pFlowControl || !m_pComPort ||
      !m_pFocusDevice || !m_pAllDevices) {
    WriteLog(3, "CKbConfig::OnInitDialog(): controls of template %d missing!", IDD);
    return TRUE;
  }

  // Order matters: LoadParams sets current indexes, which need the items FillLists adds.
  FillLists();
  SetLabels();
  LoadParams();
  (g_nKbConfigMode == 1 ? m_pAllDevices : m_pFocusDevice)->setChecked(true);

  QObject::connect(m_pSwitch, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeSwitch(); });
  OnClicked(IDC_KB_SAVE, [this] { OnBnClickedSave(); });
  return TRUE;
}

void CKbConfig::FillLists() {
  m_pSwitch->addItems({LoadStringW(243), LoadStringW(244)});
  for (int rate : kKeyboardBandRates) m_pBandRate->addItem(QString::number(rate));
  for (int bits : kKeyboardDataBits) m_pDataBits->addItem(QString::number(bits));
  m_pStopBits->addItems({"1", "1.5", "2"});
  m_pVerify->addItems({LoadStringW(245), LoadStringW(246), LoadStringW(247)});
  m_pFlowControl->addItems({LoadStringW(245), LoadStringW(248), LoadStringW(249)});
  for (QComboBox* list : {m_pSwitch, m_pBandRate, m_pDataBits, m_pStopBits, m_pVerify, m_pFlowControl}) {
    // -1 leaves each list blank, so a value LoadParams cannot match shows as no choice rather than
    // as the first entry.
    list->setCurrentIndex(-1);
  }
}

void CKbConfig::SetLabels() {
  static constexpr struct {
    int control;
    UINT stringId;
  } kLabels[] = {{IDC_KB_SWITCH_LABEL, 262},     {IDC_KB_COMPORT_LABEL, 263},  {IDC_KB_BANDRATE_LABEL, 264},
                 {IDC_KB_DATABITS_LABEL, 265},   {IDC_KB_STOPBITS_LABEL, 266}, {IDC_KB_VERIFY_LABEL, 267},
                 {IDC_KB_FLOWCONTROL_LABEL, 268}};
  for (const auto& label : kLabels) {
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(label.control))) text->setText(LoadStringW(label.stringId));
  }
  if (auto* save = qobject_cast<QPushButton*>(GetDlgItem(IDC_KB_SAVE))) save->setText(LoadStringW(269));
  m_pFocusDevice->setText(LoadStringW(1417));
  m_pAllDevices->setText(LoadStringW(1418));
  setWindowTitle(LoadStringW(270));
}

void CKbConfig::LoadParams() {
  // Without a usable file the page shows the settings a keyboard is usually
  // wired with, switched off: every list shows a choice, nothing is written.
  static const char kUsualLine[] =
      "Switch=0,COMPort=1,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE";
  CString line;
  // A missing, too short or unopenable file falls back to the usual line; StopBits there is in
  // tenths, 10 meaning one stop bit.
  if (!ReadKeyboardParamsLine(line)) line = kUsualLine;
  const KeyboardPageValues values = ScanKeyboardPageValues(line);
  m_nKbSwitch = values.Switch;
  // Switch 1 selects the enable entry (index 0), 0 the disable entry (index 1), any other value no
  // entry; m_nKbSwitch keeps the raw value.
  m_pSwitch->setCurrentIndex(values.Switch == 1 ? kEnableEntry : values.Switch == 0 ? kDisableEntry : -1);
  m_pComPort->setText(QString::number(values.COMPort));
  m_pBandRate->setCurrentIndex(KeyboardListIndex(kKeyboardBandRates, values.BandRate));
  m_pDataBits->setCurrentIndex(KeyboardListIndex(kKeyboardDataBits, values.DataBits));
  m_pStopBits->setCurrentIndex(KeyboardListIndex(kKeyboardStopBitsTenths, values.StopBits));
  m_pVerify->setCurrentIndex(KeyboardListIndex(kKeyboardVerifyWords, values.Verify));
  m_pFlowControl->setCurrentIndex(KeyboardListIndex(kKeyboardFlowWords, values.FlowControl));
  // A blank on/off list counts as off, so the port controls start disabled unless the file says
  // Switch=1.
  EnablePortControls(m_pSwitch->currentIndex() == kEnableEntry);
}

void CKbConfig::EnablePortControls(bool enable) {
  for (QWidget* control : std::initializer_list<QWidget*>{m_pComPort, m_pBandRate, m_pDataBits, m_pStopBits, m_pVerify,
                                                          m_pFlowControl, m_pFocusDevice, m_pAllDevices}) {
    control->setEnabled(enable);
  }
}

void CKbConfig::OnCbnSelchangeSwitch() {
  if (!m_pSwitch) return;
  EnablePortControls(m_pSwitch->currentIndex() == kEnableEntry);
}

void CKbConfig::ShowMessage(UINT stringId) { m_pMsgDlg->ShowMsg(LoadStringW(stringId).toStdWString(), 2); }

void CKbConfig::OnBnClickedSave() {
  if (!m_pSwitch) return;
  // The port is checked first, so an invalid port writes nothing and changes no setting.
  const int port = PortNumber(m_pComPort->text());
  if (port < kPortMin || port > kPortMax) {
    ShowMessage(277);
    return;
  }
  // Any entry but enable, a blank list included, writes Switch=0.
  const int nSwitch = m_pSwitch->currentIndex() == kEnableEntry ? 1 : 0;
  // Each list's position picks the value at the same position in its table, so every list and its
  // table must keep one order.
  const CString line =
      FormatKeyboardParamsLine(nSwitch, std::to_string(port), Entry(kKeyboardBandRates, m_pBandRate->currentIndex()),
                               Entry(kKeyboardDataBits, m_pDataBits->currentIndex()),
                               Entry(kKeyboardStopBitsTenths, m_pStopBits->currentIndex()),
                               Entry(kKeyboardVerifyWords, m_pVerify->currentIndex()),
                               Entry(kKeyboardFlowWords, m_pFlowControl->currentIndex()));
  if (!WriteKeyboardParamsLine(line)) {
    // Nothing was saved: the page says so and keeps what it shows for the
    // next save; the keyboard keeps running with the settings it has.
    WriteLog(3, "CKbConfig::OnBnClickedSave(): write %s fail!", KeyboardParamsPath().c_str());
    m_pMsgDlg->ShowMsg(SaveFailedText(KeyboardParamsPath()), 2);
    // Kept for the destructor's single retry; m_nKbSwitch and the mode stay as they were.
    m_unsavedLine = line;
    return;
  }
  // Cleared on success, so the destructor cannot write an older failed line over the file just
  // saved.
  m_unsavedLine.clear();
  m_nKbSwitch = nSwitch;
  g_nKbConfigMode = m_pAllDevices->isChecked() ? 1 : 0;

  if (CPTZKeyboardCtrl* keyboard = Keyboard()) {
    // The keyboard is stopped in both cases; when switched on it starts again, and its current
    // parameters are read back and set once more.
    keyboard->StopHandleKBMsg();
    if (nSwitch == 1) {
      keyboard->StartHandleKCMsg();  // reads the new file
      CString params;
      keyboard->GetKeyboardControlParams(params);
      keyboard->SetKeyboardControlParams(params);
    }
  }
  ShowMessage(261);
}
