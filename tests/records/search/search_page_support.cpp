/*
 * Drives the record search page for tests: Show builds it inside a parent widget, Click presses a
 * control and then blocks in Settle until the page's local searches end, and TakeMessage and
 * Status read back what the page reports.
 */
#include "records/search/search_page_support.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QLabel>
#include <QWidget>

#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "records/search/search_rec_dlg.h"
#include "ui/controls/transparent_static.h"

namespace searchpage {

bool Show(QWidget& main, CSearchRecDlg** page) {
  *page = new CSearchRecDlg(&main);
  if (!(*page)->Create(CSearchRecDlg::IDD, &main)) return false;
  main.resize(1024, 768);
  (*page)->setGeometry(0, 0, 1024, 768);
  (*page)->show();
  main.show();
  return true;
}

std::string TakeMessage(CSearchRecDlg& page) {
  CResMsgDlg* box = page.GetMsgDlg();
  if (!box->isVisible()) return std::string();
  const std::string text = qobject_cast<QLabel*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text().toStdString();
  // Hiding after reading means a second call returns an empty string until the page shows a new
  // message.
  box->hide();
  return text;
}

std::string Status(CSearchRecDlg& page) {
  return dynamic_cast<CTransparentStatic*>(page.GetDlgItem(CSearchRecDlg::IDC_STATUS))->text().toStdString();
}

void Click(CSearchRecDlg& page, int id) {
  qobject_cast<QAbstractButton*>(page.GetDlgItem(id))->click();
  // Whether the wait timed out is not reported; callers needing that call Settle themselves.
  Settle(page);
}

bool Settle(CSearchRecDlg& page) {
  return WaitFor([&page] { return !page.LocalSearchesUnderWay(); });
}

// `day` must be a valid day of the fixed month (1 to 31), or QDate is invalid.
void SetDaySpan(CSearchRecDlg& page, int day) {
  qobject_cast<QDateTimeEdit*>(page.GetDlgItem(CSearchRecDlg::IDC_FROM))
      ->setDateTime(QDateTime(QDate(2024, 1, day), QTime(0, 0)));
  qobject_cast<QDateTimeEdit*>(page.GetDlgItem(CSearchRecDlg::IDC_TO))
      ->setDateTime(QDateTime(QDate(2024, 1, day), QTime(23, 59, 59)));
}

}  // namespace searchpage
