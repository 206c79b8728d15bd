/*
 * Fills the dialog's texts from the string table and wires its buttons. Browse puts the chooser's
 * path in the path edit. Add checks that both edits are filled, converts them from QString by
 * codepage, hands them to the map window and hides the dialog. OnInitDialog must run before Add,
 * as it creates the message box Add uses.
 */
#include "alarm_map_wall/emap/add_map_dlg.h"

#include <QFileDialog>

#include "alarm_map_wall/emap/map_dlg.h"
#include "core/message_box/res_msg_dlg.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"

namespace {

constexpr UINT kTitle = 1010;
constexpr UINT kEnterName = 1008;  // "Please enter the map name!"
constexpr UINT kSelectMap = 1009;  // "please select the map!"

}  // namespace

CAddMapDlg::CAddMapDlg(CMapDlg* mapDlg) : CDialog(IDD, mapDlg), m_pMapDlg(mapDlg) {
  m_choose = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("File(*.jpg)"));
  };
}

CAddMapDlg::~CAddMapDlg() = default;

BOOL CAddMapDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pMsgDlg = std::make_unique<CResMsgDlg>(this);
  SetWindowTextW(this, LoadStringW(kTitle));
  // Each label or button is paired with its string-table id.
  const struct {
    int id;
    UINT text;
  } texts[] = {{IDC_NAME_LABEL, 1011}, {IDC_PATH_LABEL, 1012}, {IDC_BROWSE, 1013}, {IDC_ADD, 1014}, {IDC_CANCEL, 1015}};
  for (const auto& text : texts) SetWindowTextW(GetDlgItem(text.id), LoadStringW(text.text));
  OnClicked(IDC_BROWSE, [this] { OnBnClickedBrowse(); });
  OnClicked(IDC_ADD, [this] { OnBnClickedAdd(); });
  // Cancel only hides; the edits keep their text.
  OnClicked(IDC_CANCEL, [this] { hide(); });
  return TRUE;
}

void CAddMapDlg::Clear() {
  SetWindowTextW(GetDlgItem(IDC_NAME), QString());
  SetWindowTextW(GetDlgItem(IDC_PATH), QString());
}

void CAddMapDlg::OnBnClickedBrowse() {
  // No chooser or a cancelled choice leaves the edit as it was.
  const QString path = m_choose ? m_choose(this) : QString();
  if (!path.isEmpty()) SetWindowTextW(GetDlgItem(IDC_PATH), path);
}

void CAddMapDlg::OnBnClickedAdd() {
  const QString name = GetWindowTextW(GetDlgItem(IDC_NAME));
  const QString path = GetWindowTextW(GetDlgItem(IDC_PATH));
  // The name is checked first, so with both edits empty only its message shows.
  if (name.isEmpty()) {
    m_pMsgDlg->ShowMsg(LoadStringW(kEnterName).toStdWString(), 2);
    return;
  }
  if (path.isEmpty()) {
    m_pMsgDlg->ShowMsg(LoadStringW(kSelectMap).toStdWString(), 2);
    return;
  }
  // The map window says itself when it refuses the name; the dialog closes either way.
  m_pMapDlg->AddMap(codepage::FromQString(name).c_str(), codepage::FromQString(path).c_str());
  hide();
}
