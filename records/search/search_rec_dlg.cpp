// The record search page: creation, the form, device choice, the query and
// the paged result list.
#include "records/search/search_rec_dlg.h"
#include "records/search/search_rec_dlg_download.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalBlocker>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/program/startup_settings.h"
#include "core/stores/rec_scheme.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "core/threads/background_worker.h"
#include "live/live_messages.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "maker/morvik/morvik.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/windows/control_id.h"
#include "records/playback/play_back_toll_bar.h"
#include "records/playback/rec_file_source.h"
#include "records/search/rec_day_map.h"
#include "records/search/rec_save_folder.h"
#include "records/search/rec_scheme_snapshot.h"
#include "records/search/search_form.h"
#include "records/search/search_rec_strings.h"
#include "ui/controls/image_button.h"
#include "ui/controls/transparent_static.h"
#include "ui/report_list/sort_list_ctrl.h"
#include "ui/skin/skin_group_box.h"

using namespace searchrec;

namespace {

// Both the date and the time show, with wide spacing between them, in the range pickers.
const char* const kPickerFormat = "yyyy-MM-dd    HH:mm:ss";
constexpr int kColumnPadding = 16;  // a list cell's margins and grid line

// Copies the picker's date and time field by field. The seconds are kept, so the span is exact to
// the second.
RecSearchTime TimeOf(const QDateTime& when) {
  RecSearchTime t;
  t.nYear = when.date().year();
  t.nMonth = when.date().month();
  t.nDay = when.date().day();
  t.nHour = when.time().hour();
  t.nMinute = when.time().minute();
  t.nSecond = when.time().second();
  return t;
}

}  // namespace

CSearchRecDlg::CSearchRecDlg(QWidget* parent) : CDialog(IDD, parent) {
  // -1 means that player shows no result row, and the play status timer skips it.
  for (auto& row : m_nPlayerRow) row = -1;
  InitDownloads();
}

CSearchRecDlg::~CSearchRecDlg() {
  m_pSearchWorker.reset();  // a search under way ends first; its answer is dropped
  ReleasePlayers();
  m_download.reset();  // before the page's side of it
}

// --- creation ---

BOOL CSearchRecDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The message dialog comes first, because ShowMsg does nothing until it exists.
  m_pMsgDlg = new CResMsgDlg(this);
  InitTexts();
  InitCombos();
  const QDate today = QDate::currentDate();
  for (int id : {IDC_FROM, IDC_TO, IDC_SYNC_TIME, IDC_QUERY_DAY}) {
    auto* picker = qobject_cast<QDateTimeEdit*>(GetDlgItem(id));
    if (!picker) continue;
    // The query day picker shows only a date, the sync picker only a time, and the range pickers
    // both.
    picker->setDisplayFormat(id == IDC_QUERY_DAY ? "yyyy-MM-dd" : id == IDC_SYNC_TIME ? "HH:mm:ss" : kPickerFormat);
    // The end picker starts at 23:59:59 and the others at midnight, so the default span is all of
    // today.
    picker->setDateTime(QDateTime(today, id == IDC_TO ? QTime(23, 59, 59) : QTime(0, 0, 0)));
  }
  for (int id : {IDC_MIN_SIZE, IDC_MAX_SIZE}) {
    // "-1" is read as no size bound.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setText("-1");
  }

  // Result list: four columns from its width, the last three wide enough for
  // their titles and the texts they show.
  m_pResultList = ReplaceDlgItem(IDC_RESULT_LIST, new CSortListCtrl(this));
  const QFontMetrics metrics(m_pResultList->font());
  // Gives the widest of the texts in the list's font plus the cell padding. A title of 90 pixels
  // and "999999999" of 70 give 106.
  auto least = [&metrics](std::initializer_list<QString> texts) {
    int width = 0;
    for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
    return width + kColumnPadding;
  };
  const std::array<int, 3> narrow = {
      least({LoadStringW(IDS_FILE_SIZE_BYTES), QStringLiteral("999999999")}),
      least({LoadStringW(IDS_DOWNLOAD_STATUS), LoadStringW(IDS_DOWNLOADING), LoadStringW(IDS_DOWNLOAD_COMPLETE),
             LoadStringW(IDS_DOWNLOAD_FAILED), LoadStringW(IDS_STOP_DOWNLOAD)}),
      least({LoadStringW(IDS_PLAY_STATUS), LoadStringW(IDS_WINDOW) + QStringLiteral("4:") + LoadStringW(IDS_PLAYING),
             LoadStringW(IDS_WINDOW) + QStringLiteral("4:") + LoadStringW(IDS_PLAYBACK_ENDED)})};
  const std::string columns =
      ResultColumns(m_pResultList->width(), LoadStringA(IDS_FILE_PATH), LoadStringA(IDS_FILE_SIZE_BYTES),
                    LoadStringA(IDS_DOWNLOAD_STATUS), LoadStringA(IDS_PLAY_STATUS), narrow);
  m_pResultList->SetColumnHeader(columns);
  m_pResultList->setTextElideMode(Qt::ElideMiddle);  // a path too long loses its middle, never its file name
  m_pResultList->SetGridLines(TRUE);
  m_pResultList->SetCheckboxes(1);

  InitPlayers();
  InitChildWindows();

  OnClicked(IDC_QUERY, [this] { OnBnClickedBtnSearch(); });
  OnClicked(IDC_PRE_PAGE, [this] { OnBnClickedBtnPrePage(); });
  OnClicked(IDC_NEXT_PAGE, [this] { OnBnClickedBtnNextPage(); });
  OnClicked(IDC_FILE_MODE, [this] { OnBnClickedBtnFileMode(); });
  OnClicked(IDC_TIME_MODE, [this] { OnBnClickedBtnTimeMode(); });
  OnClicked(IDC_SYNC_CHECK, [this] { OnBnClickedChkSyncPlay(); });
  OnClicked(IDC_SYNC_PLAY, [this] { OnBnClickedBtnSyncPlay(); });
  OnClicked(IDC_STOP_DOWNLOAD, [] {});
  OnClicked(IDC_DOWNLOAD, [this] { OnBnClickedDownload(); });
  if (auto* source = qobject_cast<QComboBox*>(GetDlgItem(IDC_SOURCE))) {
    QObject::connect(source, &QComboBox::activated, this, [this] { OnSelChangeSource(); });
  }
  QObject::connect(m_pResultList, &QAbstractItemView::doubleClicked, this, [this] { OnDblClkResultList(); });
  if (auto* media = qobject_cast<QComboBox*>(GetDlgItem(IDC_MEDIA_TYPE))) {
    QObject::connect(media, &QComboBox::activated, this, [this] { OnSelChangeMediaType(); });
  }

  // The places of the form's controls in the template: the layout moves them
  // with the playback area.
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    const int id = widget ? ctrlid::Of(widget) : 0;
    // Only controls below kFirstPlayerId are kept, which leaves out the player windows; the layout
    // moves the recorded ones.
    if (id != 0 && id < kFirstPlayerId) m_panelPlaces[id] = widget->geometry();
  }
  // Both rectangles start as the whole page before the first layout.
  m_rcNormal = RECT{0, 0, width(), height()};
  m_rcPlayArea = m_rcNormal;
  m_bInited = true;
  LayoutPage();
  // The page opens in file mode, with synchronised play unchecked and its controls off.
  OnBnClickedBtnFileMode();
  EnableControl(IDC_SYNC_TIME, false);
  EnableControl(IDC_SYNC_PLAY, false);
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(IDC_SYNC_CHECK))) check->setChecked(false);
  return TRUE;
}

void CSearchRecDlg::InitTexts() {
  for (const ControlText& t : kLabelTexts) {
    auto* label = ReplaceDlgItem(t.id, new CTransparentStatic(this));
    // An entry with no string id gets an empty label.
    label->SetTextW(t.text ? LoadStringW(t.text).toStdWString() : CStringW());
  }
  // The time line's legend in the colours of its bars, and its hints in grey,
  // light enough to be read on the page.
  const std::pair<int, QColor> legend[] = {{IDC_LEGEND_ALARM, QColor(255, 112, 112)},
                                           {IDC_LEGEND_PLAN, QColor(96, 220, 96)},
                                           {IDC_LEGEND_NONE, QColor(192, 192, 192)},
                                           {IDC_TIME_HINT, QColor(192, 192, 192)}};
  for (const auto& [id, colour] : legend) {
    if (QWidget* label = GetDlgItem(id)) {
      QPalette colours = label->palette();
      colours.setColor(QPalette::WindowText, colour);
      label->setPalette(colours);
    }
  }
  auto* box = ReplaceDlgItem(IDC_GROUP, new CTGroupBox(this));
  box->setTitle(LoadStringW(IDS_RECORD_QUERY));
  // Lowered so that the group box lies behind the controls drawn over it.
  box->lower();
  for (const ButtonText& b : kButtonTexts) {
    auto* button = ReplaceDlgItem(b.id, new CImageButton(this));
    button->SetImageResource(b.image, "PNG");
    button->SetCaptionW(LoadStringW(b.text).toStdWString());
  }
  EnableControl(IDC_DOWNLOAD, false);
  EnableControl(IDC_STOP_DOWNLOAD, false);
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(IDC_SYNC_CHECK))) check->setText(LoadStringW(IDS_SYNC_PLAY));
}

void CSearchRecDlg::InitCombos() {
  // A keep of -1 selects the first item.
  RefillCombo(IDC_SOURCE, {IDS_LOCAL_RECORD, IDS_FRONT_END_RECORD}, -1);
  RefillCombo(IDC_REC_TYPE, {IDS_ALL, IDS_SCHEDULE_RECORD, IDS_IO_ALARM, IDS_MOTION_DETECT}, -1);
  RefillCombo(IDC_MEDIA_TYPE, {IDS_VIDEO, IDS_AUDIO_VIDEO}, -1);
  RefillCombo(IDC_STREAM, {IDS_ALL, IDS_MAIN_STREAM, IDS_SUB_STREAM}, -1);
}

void CSearchRecDlg::RefillCombo(int id, const std::vector<UINT>& texts, int keep) {
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
  if (!combo) return;
  // No index-change signal goes out while the combo is cleared and refilled.
  const QSignalBlocker block(combo);
  combo->clear();
  for (UINT text : texts) combo->addItem(LoadStringW(text));
  // A keep outside the new list falls back to 0; for example, 2 in a two-item list gives 0.
  combo->setCurrentIndex(keep >= 0 && keep < combo->count() ? keep : 0);
}

void CSearchRecDlg::InitPlayers() {
  // The file source factory is set before any player exists.
  Morvik_SetFileSourceFactory(MakeRecFileSource);
  std::string snapFolder = LoggedInSavePath();  // the "Storage" folder, else the program folder's "Picture"
  if (snapFolder.empty()) snapFolder = paths::ProgramFolder() + "Picture";
  // snapKind is 1 for those language numbers and 0 otherwise; the same kind is both selected and
  // given the snapshot folder.
  const int snapKind = g_nLanguage == 1 || g_nLanguage == 2 || g_nLanguage == 3 || g_nLanguage == 5 ? 1 : 0;
  // The player and engine arrays are filled under m_csFeed, the lock the slot data is also written
  // under.
  std::lock_guard<std::mutex> lock(m_csFeed);
  for (int i = 0; i < kPlayers; ++i) {
    auto* player = new CPlayBackAtl(this, kFirstPlayerId + i);
    player->Advise(this);
    player->installEventFilter(this);  // the mouse over a player (eventFilter)
    player->show();
    player->SetFillScreen(g_nFullDisp);
    player->SelectSnapKind(snapKind);
    player->SetSnapPath(snapKind, snapFolder.c_str());
    m_pPlayer[i] = player;
    m_engines[i] = player->Engine();
  }
}

void CSearchRecDlg::InitChildWindows() {
  // The device list is made only when a factory was given, and it starts hidden.
  if (m_makeDeviceList) {
    m_pDeviceList = m_makeDeviceList(this);
    if (m_pDeviceList) m_pDeviceList->hide();
  }
  m_pTimeBar = new CPlayBackTollBar(GetSafeHwnd(), this);
  m_pTimeBar->Create(CPlayBackTollBar::IDD, this);
  m_pTimeBar->show();
  WriteLog(6, "CPlatformRecDlg::OnInitDialog(): End create playback toolbar...");
  // The toolbar is made only with a host, starts hidden, and shows only the playback buttons.
  if (m_pToolbarHost) {
    m_pToolbar = new CVideoToolbarDlg(this, vtb::kPagePlayback, m_pToolbarHost);
    m_pToolbar->Create(CVideoToolbarDlg::IDD, this);
    m_pToolbar->ShowLiveButtons(0, 1);
    m_pToolbar->ShowPlaybackButtons(1);
    m_pToolbar->hide();
  }
  // The flag is set once every child window has been made.
  m_bChildrenReady = TRUE;
}

// --- helpers ---

void CSearchRecDlg::ShowMsg(UINT stringId) {
  if (m_pMsgDlg) m_pMsgDlg->ShowMsg(LoadStringW(stringId).toStdWString(), 2, 0);
}

void CSearchRecDlg::SetStatusText(const std::string& text) {
  if (auto* status = dynamic_cast<CTransparentStatic*>(GetDlgItem(IDC_STATUS))) status->SetText(text);
}

void CSearchRecDlg::EnableControl(int id, bool on) {
  if (QWidget* control = GetDlgItem(id)) control->setEnabled(on);
}

std::string CSearchRecDlg::PageStatusText() const {
  // One text with both numbers, so that each language says it in its own order.
  return FormatStringA(IDS_PAGE_STATUS, "%d / %d", {m_nPageCount, m_nCurPage});
}

void CSearchRecDlg::ClearResults() {
  if (m_pResultList) m_pResultList->DeleteAllItems();
}

RecFileQuery CSearchRecDlg::ReadForm() const {
  RecFileQuery query;
  if (auto* from = qobject_cast<QDateTimeEdit*>(GetDlgItem(IDC_FROM))) query.start = TimeOf(from->dateTime());
  if (auto* to = qobject_cast<QDateTimeEdit*>(GetDlgItem(IDC_TO))) query.end = TimeOf(to->dateTime());
  auto index = [this](int id) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
    return combo ? combo->currentIndex() : 0;
  };
  query.nSource = index(IDC_SOURCE);
  query.nRecType = index(IDC_REC_TYPE);
  query.nMediaType = index(IDC_MEDIA_TYPE);
  query.nStream = index(IDC_STREAM);
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_MIN_SIZE))) query.strMinSize = edit->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_MAX_SIZE))) query.strMaxSize = edit->text().toStdString();
  return query;
}

// --- device choice ---

BOOL CSearchRecDlg::SetSearchDevInfo(DevInfo* pDevInfo) {
  // A download under way, a search under way or a null device refuses the choice, and the page
  // keeps its current device.
  if (IsDownloading()) {
    WriteLog(6, "SetSearchDevInfo: search record refused. m_bDownload=true.");
    return FALSE;
  }
  if (m_bSearching || !pDevInfo) return FALSE;
  // In time mode the device takes a free day row instead of the form.
  if (m_bTimeMode) {
    SetDayRow(*pDevInfo);
    return TRUE;
  }
  // The source the operator chose stays chosen for the next device (a relay
  // channel's form offers the local source alone).
  RefillCombo(IDC_SOURCE, {IDS_LOCAL_RECORD, IDS_FRONT_END_RECORD}, SourceIndex());
  OnSelChangeSource();
  // The previous device's rows, pages and status are cleared before the new device is stored.
  ClearFormForDevice();
  m_devInfo = *pDevInfo;
  if (auto* label = dynamic_cast<CTransparentStatic*>(GetDlgItem(IDC_DEVICE)))
    label->SetText(FixedText(m_devInfo.DevId));
  // The save folder is worked out once, from the schemes as they are when the device is chosen.
  m_strSaveFolder = RecSaveFolder(m_devInfo, g_lstRecSchemeInfo);
  ShowPlaybackHint();
  // A device chosen here is a local one, not a relay channel.
  m_bVssDevice = 0;
  return TRUE;
}

void CSearchRecDlg::ClearFormForDevice() {
  m_nPlayerRow.fill(-1);
  EnableControl(IDC_PRE_PAGE, false);
  EnableControl(IDC_NEXT_PAGE, false);
  SetStatusText("");
  ClearResults();
  EnableControl(IDC_STOP_DOWNLOAD, false);
}

void CSearchRecDlg::ShowPlaybackHint() {
  if (auto* hint = dynamic_cast<CTransparentStatic*>(GetDlgItem(IDC_HINT)); hint && hint->text().isEmpty()) {
    hint->SetTextW(LoadStringW(IDS_DBLCLICK_PLAYBACK).toStdWString());
  }
}

void CSearchRecDlg::SetDayRow(const DevInfo& dev) {
  const int slot = m_slots.FindFreeRow();
  // With every row taken nothing happens, and nothing is logged.
  if (slot < 0) return;
  const int channel = DayRowChannel(dev);
  char key[32];
  // The key's form depends on whether g_nLoginType is nonzero.
  SlotDeviceKey(dev, g_nLoginType != 0, key);
  if (m_slots.ShowsDevice(dev)) {
    WriteLog(6, "SetSearchDevInfo: search record refused. the device in m_oPBStatus list.");
    return;
  }
  QDate day = QDate::currentDate();
  if (auto* picker = qobject_cast<QDateTimeEdit*>(GetDlgItem(IDC_QUERY_DAY))) day = picker->date();
  PlaybackStatus filled;
  CopyFixedText(filled.day.szDevIp, dev.IPAddr);
  filled.day.wYear = static_cast<WORD>(day.year());
  filled.day.wMonth = static_cast<WORD>(day.month());
  filled.day.byDay = static_cast<BYTE>(day.day());
  // The new row starts with an empty day map, and the search's answer fills it.
  ResetDayMap(filled.day.szDayMap);
  filled.nChannel = channel;
  std::memcpy(filled.szDevKey, key, sizeof(key));
  filled.strDevId = FixedText(dev.DevId);
  filled.strDevName = FixedText(dev.DevName);
  // An NVR channel is queried by date and channel here; other devices are searched locally once
  // the row is stored.
  if (dev.DevType == kDevTypeNvr) SearchNVRRecByDate(dev, filled.day, channel);
  filled.nRow = slot;
  filled.nYear = day.year();
  filled.nMonth = day.month();
  filled.nDay = day.day();
  {
    // The slot is written under the lock, and its relay status is reset so the row holds only this
    // device.
    std::lock_guard<std::mutex> lock(m_csFeed);
    m_slots.vss[slot] = VssPlaybackStatus{};
    m_slots.pb[slot] = std::move(filled);
  }
  if (m_pTimeBar) {
    // The bar first shows the empty map; the local search's answer redraws the row.
    m_pTimeBar->ClearRow(slot);
    m_pTimeBar->SetRow(m_slots.pb[slot].day.szDayMap, dev.DevName, slot);
    m_pTimeBar->SetRowDate(slot, day.year(), day.month(), day.day());
  }
  ++m_slots.nNextRow;
  // The files of this very device, not of the first one at its address.
  if (dev.DevType != kDevTypeNvr) SearchLocalDay(slot, dev);
}

bool CSearchRecDlg::LocalSearchesUnderWay() const { return m_pSearchWorker && m_pSearchWorker->Busy(); }

void CSearchRecDlg::SearchLocalDay(int slot, const DevInfo& dev) {
  if (!m_pSearchWorker) m_pSearchWorker = std::make_unique<CBackgroundWorker>();
  // Each request on a slot gets a new number. If searches 5 and 6 run on slot 2, an answer from 5
  // finds 6 there and is dropped.
  const uint64_t search = ++m_nDaySearch[slot];
  // The worker reads a copy of the schemes that does not change while it runs.
  auto schemes = std::make_shared<const RecSchemeSnapshot>(g_lstRecSchemeInfo);
  RecDayInfo empty;
  {
    // Only the address and date are copied, under the lock; the map and the file list start empty.
    std::lock_guard<std::mutex> lock(m_csFeed);
    const RecDayInfo& day = m_slots.pb[slot].day;
    std::memcpy(empty.szDevIp, day.szDevIp, sizeof empty.szDevIp);
    empty.wYear = day.wYear;
    empty.wMonth = day.wMonth;
    empty.byDay = day.byDay;
  }
  ResetDayMap(empty.szDayMap);
  m_pSearchWorker->Post<RecDayInfo>(
      [schemes, dev, day = std::move(empty)]() mutable {
        CRecDayMapBuilder(schemes->List()).SearchLocalRecByDevice(&day, dev);
        return std::move(day);
      },
      [this, slot, search, dev](RecDayInfo& found) {
        PlaybackStatus& row = m_slots.pb[slot];
        // The row shows another device or day by now: the answer is not its.
        if (m_nDaySearch[slot] != search || row.nRow != slot || !row.Shows(dev) || row.day.wYear != found.wYear ||
            row.day.wMonth != found.wMonth || row.day.byDay != found.byDay) {
          return;
        }
        {
          // The map and file list are written under the lock the feed data is guarded by.
          std::lock_guard<std::mutex> lock(m_csFeed);
          std::memcpy(row.day.szDayMap, found.szDayMap, sizeof row.day.szDayMap);
          row.day.lstFile = std::move(found.lstFile);
        }
        if (m_pTimeBar) {
          m_pTimeBar->ClearRow(slot);
          m_pTimeBar->SetRow(row.day.szDayMap, dev.DevName, slot);
          m_pTimeBar->SetRowDate(slot, row.nYear, row.nMonth, row.nDay);
        }
      });
}

// --- query and pages ---

void CSearchRecDlg::OnBnClickedBtnSearch() {
  // A search needs either a local device name or a relay device address.
  if (m_devInfo.DevName[0] == '\0' && m_vssDevice.IPAddr[0] == '\0') {
    ShowMsg(IDS_SELECT_DEVICE);
    return;
  }
  const RecFileQuery form = ReadForm();
  // A start after the end is refused before anything on the page is cleared.
  if (IsLater(form.start, form.end)) {
    ShowMsg(IDS_WRONG_TIME_RANGE);
    return;
  }
  // Play status stops, and the pages restart at page 1 with index 0.
  KillTimer(kPlayStatusTimer);
  m_nPlayerRow.fill(-1);
  EnableControl(IDC_PRE_PAGE, false);
  EnableControl(IDC_NEXT_PAGE, false);
  m_nCurPage = 1;
  m_nPageIndex = 0;
  m_nPageCount = 0;
  SetStatusText("");
  ClearResults();
  EnableControl(IDC_STOP_DOWNLOAD, false);
  SetStatusText(LoadStringA(IDS_SEARCHING));
  m_bSearching = TRUE;
  if (m_bVssDevice) {
    // The peer's answer fills the list (OnSearchRecFileResult).
    if (!SearchVssRecByFile(m_nPageIndex)) {
      // When the relay request is not sent, the page leaves the searching state at once.
      m_bSearching = FALSE;
      SetStatusText("");
    }
    return;
  }
  if (form.nSource == 0) {
    WriteLog(6, "CSearchRecDlg::OnBnClickedBtnSearch():Begin search local record file.");
    // The local search returns with no wait timer; its answer arrives through
    // OnLocalRecFileSearched.
    SearchLocalRecFile(form);
    return;
  }
  WriteLog(6, "CSearchRecDlg::OnBnClickedBtnSearch():Begin search remote record file.");
  if (const int sent = SearchRemoteRecFile(m_nPageIndex); sent != 0) {
    m_bSearching = FALSE;
    // kSearchTooLong gives the size message, and any other nonzero result the network timeout
    // message.
    ShowMsg(sent == kSearchTooLong ? IDS_SIZE_TOO_LONG : IDS_NETWORK_TIMEOUT);
    SetStatusText("");
    return;
  }
  EnableControl(IDC_PRE_PAGE, true);
  EnableControl(IDC_NEXT_PAGE, true);
  // Both page buttons are enabled and a wait timer is started; the timer is handled by
  // OnSearchWaitTimer.
  SetTimer(kSearchWaitTimer, kSearchWaitMs);
}

void CSearchRecDlg::SearchLocalRecFile(const RecFileQuery& form) {
  struct Found {
    int result = 0;
    int msgId = 0;
    std::vector<RecFileItem> items;
  };
  if (!m_pSearchWorker) m_pSearchWorker = std::make_unique<CBackgroundWorker>();
  // Only the latest Query's answer is shown; an earlier one that arrives later is dropped.
  const uint64_t search = ++m_nLocalSearch;
  auto schemes = std::make_shared<const RecSchemeSnapshot>(g_lstRecSchemeInfo);
  m_pSearchWorker->Post<Found>(
      [schemes, dev = m_devInfo, form] {
        Found found;
        found.result = CRecFileSearch(schemes->List()).SearchLocalRecFile(dev, form, found.items, &found.msgId);
        // Every file found is logged from the worker, before the page sees the list.
        for (const RecFileItem& item : found.items) WriteLog(6, "FindRecFile: %s", item.strFilePath.c_str());
        return found;
      },
      [this, search](Found& found) {
        if (search == m_nLocalSearch) OnLocalRecFileSearched(found.result, found.msgId, found.items);
      });
}

void CSearchRecDlg::OnLocalRecFileSearched(int result, int msgId, std::vector<RecFileItem>& items) {
  m_bSearching = FALSE;
  // A refusal shows its message id when one is set, such as kMsgWrongTimeRange.
  if (result != 0) {
    if (msgId) ShowMsg(static_cast<UINT>(msgId));
    SetStatusText("");
    return;
  }
  m_lstResult = std::move(items);
  if (!m_lstResult.empty()) EnableControl(IDC_STOP_DOWNLOAD, true);
  m_nTotalCount = static_cast<int>(m_lstResult.size());
  // ShowResultPage itself shows the empty-result message when nothing was found.
  ShowResultPage();
  m_nPageCount = PageCount(static_cast<int>(m_lstResult.size()));
  if (m_nPageCount == 0) {
    SetStatusText("");
    return;
  }
  SetStatusText(PageStatusText());
  // Next is enabled only when the files need more than one page. With kRowsPerPage plus one files
  // it is on.
  const bool more = m_lstResult.size() > static_cast<size_t>(kRowsPerPage);
  EnableControl(IDC_NEXT_PAGE, more);
  if (!more) EnableControl(IDC_PRE_PAGE, false);
}

int CSearchRecDlg::ShowResultPage() {
  ClearResults();
  m_bSearching = FALSE;
  if (m_lstResult.empty()) {
    ShowMsg(IDS_RESULT_EMPTY);
    SetStatusText("");
    return -1;
  }
  // A new result always starts from its first record.
  m_nFirstRecord = 0;
  FillPage(0);
  m_nPageCount = PageCount(m_nTotalCount);
  if (m_nPageCount == 0) {
    SetStatusText("");
    return -1;
  }
  // Next is enabled only when a later page exists, and Previous is off with fewer than two pages.
  EnableControl(IDC_NEXT_PAGE, m_nPageCount > 1 && m_nCurPage < m_nPageCount);
  if (m_nPageCount < 2) EnableControl(IDC_PRE_PAGE, false);
  SetStatusText(PageStatusText());
  return 0;
}

void CSearchRecDlg::FillPage(int firstRecord) {
  if (!m_pResultList) return;
  m_pResultList->setUpdatesEnabled(false);
  m_pResultList->DeleteAllItems();
  // Native paths are shown only for local files of a local device.
  const bool localFiles = SourceIndex() == 0 && !m_bVssDevice;
  int position = 0;
  for (const RecFileItem& item : m_lstResult) {
    ++position;
    // position counts from 1, so a firstRecord of 20 starts at the 21st file and stops after
    // kRowsPerPage rows.
    if (position <= firstRecord) continue;
    if (m_pResultList->GetItemCount() >= kRowsPerPage) break;
    const int row = m_pResultList->InsertItem(m_pResultList->GetItemCount(), item.strFilePath);
    // A local recording shows the file's path on this machine; the row keeps
    // the program's own form, which playing and downloading it use. The paths
    // of an NVR or a peer are theirs and shown as they come.
    if (localFiles) m_pResultList->SetItemShownText(row, QString::fromStdString(paths::NativePath(item.strFilePath)));
    m_pResultList->SetItemText(row, 1, item.strFileSize);
  }
  m_pResultList->setUpdatesEnabled(true);
}

int CSearchRecDlg::SourceIndex() const {
  auto* source = qobject_cast<QComboBox*>(GetDlgItem(IDC_SOURCE));
  return source ? source->currentIndex() : 0;
}

void CSearchRecDlg::OnBnClickedBtnPrePage() {
  m_nPlayerRow.fill(-1);
  // A remote source asks again for the page index before; at index 0 nothing changes and the
  // buttons stay as they are.
  if (SourceIndex() == 1) {
    if (m_nPageIndex - 1 < 0) {
      m_nPageIndex = 0;
      return;
    }
    --m_nPageIndex;
    --m_nCurPage;
    SearchRemoteRecFile(m_nPageIndex);
  } else {
    KillTimer(kPlayStatusTimer);
    // Locally the first record cannot go below 0 and the page number cannot go below 1.
    m_nFirstRecord = std::max(0, m_nFirstRecord - kRowsPerPage);
    FillPage(m_nFirstRecord);
    m_nCurPage = std::max(1, m_nCurPage - 1);
    SetStatusText(PageStatusText());
  }
  EnableControl(IDC_NEXT_PAGE, m_nCurPage < m_nPageCount);
  EnableControl(IDC_PRE_PAGE, m_nCurPage > 1);
}

void CSearchRecDlg::OnBnClickedBtnNextPage() {
  m_nPlayerRow.fill(-1);
  if (SourceIndex() == 1) {
    // The remote page index and page number advance before the request; the buttons below follow
    // the page count.
    ++m_nPageIndex;
    ++m_nCurPage;
    SearchRemoteRecFile(m_nPageIndex);
  } else {
    KillTimer(kPlayStatusTimer);
    // Locally the list moves forward by one page of rows.
    m_nFirstRecord += kRowsPerPage;
    FillPage(m_nFirstRecord);
    ++m_nCurPage;
    SetStatusText(PageStatusText());
  }
  EnableControl(IDC_NEXT_PAGE, m_nCurPage < m_nPageCount);
  EnableControl(IDC_PRE_PAGE, m_nCurPage > 1);
}

// --- form reactions ---

void CSearchRecDlg::OnSelChangeSource() {
  auto* source = qobject_cast<QComboBox*>(GetDlgItem(IDC_SOURCE));
  auto* media = qobject_cast<QComboBox*>(GetDlgItem(IDC_MEDIA_TYPE));
  const int keep = media ? media->currentIndex() : 0;
  // The local source offers video and audio-video only, so a picture choice (index 2) falls back
  // to 0. The remote source adds pictures and turns the time mode off.
  if (!source || source->currentIndex() == 0) {
    EnableControl(IDC_DOWNLOAD, false);
    RefillCombo(IDC_MEDIA_TYPE, {IDS_VIDEO, IDS_AUDIO_VIDEO}, keep < 2 ? keep : 0);
    EnableControl(IDC_TIME_MODE, true);
  } else {
    RefillCombo(IDC_MEDIA_TYPE, {IDS_VIDEO, IDS_AUDIO_VIDEO, IDS_PICTURE}, keep);
    EnableControl(IDC_TIME_MODE, false);
  }
  // Stream choice follows the media choice that was just set.
  OnSelChangeMediaType();
}

void CSearchRecDlg::OnSelChangeMediaType() {
  auto* media = qobject_cast<QComboBox*>(GetDlgItem(IDC_MEDIA_TYPE));
  // The stream is disabled only for pictures, and stays enabled when the combo is missing.
  EnableControl(IDC_STREAM, !media || media->currentIndex() != 2);
}

void CSearchRecDlg::OnBnClickedChkSyncPlay() {
  auto* check = qobject_cast<QCheckBox*>(GetDlgItem(IDC_SYNC_CHECK));
  const bool on = check && check->isChecked();
  EnableControl(IDC_SYNC_TIME, on);
  EnableControl(IDC_SYNC_PLAY, on);
}

// --- messages and timers ---

LRESULT CSearchRecDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_REMOTE_RECFILE_RESPONSE:
      // A null text pointer is passed on as an empty text.
      return OnSearchRemoteRecFileResponse(lParam ? reinterpret_cast<const char*>(lParam) : "");
    case WM_NVR_RECDAY_RESPONSE:
      return OnQueryNVRRecFileResponse(static_cast<LONG>(wParam), lParam ? reinterpret_cast<const char*>(lParam) : "");
    case WM_FILE_TRANSFER_EVENT: return OnFileTransferEvent(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
    case WM_PLAYER_OPTION_RESET: ResetPlayerOption(static_cast<int>(wParam)); return 0;
    case WM_PLAYBACK_DBLCLICK: OnPlaybackDblClick(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_TIMEBAR_NOTIFY: return 0;
    default: return CDialog::OnMessage(msg, wParam, lParam);
  }
}

void CSearchRecDlg::OnTimer(UINT_PTR id) {
  if (id == kDownloadTimer) {
    OnDownloadTimer();
    return;
  }
  if (id == kSearchWaitTimer) {
    OnSearchWaitTimer();
    return;
  }
  // Only the play status timer is handled below; other ids go to the base dialog.
  if (id != kPlayStatusTimer) {
    CDialog::OnTimer(id);
    return;
  }
  for (int p = 0; p < kPlayers; ++p) {
    // Players with no result row are skipped.
    if (!m_pPlayer[p] || m_nPlayerRow[p] < 0 || !m_pResultList) continue;
    std::string text;
    if (m_pPlayer[p]->IsPlaying()) {
      // For the first player this reads the window text, "1:", then the playing text. A player
      // that is not playing gets an empty cell in column 3.
      text = LoadStringA(IDS_WINDOW) + std::to_string(p + 1) + ":" + LoadStringA(IDS_PLAYING);
    }
    m_pResultList->SetItemText(m_nPlayerRow[p], 3, text);
  }
}
