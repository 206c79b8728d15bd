/*
 * Edits the e-mail recipients of one EmailCfg in an editable list. RecipientRows gives the rows
 * shown, which OnInitDialog keeps in m_rows. Each row in m_rows pairs a name and an address with
 * flags for fields that were not read, and list row i matches m_rows[i]. OnDelete blanks rows, and
 * OnOK puts the list's text back together with those flags and stores them through
 * StoreRecipientRows.
 */
#include "harlen/pages/network/dlg_contact.h"

#include <memory>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/ex_list_ctrl.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/pages/network/email_recipients.h"

BOOL CDlgContact::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  m_pList = ReplaceDlgItem(IDC_LIST, new CExListCtrl());
  SetUpReportList(
      m_pList, {QString(), harlenres::LoadString(IDS_CONTACT_COL_NAME), harlenres::LoadString(IDS_CONTACT_COL_EMAIL)},
      {100, 130, 130});
  const QString label = harlenres::LoadString(IDS_CONTACT_RECIPIENT);
  const auto none = std::make_unique<EmailCfg>();
  // Without an EmailCfg, the rows come from a value-initialised one, whose own unique_ptr frees it
  // at the end of this function.
  m_rows = RecipientRows(m_pEmail != nullptr ? *m_pEmail : *none);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const int row =
        m_pList->InsertItem(static_cast<int>(i), QString(label).replace(QStringLiteral("%d"), QString::number(i + 1)));
    // A field not read is an empty cell that says so, and takes no edit.
    const auto cell = [&](int column, const QString& text, bool unread) {
      m_pList->SetItemText(row, column, unread ? QString() : text);
      if (unread) m_pList->topLevelItem(row)->setToolTip(column, harlenres::LoadString(IDS_NOT_READ));
    };
    cell(1, m_rows[i].name, m_rows[i].nameUnread);
    cell(2, m_rows[i].email, m_rows[i].emailUnread);
  }
  m_pList->SetCellEditable([this](int row, int column) {
    const RecipientRow& shown = m_rows[static_cast<size_t>(row)];
    // A cell whose field was not read cannot be edited; the label column is also closed to
    // editing, by SetNoEditColumn below.
    return !(column == 1 && shown.nameUnread) && !(column == 2 && shown.emailUnread);
  });
  m_pList->SetEditable(true);
  m_pList->SetEditRow(-1);
  m_pList->SetEditColumn(-1);
  m_pList->SetNoEditColumn(0);
  OnClicked(IDC_BTN_DELETE, [this] { OnDelete(); });
  return TRUE;
}

void CDlgContact::OnDelete() {
  if (m_pList == nullptr) return;
  for (QTreeWidgetItem* item : m_pList->selectedItems()) {
    item->setText(1, QString());
    item->setText(2, QString());
    // A recipient deleted goes whole, what was not read of it too.
    const int row = m_pList->indexOfTopLevelItem(item);
    // With the flags cleared, OnOK stores the blank texts instead of keeping the NVR's values.
    if (row >= 0) m_rows[static_cast<size_t>(row)].nameUnread = m_rows[static_cast<size_t>(row)].emailUnread = false;
  }
}

void CDlgContact::OnOK() {
  if (m_pEmail != nullptr && m_pList != nullptr) {
    // Any cell edit is ended before the cell texts are read.
    m_pList->EndEdit();
    std::vector<RecipientRow> rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
      // The list never gets rows added or removed after OnInitDialog, so index i stays within
      // m_rows.
      const RecipientRow& shown = m_rows[static_cast<size_t>(i)];
      rows.push_back({m_pList->GetItemText(i, 1), m_pList->GetItemText(i, 2), shown.nameUnread, shown.emailUnread});
    }
    StoreRecipientRows(*m_pEmail, rows);
  }
  CRgbDialog::OnOK();
}
