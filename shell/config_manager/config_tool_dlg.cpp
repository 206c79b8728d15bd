/*
 * Builds the configuration manager's tool panel: seven image buttons, all taken from the kButtons
 * table and laid side by side at one shared width. OnInitDialog swaps each dialog item for a
 * CImageButton, sets its image and caption, and routes its click to OnButton. Layout places
 * nothing until m_bInited is set. OnButton checks the user and the Record right, asks the host to
 * show the page, and marks the chosen button through SelectButton.
 */
#include "shell/config_manager/config_tool_dlg.h"

#include <QFontMetrics>
#include <algorithm>

#include "core/program/startup_settings.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "platform/language/string_table.h"
#include "settings/config_host.h"
#include "ui/controls/image_button.h"

namespace {

constexpr int kRecordRight = 2;     // index of the Record right in g_nCurRights
constexpr int kRussian = 3;         // interface language code
constexpr int kCaptionMargin = 12;  // the face's rounded edges and a little air, both sides

// The buttons in their left-to-right order, with their captions and pages (-1: none).
struct ToolButton {
  int id;
  UINT caption;
  int page;
};
// The table order is the on-screen order, since Layout places the entries left to right.
// ButtonOfPage and OnButton take the first matching entry, so each id and each page from 0 to 5
// appears once.
constexpr ToolButton kButtons[] = {
    {CConfigToolDlg::IDC_DEV_CONFIG, 550, 0},     {CConfigToolDlg::IDC_USER_CONFIG, 551, 1},
    {CConfigToolDlg::IDC_RECORD_CONFIG, 552, 2},  {CConfigToolDlg::IDC_REMOTE_CONFIG, 553, 3},
    {CConfigToolDlg::IDC_MAINTENANCE, 554, 4},    {CConfigToolDlg::IDC_WEB_CONFIG, 2223, 5},
    {CConfigToolDlg::IDC_ALARM_LINKAGE, 555, -1},
};

}  // namespace

CConfigToolDlg::CConfigToolDlg(QWidget* parent) : CConfigPanel(IDD, parent, "Images\\Pagebk.png") {}

int CConfigToolDlg::ButtonOfPage(int page) {
  // The page >= 0 test keeps a request for page -1 from matching the alarm linkage entry; a page
  // with no button gives 0.
  for (const ToolButton& b : kButtons)
    if (b.page == page && page >= 0) return b.id;
  return 0;
}

int CConfigToolDlg::ButtonWidth() const {
  // Example: with the floor at 80, a caption 100 pixels wide gives 100 + 12 = 112, and every
  // button becomes 112 wide.
  int width = g_nLanguage == kRussian ? 160 : 80;
  const QFontMetrics metrics(font());
  for (const ToolButton& b : kButtons) {
    if (const CImageButton* button = Button(b.id))
      width =
          std::max(width, metrics.horizontalAdvance(QString::fromStdWString(button->GetCaptionW())) + kCaptionMargin);
  }
  return width;
}

CImageButton* CConfigToolDlg::Button(int id) const { return dynamic_cast<CImageButton*>(GetDlgItem(id)); }

BOOL CConfigToolDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const UINT image = g_nLanguage == kRussian ? 329 : 190;
  for (const ToolButton& b : kButtons) {
    CImageButton* button = ReplaceDlgItem(b.id, new CImageButton());
    button->SetImageResource(image, "PNG");
    const QString caption = LoadStringW(b.caption);
    button->SetCaptionW(caption.toStdWString());
    button->setText(caption);  // the window text is the caption too
    OnClicked(b.id, [this, id = b.id] { OnButton(id); });
  }
  // Layout below returns early until this flag is set, so it must stay before the call.
  m_bInited = true;
  if (g_nLoginType != 0) {
    for (int id : {IDC_USER_CONFIG, IDC_REMOTE_CONFIG, IDC_MAINTENANCE, IDC_WEB_CONFIG, IDC_DEV_CONFIG})
      Button(id)->setEnabled(false);
  }
  Layout();
  return TRUE;
}

void CConfigToolDlg::SelectButton(int id) {
  for (const ToolButton& b : kButtons)
    if (CImageButton* button = Button(b.id)) button->SetTextColor(b.id == id ? kChosenColor : 0);
  update();
}

void CConfigToolDlg::Refuse(UINT stringId) {
  if (m_pHost) m_pHost->ShowResMsg(LoadStringW(stringId).toStdWString(), 2);
}

void CConfigToolDlg::OnButton(int id) {
  // A refusal returns before the host is asked, so the current page and the marked button stay as
  // they were.
  if (id == IDC_USER_CONFIG && std::string_view(g_szCurUser) != "admin") {
    Refuse(556);
    return;
  }
  if (id == IDC_RECORD_CONFIG && g_nCurRights[kRecordRight] == 0) {
    Refuse(285);
    return;
  }
  for (const ToolButton& b : kButtons) {
    if (b.id != id) continue;
    if (b.page >= 0) {
      if (m_pHost) m_pHost->ShowCfgPage(b.page);
      // The button is marked even when no host is set and no page was shown.
      SelectButton(id);
    } else if (CImageButton* button = Button(id)) {
      // A button that opens no page keeps no mark of the click: only the
      // chosen page's button stays marked.
      button->SetTextColor(0);
      button->update();
    }
  }
}

void CConfigToolDlg::Layout() {
  if (!m_bInited) return;
  const int width = ButtonWidth();
  int x = 0;
  for (const ToolButton& b : kButtons) {
    // x advances for a missing button too, so each button keeps its slot. Example: a width of 80
    // puts the seven buttons at x 0, 80, up to 480, each 28 high at y 5.
    if (QWidget* button = GetDlgItem(b.id)) button->setGeometry(x, 5, width, 28);
    x += width;
  }
}

void CConfigToolDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  Layout();
}
