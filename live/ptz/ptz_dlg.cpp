/*
 * Runs the PTZ control panel. OnInitDialog swaps template controls for image buttons and
 * transparent labels, sets pictures, hints and texts, fits the label font, and fills the speed and
 * advanced lists. Left presses and releases on the ten hold buttons reach eventFilter, which
 * starts a held command in m_logic with the button index and both speeds, and stops it on release.
 * The preset and advanced buttons pass their edit or combo text to m_logic and show any refusal
 * string id through m_pMsgDlg. A preset list arriving as WM_PTZ_RESPONSE refills the call and
 * delete lists and is forwarded to the host when its id is nonzero.
 */
#include "live/ptz/ptz_dlg.h"

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

#include "core/logs/client_log.h"
#include "live/live_messages.h"
#include "live/ptz/ptz_command_text.h"
#include "live/ptz/ptz_plugin.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "ui/controls/control_fit.h"
#include "ui/controls/image_button.h"
#include "ui/controls/transparent_static.h"

namespace {

// Hint and place are read only for ids from IDC_BTN_UP to IDC_BTN_ZOOM_WIDE. For the four click
// buttons they stay zero and are ignored.
struct ButtonFace {
  int id;
  UINT picture;
  UINT hint;   // 0: no hint
  RECT place;  // left, top, right, bottom; empty: the template's place
};

// The fourteen buttons: pictures, hints of the hold buttons, and their places.
constexpr ButtonFace kButtons[] = {
    {CPTZDlg::IDC_BTN_UP, 160, 340, {47, 19, 47 + 35, 19 + 21}},
    {CPTZDlg::IDC_BTN_DOWN, 157, 341, {47, 89, 47 + 35, 89 + 19}},
    {CPTZDlg::IDC_BTN_LEFT, 158, 342, {22, 46, 22 + 19, 46 + 43}},
    {CPTZDlg::IDC_BTN_RIGHT, 159, 343, {89, 46, 89 + 19, 46 + 43}},
    {CPTZDlg::IDC_BTN_IRIS_OPEN, 166, 344, {140, 20, 162, 42}},
    {CPTZDlg::IDC_BTN_IRIS_CLOSE, 167, 345, {175, 20, 197, 42}},
    {CPTZDlg::IDC_BTN_FOCUS_FAR, 170, 346, {140, 55, 162, 77}},
    {CPTZDlg::IDC_BTN_FOCUS_NEAR, 165, 347, {175, 55, 197, 77}},
    {CPTZDlg::IDC_BTN_ZOOM_TELE, 168, 348, {140, 90, 162, 112}},
    {CPTZDlg::IDC_BTN_ZOOM_WIDE, 169, 349, {175, 90, 197, 112}},
    {CPTZDlg::IDC_BTN_ADD_PRESET, 174, 0, {}},
    {CPTZDlg::IDC_BTN_CALL_PRESET, 172, 0, {}},
    {CPTZDlg::IDC_BTN_DEL_PRESET, 171, 0, {}},
    {CPTZDlg::IDC_BTN_ADVANCE, 173, 0, {}},
};

struct ControlText {
  int id;
  UINT text;
};
// The preset and advance button ids appear here too. Those controls are image buttons, so their
// text becomes a tooltip in OnInitDialog.
constexpr ControlText kTexts[] = {
    {CPTZDlg::IDC_STATIC_PAN, 350},     {CPTZDlg::IDC_STATIC_TILT, 351},     {CPTZDlg::IDC_STATIC_ADD, 352},
    {CPTZDlg::IDC_STATIC_CALL, 353},    {CPTZDlg::IDC_STATIC_DEL, 354},      {CPTZDlg::IDC_STATIC_ADVANCE, 355},
    {CPTZDlg::IDC_BTN_ADD_PRESET, 356}, {CPTZDlg::IDC_BTN_CALL_PRESET, 357}, {CPTZDlg::IDC_BTN_DEL_PRESET, 358},
    {CPTZDlg::IDC_BTN_ADVANCE, 359},
};

std::string ComboText(const QComboBox* combo) { return codepage::FromQString(combo->currentText()); }

constexpr int kLabels[] = {CPTZDlg::IDC_STATIC_PAN,  CPTZDlg::IDC_STATIC_TILT, CPTZDlg::IDC_STATIC_ADD,
                           CPTZDlg::IDC_STATIC_CALL, CPTZDlg::IDC_STATIC_DEL,  CPTZDlg::IDC_STATIC_ADVANCE};
constexpr int kSmallestLabelPixels = 10;
const QColor kLabelColour(0xDF, 0xE7, 0xF0);

// Whether `text` fits `width` on one line in `font`.
bool FitsLine(const QFont& font, const QString& text, int width) {
  return QFontMetrics(font).horizontalAdvance(text) <= width;
}

// Whether `text`, wrapped at its word breaks, fits `box` in `font`: no word
// wider than the box, the lines no higher.
bool FitsWrapped(const QFont& font, const QString& text, const QSize& box) {
  const QFontMetrics metrics(font);
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (metrics.horizontalAdvance(word) > box.width()) return false;
  }
  // The 100000-pixel height keeps the measuring rectangle from limiting the wrap, so only the
  // resulting text height is compared with the box.
  return metrics.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, text).height() <= box.height();
}

bool FitsBox(const QFont& font, const QString& text, const QSize& box) {
  // One line is tried first; only a text too wide for it is measured wrapped.
  return FitsLine(font, text, box.width()) || FitsWrapped(font, text, box);
}

}  // namespace

// m_logic is built on the same host that the dialog keeps for the plug-in state and preset
// replies.
CPTZDlg::CPTZDlg(CPtzPanelHost& host, QWidget* parent) : CDialog(IDD, parent), m_host(host), m_logic(host) {}

CPTZDlg::~CPTZDlg() = default;

BOOL CPTZDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int id : kLabels) {
    auto* label = ReplaceDlgItem(id, new CTransparentStatic(this, LabelStyle(id, true)));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, kLabelColour);  // light on the panel's dark background
    label->setPalette(colours);
  }
  // Ten slots indexed by face.id - IDC_BTN_UP. The hold-button ids must therefore be consecutive,
  // and that order is the index OnMousePTZ passes to Press.
  m_holdButtons.assign(ptz::kPtzButtonCount, nullptr);
  for (const ButtonFace& face : kButtons) {
    auto* button = ReplaceDlgItem(face.id, new CImageButton(this));
    if (face.id >= IDC_BTN_UP && face.id <= IDC_BTN_ZOOM_WIDE) {
      button->SetToolTipTextW(LoadStringW(face.hint).toStdWString());
      button->setGeometry(face.place.left, face.place.top, face.place.right - face.place.left,
                          face.place.bottom - face.place.top);
      // Presses and releases drive the held commands, not the clicks.
      button->installEventFilter(this);
      m_holdButtons[face.id - IDC_BTN_UP] = button;
    }
  }
  SetButtonPictures();
  for (const ControlText& t : kTexts) {
    QWidget* control = GetDlgItem(t.id);
    if (auto* button = dynamic_cast<CImageButton*>(control)) {
      // The 23-pixel pictures leave no room for a caption: the text is the hint.
      button->SetToolTipTextW(LoadStringW(t.text).toStdWString());
    } else {
      SetWindowTextW(control, LoadStringW(t.text));
    }
  }
  // Runs after the texts are set, because it measures them.
  FitLabels();
  SetWindowTextW(GetDlgItem(IDC_EDIT_PRESET), QString());

  m_cmbPanSpeed = qobject_cast<QComboBox*>(GetDlgItem(IDC_COMBO_PAN_SPEED));
  m_cmbTiltSpeed = qobject_cast<QComboBox*>(GetDlgItem(IDC_COMBO_TILT_SPEED));
  m_cmbCallPreset = qobject_cast<QComboBox*>(GetDlgItem(IDC_COMBO_CALL_PRESET));
  m_cmbDelPreset = qobject_cast<QComboBox*>(GetDlgItem(IDC_COMBO_DEL_PRESET));
  m_cmbAdvance = qobject_cast<QComboBox*>(GetDlgItem(IDC_COMBO_ADVANCE));
  m_cmbCallPreset->setEditable(true);                     // a number may be typed there
  m_cmbCallPreset->setInsertPolicy(QComboBox::NoInsert);  // Enter does not add it to the list
  for (QComboBox* speed : {m_cmbPanSpeed, m_cmbTiltSpeed}) {
    // Entry i holds speed i + 1, which OnMousePTZ recovers by adding 1 to the current index; index
    // 4 selects speed 5.
    for (int i = ptz::kPtzSpeedMin; i <= ptz::kPtzSpeedMax; ++i) speed->addItem(QString::number(i));
    speed->setCurrentIndex(4);  // speed 5
  }
  // Must follow the m_cmbAdvance lookup; it does nothing while the pointer is null.
  InitAdvanceCmdCombo();

  OnClicked(IDC_BTN_ADD_PRESET, [this] { OnBnClickedBtnAddPreset(); });
  OnClicked(IDC_BTN_CALL_PRESET, [this] { OnBnClickedBtnCallPreset(); });
  OnClicked(IDC_BTN_DEL_PRESET, [this] { OnBnClickedBtnDelPreset(); });
  OnClicked(IDC_BTN_ADVANCE, [this] { OnBnClickedBtnAdvancePtz(); });
  // Created last. ShowMessage checks for null, so a refusal arriving earlier is not shown.
  m_pMsgDlg = std::make_unique<CResMsgDlg>(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);
  return TRUE;
}

// The speed labels sit between two lists: centred, they keep clear of both.
// A label is one line, centred down its box, or two when its text is longer
// than its 54 pixels are wide ("Remove Preset", "Advanced Function").
DWORD CPTZDlg::LabelStyle(int id, bool oneLine) {
  // Only the pan and tilt labels are centred across. A one-line label is also centred vertically
  // and ends in an ellipsis; a wrapping one gets neither.
  const DWORD across = id == IDC_STATIC_PAN || id == IDC_STATIC_TILT ? SS_CENTER : SS_LEFT;
  return oneLine ? across | SS_CENTERIMAGE | SS_ENDELLIPSIS : across;
}

// The labels share one font: the largest, from the panel's down to 10
// pixels, at which each of them fits its box whole, on one line or wrapped at
// its word breaks; then each takes one line when its text fits one.
void CPTZDlg::FitLabels() {
  QFont font = this->font();
  int pixels = QFontInfo(font).pixelSize();
  // The loop counts down from the panel font's size and stops at the first size where every label
  // fits. Upon reaching 10 it stops without testing, so 10 is used even if something does not fit.
  // Example: at 13 pixels it tries 13, 12 and 11. A panel font of 10 pixels or less is used as is.
  for (; pixels > kSmallestLabelPixels; --pixels) {
    font.setPixelSize(pixels);
    bool all = true;
    for (int id : kLabels) {
      const QWidget* label = GetDlgItem(id);
      all = all && FitsBox(font, GetWindowTextW(label), label->size());
    }
    if (all) break;
  }
  font.setPixelSize(pixels);
  for (int id : kLabels) {
    auto* label = static_cast<CTransparentStatic*>(GetDlgItem(id));
    label->setFont(font);
    // Each label chooses its style at the shared size, one-line only when its text fits its width
    // on one line.
    label->SetStyle(LabelStyle(id, FitsLine(font, label->text(), label->width())));
  }
}

void CPTZDlg::SetButtonPictures() {
  for (const ButtonFace& face : kButtons) {
    if (auto* button = dynamic_cast<CImageButton*>(GetDlgItem(face.id))) {
      button->SetImageResource(face.picture, "PNG");
    }
  }
}

void CPTZDlg::InitAdvanceCmdCombo() {
  if (!m_cmbAdvance) return;
  for (int i = 0; i < ptz::kPtzAdvancedXmlCount; ++i) {
    // The combo position equals the advanced index, so currentIndex can go straight to
    // m_logic.Advance. Only the 40 entries with XML words are added here.
    m_cmbAdvance->insertItem(i, LoadStringW(ptz::PtzAdvancedAt(i)->stringId));
  }
  // Nothing is selected, so Advance receives -1 until the user picks an entry.
  m_cmbAdvance->setCurrentIndex(-1);
  ShowItemsWhole(m_cmbAdvance);  // the commands' names are longer than the panel is wide
}

void CPTZDlg::InsertAuxSwitchEntries() {
  if (!m_cmbAdvance) return;
  for (int n = 1; n <= 9; ++n) {
    // Each switch adds two entries after the XML ones. Switch 1 takes 40 and 41, and switch 9
    // takes 56 and 57, matching kAuxiliaryWords.
    const int index = ptz::kPtzAdvancedXmlCount + 2 * (n - 1);
    const QString name = LoadStringW(1021) + QString::number(n);
    m_cmbAdvance->insertItem(index, name + LoadStringW(1022));
    m_cmbAdvance->insertItem(index + 1, name + LoadStringW(1023));
  }
  ShowItemsWhole(m_cmbAdvance);
}

void CPTZDlg::ResetAdvanceCmdCombo() {
  if (!m_cmbAdvance) return;
  // Clearing and refilling drops any auxiliary entries, leaving only the 40 XML ones.
  m_cmbAdvance->clear();
  InitAdvanceCmdCombo();
}

// The delete list holds both plain presets and rules, and the checks compare new entries against
// all of them.
std::vector<std::string> CPTZDlg::DeletePresetTexts() const {
  std::vector<std::string> texts;
  if (!m_cmbDelPreset) return texts;
  for (int i = 0; i < m_cmbDelPreset->count(); ++i) {
    texts.push_back(codepage::FromQString(m_cmbDelPreset->itemText(i)));
  }
  return texts;
}

int CPTZDlg::CheckPresetInput(const CString& text) {
  return ::CheckPresetInput(text, m_host.PtzPlugin().IsLoaded(), DeletePresetTexts());
}

void CPTZDlg::ShowMessage(int stringId) {
  // An id of 0 means the action had nothing to report.
  if (stringId != 0 && m_pMsgDlg) m_pMsgDlg->ShowMsg(LoadStringW(stringId).toStdWString(), 2);
}

void CPTZDlg::OnMousePTZ(const QPoint& screenPos) {
  for (size_t index = 0; index < m_holdButtons.size(); ++index) {
    CImageButton* button = m_holdButtons[index];
    // The screen point is mapped into each hold button, and the first button containing it is
    // pressed. A press outside all ten sends nothing.
    if (!button || !button->rect().contains(button->mapFromGlobal(screenPos))) continue;
    m_logic.Press(static_cast<int>(index), m_cmbPanSpeed->currentIndex() + 1, m_cmbTiltSpeed->currentIndex() + 1);
    return;
  }
}

void CPTZDlg::StopPtzCommand() { m_logic.StopHeld(); }

void CPTZDlg::ClearPresets() {
  if (m_cmbCallPreset) m_cmbCallPreset->clear();
  if (m_cmbDelPreset) m_cmbDelPreset->clear();
  SetWindowTextW(GetDlgItem(IDC_EDIT_PRESET), QString());
}

void CPTZDlg::OnBnClickedBtnAddPreset() {
  const std::string text = codepage::FromQString(GetWindowTextW(GetDlgItem(IDC_EDIT_PRESET)));
  ShowMessage(m_logic.AddPreset(text, DeletePresetTexts()));
}

void CPTZDlg::OnBnClickedBtnCallPreset() {
  const CPtzPanelLogic::CallResult result = m_logic.CallPreset(ComboText(m_cmbCallPreset), DeletePresetTexts());
  ShowMessage(result.message);
  // The index is kept only when the logic says so. OnPtzResponse reselects it after the lists are
  // refilled.
  if (result.remember) m_nSelCallPreset = m_cmbCallPreset->currentIndex();
}

void CPTZDlg::OnBnClickedBtnDelPreset() { ShowMessage(m_logic.RemovePreset(ComboText(m_cmbDelPreset))); }

void CPTZDlg::OnBnClickedBtnAdvancePtz() { m_logic.Advance(m_cmbAdvance->currentIndex()); }

void CPTZDlg::OnPtzResponse(LONG gimbroId, const std::string& answer) {
  WriteLog(6, "CPTZDlg: recv ptz response,begin parse...");
  // Entries with "#" go only into the delete list; plain presets go into both. Example:
  // "h^1^5^2#^" gives call list 1, 5 and delete list 1, 5, 2#.
  m_cmbCallPreset->clear();
  m_cmbDelPreset->clear();
  for (const ptz::PresetListEntry& entry : ptz::ParsePresetListAnswer(answer)) {
    const QString text = codepage::ToQString(entry.text);
    if (!entry.isRule) m_cmbCallPreset->addItem(text);
    m_cmbDelPreset->addItem(text);
  }
  // The remembered call index survives only if the new list is long enough; otherwise nothing is
  // selected. The delete list always selects its first entry, if any.
  m_cmbCallPreset->setCurrentIndex(m_nSelCallPreset < m_cmbCallPreset->count() ? m_nSelCallPreset : -1);
  m_cmbDelPreset->setCurrentIndex(m_cmbDelPreset->count() > 0 ? 0 : -1);
  // A nonzero id marks an answer the host asked for on someone else's behalf, so the raw answer is
  // handed back to it.
  if (gimbroId != 0) m_host.RspInvitePreset(gimbroId, answer);
}

LRESULT CPTZDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PTZ_RESPONSE) {
    // The text belongs to the message and is freed after delivery.
    const char* text = reinterpret_cast<const char*>(lParam);
    // A null text is treated as an empty answer: no entries are parsed, so both lists end up
    // empty.
    OnPtzResponse(static_cast<LONG>(wParam), text ? text : "");
    return 0;
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}

bool CPTZDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Only the left button counts. A release on any filtered hold button stops the held command,
    // and the event still goes on so the button can draw its state.
    if (mouse->button() == Qt::LeftButton) {
      if (event->type() == QEvent::MouseButtonPress) {
        WriteLog(6, "PTZDlg: Left button down...");
        OnMousePTZ(mouse->globalPosition().toPoint());
      } else {
        WriteLog(6, "PTZDlg: Left button up...");
        StopPtzCommand();
      }
    }
  }
  return CDialog::eventFilter(watched, event);
}

void CPTZDlg::paintEvent(QPaintEvent* event) {
  CDialog::paintEvent(event);
  QPainter painter(this);
  char path[1024];
  // The background is drawn over the base dialog painting on each paint, from Images under the
  // program folder.
  std::snprintf(path, sizeof path, "%s\\Images\\Ptzbk.png", paths::ProgramFolder().c_str());
  m_skin.DrawImageFile(path, GetClientRect(), &painter);
}
