// CDrawTVwallDlg: the TV wall's layout window. Two lists of 1 to 20 choose the
// rows ("Horizontal lines") and the columns ("Vertical lines") of the wall; OK
// gives them to the canvas, which starts a new wall of that size (every
// monitor drawn before goes), and closes the window; Cancel only closes it.
#pragma once

#include "platform/dialogs/dialog.h"

class CTVWallDlg;
class QComboBox;

class CDrawTVwallDlg : public CDialog {
 public:
  enum { IDD = 241 };
  enum {
    IDC_ROWS_LABEL = 1325,
    IDC_COLS_LABEL = 1326,
    IDC_ROWS = 1327,
    IDC_COLS = 1328,
    IDC_OK = 1000,
    IDC_CANCEL = 1001
  };

  // `canvas`: the wall it sets out (may be null: OK then only closes).
  explicit CDrawTVwallDlg(CTVWallDlg* canvas, QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  CTVWallDlg* GetCanvas() const { return m_pCanvas; }
  QComboBox* RowsBox() const;
  QComboBox* ColsBox() const;

 protected:
  // Each time it is shown the lists show the wall as it is.
  void showEvent(QShowEvent* event) override;

 private:
  void SelectCurrent();

  CTVWallDlg* m_pCanvas;
};
