// CAddMapDlg: the dialog in which the operator names a new map or sub-map and
// picks its picture (a JPG file). The map window clears and shows it for its
// "Add Map" and "Add Sub Map" commands; "Add" hands the name and the path to
// the map window, which adds the map or says why not.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/dialogs/dialog.h"

class CMapDlg;
class CResMsgDlg;

class CAddMapDlg : public CDialog {
 public:
  enum {
    IDD = 319,
    IDC_NAME = 1048,
    IDC_PATH = 1049,
    IDC_NAME_LABEL = 1357,
    IDC_PATH_LABEL = 1356,
    IDC_BROWSE = 1189,
    IDC_ADD = 1359,
    IDC_CANCEL = 1360,
  };

  explicit CAddMapDlg(CMapDlg* mapDlg);
  ~CAddMapDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter is swallowed
  void OnCancel() override { hide(); }

  // Empties both edits (before the map window shows the dialog).
  void Clear();
  void OnBnClickedBrowse();
  void OnBnClickedAdd();

  // The file chooser of "Browser": the chosen file's path, empty when none
  // was chosen. The default is the desktop's open-file dialog for JPG files.
  void SetFileChooser(std::function<QString(QWidget* parent)> choose) { m_choose = std::move(choose); }
  CResMsgDlg* MsgDlg() const { return m_pMsgDlg.get(); }

 private:
  CMapDlg* m_pMapDlg;
  std::unique_ptr<CResMsgDlg> m_pMsgDlg;
  std::function<QString(QWidget*)> m_choose;
};
