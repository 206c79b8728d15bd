/*
 * The alarm search page: it sets up the form's texts, pickers and kind boxes, lays the controls
 * out beside an optional device list panel, keeps the chosen local or relay device, and turns
 * "Query" into a search on a background worker whose rows a feed puts into the list a batch at a
 * time. The counters m_nQuery and m_nQueryShown are shared by the click, the worker's reply and
 * the feed's end: each query takes a new number, and a reply whose number is no longer the last is
 * dropped. Layout does nothing until OnInitDialog has recorded the template places and set
 * m_bInited.
 */
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPaintEvent>
#include <cstdlib>

#include "alarm_map_wall/alarm/alarm_intake.h"
#include "alarm_map_wall/alarm/alarm_list_columns.h"
#include "alarm_map_wall/alarm/alarm_record.h"
#include "alarm_map_wall/alarm/alarm_types.h"
#include "alarm_map_wall/alarm/log/alarm_log_format.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/program/module_path.h"
#include "core/text/control_text.h"
#include "core/text/fixed_text.h"
#include "core/threads/background_worker.h"
#include "platform/language/string_table.h"
#include "platform/windows/control_id.h"
#include "platform/windows/window_text.h"
#include "relay/login/vss_info.h"
#include "ui/report_list/report_row_feed.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

constexpr char kPickerFormat[] = "yyyy-MM-dd    HH:mm:ss";
constexpr UINT kSelectDevice = 522;  // "Please select device from device list in the left!"
constexpr int kFormLeft = 240;
constexpr int kListTop = 248;
constexpr int kButtonHeight = 28;
constexpr int kTextedCodes = 20;  // the codes of a log's Type that have a text (SearchTypeStringId)

// Texts of the form: labels and buttons (string ids by control id).
struct Text {
  int id;
  UINT stringId;
};
constexpr Text kTexts[] = {{1223, 520}, {1126, 521}, {1224, 523}, {1243, 524}, {1262, 525}, {1225, 526},
                           {1263, 535}, {1264, 536}, {1265, 537}, {1218, 527}, {1219, 528}, {1220, 529}};

// The result list's column titles.
std::vector<CString> ResultTitles() { return {LoadStringA(521), LoadStringA(401), LoadStringA(402), LoadStringA(531)}; }

}  // namespace

// Each code of kAlarmSearchKinds appears here exactly once (1 to 8 and 12 to 17, fourteen boxes),
// so checking every box asks for the same kinds as "All".
const CSearchAlarmDlg::KindBox CSearchAlarmDlg::kKindBoxes[kAlarmSearchKindCount] = {
    {1229, 1}, {1217, 14}, {1228, 15}, {1210, 16},                                     // human alarms
    {1211, 2}, {1213, 12}, {1216, 13},                                                 // device alarms
    {1227, 6}, {1230, 5},  {1212, 8},  {1231, 7},  {1226, 4}, {1215, 3}, {1214, 17}};  // storage alarms

CSearchAlarmDlg::CSearchAlarmDlg(QWidget* parent) : CDialog(IDD, parent) {}

CSearchAlarmDlg::~CSearchAlarmDlg() = default;

QCheckBox* CSearchAlarmDlg::Box(int id) const { return qobject_cast<QCheckBox*>(GetDlgItem(id)); }

BOOL CSearchAlarmDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pMsgDlg = new CResMsgDlg(this);
  // The template's list control is replaced by a sortable one; m_pFeed is bound to that new list,
  // so it is made only afterwards.
  m_pResultList = ReplaceDlgItem(IDC_RESULT_LIST, new CSortListCtrl(this));
  m_pResultList->SetGridLines(TRUE);
  m_pFeed = std::make_unique<CReportRowFeed>(m_pResultList);
  InitTexts();
  const QDate today = QDate::currentDate();
  for (int id : {IDC_START, IDC_END}) {
    if (auto* picker = qobject_cast<QDateTimeEdit*>(GetDlgItem(id))) {
      picker->setDisplayFormat(kPickerFormat);
      // The end picker gets 23:59:59, so the default span covers the whole of today, both ends
      // inclusive.
      picker->setDateTime(QDateTime(today, id == IDC_END ? QTime(23, 59, 59) : QTime(0, 0, 0)));
    }
  }
  // Every kind is searched until the user chooses otherwise.
  if (QCheckBox* all = Box(IDC_ALL)) {
    all->setChecked(true);
    // setChecked emits no clicked signal, so the kind boxes are checked here by calling the
    // handler directly, before the handler is connected.
    OnAllClicked();
    QObject::connect(all, &QCheckBox::clicked, this, [this] { OnAllClicked(); });
  }
  for (const KindBox& kind : kKindBoxes) {
    if (QCheckBox* box = Box(kind.id))
      QObject::connect(box, &QCheckBox::clicked, this, [this, box] { OnKindClicked(box); });
  }
  OnClicked(IDC_QUERY, [this] { OnBnClickedQuery(); });
  OnClicked(IDC_PRE_PAGE, [] {});  // every result is listed at once: no pages
  OnClicked(IDC_NEXT_PAGE, [] {});
  // Every child with a control id has its template rectangle recorded; Layout moves controls from
  // these rectangles, not from where they are now, so repeated layouts never drift.
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    const int id = widget ? ctrlid::Of(widget) : 0;
    if (id != 0) m_places[id] = widget->geometry();
  }
  m_bInited = true;
  Layout();
  return TRUE;
}

void CSearchAlarmDlg::InitTexts() {
  for (const Text& text : kTexts) {
    if (QWidget* control = GetDlgItem(text.id)) SetWindowTextW(control, LoadStringW(text.stringId));
  }
  for (const KindBox& kind : kKindBoxes) {
    if (QWidget* box = GetDlgItem(kind.id)) SetWindowTextW(box, LoadStringW(SearchTypeStringId(kind.code)));
  }
  SetDeviceText(LoadStringA(kSelectDevice), LoadStringA(kSelectDevice));
}

void CSearchAlarmDlg::SetActive(int bActive) {
  m_bActive = bActive;
  Layout();
}

void CSearchAlarmDlg::Layout() {
  if (!m_bInited) return;
  const bool panel = m_bActive != 0 && m_pPanelWidget != nullptr;
  if (m_pPanelWidget != nullptr) {
    m_pPanelWidget->setVisible(panel);
    m_pPanelWidget->setGeometry(5, 5, kPanelWidth, std::max(0, height() - 10));
  }
  // The form keeps its template places beside the panel, or moves to the left edge.
  const int shift = panel ? 0 : 10 - kFormLeft;
  for (const auto& [id, place] : m_places) {
    if (QWidget* control = GetDlgItem(id)) control->move(place.topLeft() + QPoint(shift, 0));
  }
  const int left = kFormLeft + shift;
  const int bottom = height() - 10;
  if (m_pResultList != nullptr) {
    // For a page 600 high the bottom is 590, and the list is 590 - 28 - 10 - 248 = 304 high; it
    // never gets smaller than 100 by 60.
    m_pResultList->setGeometry(left, kListTop, std::max(100, width() - left - 10),
                               std::max(60, bottom - kButtonHeight - 10 - kListTop));
    m_columnNeeds.Layout(m_pResultList, ResultTitles());
  }
  if (QWidget* next = GetDlgItem(IDC_NEXT_PAGE)) next->move(width() - 10 - next->width(), bottom - kButtonHeight);
  // The previous-page button sits 110 plus 10 pixels further left than the next-page button, on
  // the same row.
  if (QWidget* pre = GetDlgItem(IDC_PRE_PAGE))
    pre->move(width() - 10 - 110 - 10 - pre->width(), bottom - kButtonHeight);
}

void CSearchAlarmDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  if (m_bInited && m_place.Keep(this)) return;  // laid out by the move back
  Layout();
}

void CSearchAlarmDlg::moveEvent(QMoveEvent* event) {
  CDialog::moveEvent(event);
  if (m_bInited && m_place.Keep(this)) return;
  Layout();
}

void CSearchAlarmDlg::paintEvent(QPaintEvent* event) { m_background.Paint(this, event); }

void CSearchAlarmDlg::SetDeviceListPanel(CDeviceListDlg* panel, QWidget* panelWidget) {
  m_pDevListDlg = panel;
  m_pPanelWidget = panelWidget;
  Layout();
}

void CSearchAlarmDlg::SetDeviceText(const std::string& searched, const std::string& shown) {
  m_strDevice = searched;
  SetControlText(this, IDC_DEVICE_TEXT, shown);
}

void CSearchAlarmDlg::ClearResults() {
  // Raising m_nQuery makes a reply still on its way fail its number check, and setting
  // m_nQueryShown to the same number makes Querying() false at once.
  m_nQueryShown = ++m_nQuery;  // the results of a query under way are not this device's
  m_results.clear();
  if (m_pFeed) m_pFeed->Stop();
  m_columnNeeds.Clear();
  if (m_pResultList != nullptr) m_pResultList->DeleteAllItems();
}

void CSearchAlarmDlg::SetLocalDevice(DevInfo* pDevInfo) {
  if (pDevInfo == nullptr) return;
  // The page keeps its own copy of the device, which the worker later captures by value.
  m_DevInfo = *pDevInfo;
  m_bRelayDevice = false;
  SetDeviceText(FixedText(m_DevInfo.DevName), FixedText(m_DevInfo.DevName));
  ClearResults();
}

void CSearchAlarmDlg::SetRemoteDevice(RelayDevice* pRelayDevice) {
  if (pRelayDevice == nullptr) return;
  m_DevInfo = DevInfo();  // no local device
  m_bRelayDevice = true;
  m_relayDevice = *pRelayDevice;
  const Vemo2Node* server = RelayServerOf(*pRelayDevice);
  m_strRelayServer = server ? FixedText(server->DevName) : std::string();
  // The relay device is searched under its "MAC_name" log name but shown as "name (server)".
  SetDeviceText(RelayAlarmLogName(FixedText(pRelayDevice->MACAddr).c_str(), FixedText(pRelayDevice->DevName).c_str()),
                RelayAlarmRowName(FixedText(pRelayDevice->DevName), m_strRelayServer));
  ClearResults();
}

void CSearchAlarmDlg::OnAllClicked() {
  const bool all = Box(IDC_ALL) != nullptr && Box(IDC_ALL)->isChecked();
  for (const KindBox& kind : kKindBoxes) {
    if (QCheckBox* box = Box(kind.id)) box->setChecked(all);
  }
}

void CSearchAlarmDlg::OnKindClicked(QCheckBox* box) {
  // Unchecking any kind unchecks "All". Checking the last kind box does not check it again, and
  // with no box checked the query asks for no kinds, so the search finds nothing.
  if (!box->isChecked()) {
    if (QCheckBox* all = Box(IDC_ALL)) all->setChecked(false);
  }
}

bool CSearchAlarmDlg::ReadQuery(AlarmQuery& query) {
  query = AlarmQuery();
  query.device = m_strDevice;
  // A relay device within the times its name was its own, also under the
  // names it had before and those earlier versions logged it under.
  if (!LocalDeviceChosen() && m_bRelayDevice) SetRelayDeviceNames(query, m_relayDevice);
  query.all = Box(IDC_ALL) != nullptr && Box(IDC_ALL)->isChecked();
  if (!query.all) {
    for (const KindBox& kind : kKindBoxes) {
      if (QCheckBox* box = Box(kind.id); box != nullptr && box->isChecked()) query.kinds.push_back(kind.code);
    }
  }
  auto* start = qobject_cast<QDateTimeEdit*>(GetDlgItem(IDC_START));
  auto* end = qobject_cast<QDateTimeEdit*>(GetDlgItem(IDC_END));
  if (start == nullptr || end == nullptr) return false;
  // Both times are converted as the pickers' local times, giving seconds since 1970 to compare
  // with the logged DateTime values.
  query.start = start->dateTime().toSecsSinceEpoch();
  query.end = end->dateTime().toSecsSinceEpoch();
  if (query.start > query.end) {
    m_pMsgDlg->ShowMsg(LoadStringW(491).toStdWString(), 2);  // "Wrong time range,please reset!"
    return false;
  }
  return true;
}

void CSearchAlarmDlg::OnBnClickedQuery() {
  // The device text still being the "select device" prompt means nothing has been picked yet.
  if (m_strDevice.empty() || m_strDevice == LoadStringA(kSelectDevice)) {
    m_pMsgDlg->ShowMsg(LoadStringW(534).toStdWString(), 2);  // "Please select device to be queried!"
    return;
  }
  m_results.clear();
  AlarmQuery query;
  if (!ReadQuery(query)) return;
  if (!m_pSearchWorker) m_pSearchWorker = std::make_unique<CBackgroundWorker>();
  // This number ties the worker's reply and the feed's end to this query.
  const uint64_t asked = ++m_nQuery;
  if (m_pFeed) m_pFeed->Stop();  // the rows of an earlier query still coming
  const bool local = LocalDeviceChosen();
  // The texts of the rows, made with the results: a relay device as the
  // alarm panel shows it, "name (server)"; the kinds in the current language.
  std::vector<CString> kindTexts;
  // The kind texts are loaded once, here, for codes 0 to 20 (21 entries, empty where a code has no
  // string); the worker only indexes this copy.
  for (int code = 0; code <= kTextedCodes; ++code) {
    const UINT id = SearchTypeStringId(code);
    kindTexts.push_back(id != 0 ? LoadStringA(id) : CString());
  }
  struct Found {
    std::vector<AlarmResult> results;
    std::vector<std::vector<CString>> rows;
  };
  // Everything the worker needs is captured by value, so a device chosen while it runs cannot
  // change the search under way.
  m_pSearchWorker->Post<Found>(
      [query, local, dev = m_DevInfo, folder = GetModuleDir(), relay = m_bRelayDevice, relayDevice = m_relayDevice,
       server = m_strRelayServer, kindTexts]() mutable {
        // A local device also under the names it was logged under before a
        // rename, and its own from when it took it.
        if (local) SetLocalDeviceNames(query, dev);
        Found found;
        found.results = SearchAlarmLogs(folder, query);
        found.rows.reserve(found.results.size());
        for (const AlarmResult& result : found.results) {
          // A Type outside 0 to 20, such as "25", or one that is not a number (atoi gives 0), gets
          // the text stored for that index or an empty kind column; the row is still listed.
          const int code = std::atoi(result.Type);
          found.rows.push_back(
              {relay ? RelayAlarmShownName(FixedText(result.DevName), relayDevice, server) : FixedText(result.DevName),
               code >= 0 && code <= kTextedCodes ? kindTexts[static_cast<size_t>(code)] : CString(),
               FormatAlarmDateTime(std::strtoll(result.DateTime, nullptr, 10)), FixedText(result.AlarmInfo)});
        }
        return found;
      },
      [this, asked](Found& found) {
        // Results and rows are only taken on the page's side, in this reply, never written by the
        // worker.
        if (asked != m_nQuery) return;  // a later query, or another device, came meanwhile
        m_results = std::move(found.results);
        WriteLog(6, "CSearchAlarmDlg::OnBnClickedQuery(): %zu alarm records of %s", m_results.size(),
                 m_strDevice.c_str());
        FillResults(std::move(found.rows), asked);
      });
}

bool CSearchAlarmDlg::LocalDeviceChosen() const {
  return m_DevInfo.DevName[0] != '\0' && m_strDevice == FixedText(m_DevInfo.DevName);
}

void CSearchAlarmDlg::FillResults(std::vector<std::vector<CString>> rows, uint64_t asked) {
  // The list and the column widths are emptied before the feed starts, so rows of an earlier query
  // never mix with these.
  if (m_pResultList == nullptr || !m_pFeed) return;
  m_columnNeeds.Clear();
  m_pResultList->DeleteAllItems();
  m_pFeed->Start(
      std::move(rows),
      [this](int first, int last) {
        // The columns follow the widest texts so far.
        m_columnNeeds.Measure(m_pResultList, first, last);
        // Called once for each batch the feed put in, with its first and last row.
        m_columnNeeds.Layout(m_pResultList, ResultTitles());
      },
      [this, asked] {
        // Only now does Querying() turn false; the count said is that of m_results, which holds
        // all the results while the rows arrive in batches.
        m_nQueryShown = asked;
        m_columnNeeds.Layout(m_pResultList, ResultTitles());
        const CString notice = LoadStringA(532) + " " + std::to_string(m_results.size()) + " " + LoadStringA(533);
        m_pMsgDlg->ShowMsgA(notice, 2);
      });
}
