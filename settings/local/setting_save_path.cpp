/*
 * Edits the login's save folder, which the host also takes as its snap path. The logged-in value
 * is read at start, and a folder can be typed or picked in a folder dialog. Save checks the
 * folder, stores it and passes it to the host. m_strSavePath keeps the last saved folder, and
 * ShowSavedPath puts it back in the edit.
 */
#include "settings/local/setting_save_path.h"

#include <QFileDialog>
#include <QLineEdit>

#include "core/login/login_logic.h"
#include "core/program/startup_settings.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "settings/local/local_settings_host.h"
#include "settings/local/save_path_store.h"

namespace {
constexpr UINT kSaved = 723;
constexpr UINT kNotGbk = 54004;
constexpr int kEditLimit = 32767;  // as much as an edit takes
}  // namespace

CSettingSavePath::CSettingSavePath(QWidget* parent) : CConfigPanel(IDD, parent) {
  // An empty result means the dialog was cancelled, which OnBnClickedBrowse ignores.
  m_pickFolder = [this](const QString& title) {
    return QFileDialog::getExistingDirectory(this, title, QString(), QFileDialog::ShowDirsOnly);
  };
}

BOOL CSettingSavePath::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::pair<int, UINT> texts[] = {{IDC_LABEL, 951}, {IDC_BROWSE, 952}, {IDC_SAVE, 953}, {IDC_CANCEL, 954}};
  for (const auto& [id, text] : texts) SetWindowTextW(GetDlgItem(id), LoadStringW(text));
  setWindowTitle(LoadStringW(950));
  // No length limit on the edit: a longer folder typed or pasted is refused
  // whole on Save (the saved login holds 1023 bytes), never cut.
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PATH))) edit->setMaxLength(kEditLimit);
  m_strSavePath = LoggedInSavePath();
  ShowSavedPath();
  OnClicked(IDC_BROWSE, [this] { OnBnClickedBrowse(); });
  OnClicked(IDC_SAVE, [this] { OnBnClickedSave(); });
  OnClicked(IDC_CANCEL, [this] { OnBnClickedCancel(); });
  return TRUE;
}

void CSettingSavePath::ShowMsg(UINT id) {
  if (m_pHost != nullptr) m_pHost->ShowResMsg(LoadStringW(id).toStdWString(), 2);
}

void CSettingSavePath::ShowSavedPath() { SetWindowTextW(GetDlgItem(IDC_PATH), codepage::ToQString(m_strSavePath)); }

void CSettingSavePath::OnBnClickedBrowse() {
  const QString folder = m_pickFolder(LoadStringW(955));
  if (!folder.isEmpty()) SetWindowTextW(GetDlgItem(IDC_PATH), folder);
}

void CSettingSavePath::OnBnClickedSave() {
  const QString typed = GetWindowTextW(GetDlgItem(IDC_PATH));
  const std::string gbk = codepage::FromQString(typed);
  // If a round trip through the code page changes the text, some character cannot be stored, and
  // the path is refused before anything is written.
  if (codepage::ToQString(gbk) != typed) return ShowMsg(kNotGbk);
  std::string folder;
  // A nonzero return is the message id of the refusal; otherwise folder holds what was stored, and
  // that becomes the shown and passed-on value.
  if (const UINT refusal = StoreSavePath(gbk, &folder)) return ShowMsg(refusal);
  m_strSavePath = folder;
  if (m_pHost != nullptr) m_pHost->SetSnapPath(g_nLanguage == 1 ? 1 : 0, folder);
  ShowMsg(kSaved);
}

// Only the edit is cleared; m_strSavePath stays, so the next selection of the storage tab shows
// the saved folder again.
void CSettingSavePath::OnBnClickedCancel() { SetWindowTextW(GetDlgItem(IDC_PATH), QString()); }
