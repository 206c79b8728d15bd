/*
 * Sets up the TV wall layout window and writes the chosen size to the canvas. Both lists are
 * filled with every count from kTVWallMinLines to kTVWallMaxLines, and the title and control texts
 * come from the string table. The lists show the canvas's current rows and columns at init and
 * again on every show. OK hands both choices to the canvas, asks it to apply the layout, and then
 * closes the window.
 */
#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"

#include <QComboBox>

#include "alarm_map_wall/tvwall/tv_wall_dlg.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"

namespace {

constexpr UINT kStrTitle = 857;    // "TV Wall layout"
constexpr UINT kStrRows = 858;     // "Horizontal lines"
constexpr UINT kStrCols = 859;     // "Vertical lines"
constexpr UINT kStrOk = 1065;      // "OK"
constexpr UINT kStrCancel = 1015;  // "Cancel"

}  // namespace

CDrawTVwallDlg::CDrawTVwallDlg(CTVWallDlg* canvas, QWidget* parent) : CDialog(IDD, parent), m_pCanvas(canvas) {}

QComboBox* CDrawTVwallDlg::RowsBox() const { return qobject_cast<QComboBox*>(GetDlgItem(IDC_ROWS)); }
QComboBox* CDrawTVwallDlg::ColsBox() const { return qobject_cast<QComboBox*>(GetDlgItem(IDC_COLS)); }

BOOL CDrawTVwallDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (QComboBox* box : {RowsBox(), ColsBox()}) {
    if (box == nullptr) continue;
    // Each item's text is the count itself, so OK can read the chosen number straight back from
    // currentText.
    for (int n = kTVWallMinLines; n <= kTVWallMaxLines; ++n) box->addItem(QString::number(n));
  }
  setWindowTitle(LoadStringW(kStrTitle));
  const struct {
    int id;
    UINT text;
  } texts[] = {{IDC_ROWS_LABEL, kStrRows}, {IDC_COLS_LABEL, kStrCols}, {IDC_OK, kStrOk}, {IDC_CANCEL, kStrCancel}};
  for (const auto& t : texts) {
    if (QWidget* control = GetDlgItem(t.id)) SetWindowTextW(control, LoadStringW(t.text));
  }
  OnClicked(IDC_OK, [this] { OnOK(); });
  OnClicked(IDC_CANCEL, [this] { OnCancel(); });
  // The dialog may be built before the canvas holds its final size, so showEvent selects again
  // each time the window appears.
  SelectCurrent();
  return TRUE;
}

void CDrawTVwallDlg::SelectCurrent() {
  if (m_pCanvas == nullptr) return;
  // The lists start at 1, as the header gives, so a value n sits at index n - 1. For example, a
  // wall of 4 rows selects index 3.
  if (QComboBox* rows = RowsBox()) rows->setCurrentIndex(m_pCanvas->GetTVWallX() - 1);
  if (QComboBox* cols = ColsBox()) cols->setCurrentIndex(m_pCanvas->GetTVWallY() - 1);
}

void CDrawTVwallDlg::showEvent(QShowEvent* event) {
  CDialog::showEvent(event);
  SelectCurrent();
}

void CDrawTVwallDlg::OnOK() {
  QComboBox* rows = RowsBox();
  QComboBox* cols = ColsBox();
  if (m_pCanvas != nullptr && rows != nullptr && cols != nullptr) {
    // Missing lists or a null canvas skip these three calls, so OK then only closes the window.
    m_pCanvas->SetTVWallX(rows->currentText().toInt());
    m_pCanvas->SetTVWallY(cols->currentText().toInt());
    m_pCanvas->ApplyLayout();
  }
  CDialog::OnOK();
}

void CDrawTVwallDlg::OnCancel() { CDialog::OnCancel(); }
