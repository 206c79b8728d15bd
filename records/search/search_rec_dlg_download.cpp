// The record search page downloads the checked rows of its result list: the
// page's side of the download batch (records/search/downloads).
#include "records/search/search_rec_dlg_download.h"

#include <QMetaObject>
#include <QPointer>
#include <cstring>

#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/text/fixed_text.h"
#include "pelk/pelk.h"
#include "platform/language/string_table.h"
#include "platform/threads/thread_handoff.h"
#include "records/search/rec_save_folder.h"
#include "records/search/search_rec_strings.h"
#include "ui/controls/image_button.h"
#include "ui/report_list/sort_list_ctrl.h"

using namespace searchrec;

namespace {

// LockForm hands these modes to the result list's SetCheckboxes: kCheckShown while the form is
// unlocked, and kCheckFixed while it is locked for a batch.
constexpr int kCheckShown = 1;  // check boxes the user ticks
constexpr int kCheckFixed = 3;  // shown, clicks change nothing

}  // namespace

// --- the page's side ---

int CSearchRecDlg::DownloadPage::RowCount() const {
  // Every row query falls back when the page has no result list: zero rows, no row checked, an
  // empty file name and size -1, and status writes are skipped.
  return page_->m_pResultList ? page_->m_pResultList->GetItemCount() : 0;
}

bool CSearchRecDlg::DownloadPage::IsRowChecked(int row) const {
  return page_->m_pResultList && page_->m_pResultList->GetCheck(row);
}

std::string CSearchRecDlg::DownloadPage::RowFile(int row) const {
  return page_->m_pResultList ? std::string(page_->m_pResultList->GetItemText(row, 0)) : std::string();
}

int64_t CSearchRecDlg::DownloadPage::RowSize(int row) const {
  const std::string text =
      page_->m_pResultList ? std::string(page_->m_pResultList->GetItemText(row, 1)) : std::string();
  // Column 1 must hold plain decimal digits, so an empty text, a sign, a space or a separator
  // gives -1. At most 18 digits are taken, which always fits in int64_t, whose limit has 19
  // digits.
  if (text.empty() || text.size() > 18) return -1;
  int64_t size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    // For "4096" the steps are 0*10+4=4, 40+0=40, 400+9=409 and 4090+6=4096.
    size = size * 10 + (c - '0');
  }
  return size;
}

void CSearchRecDlg::DownloadPage::SetRowStatus(int row, const std::string& text) {
  // Rows outside 0..RowCount()-1 are ignored rather than passed to the list, and column 2 holds
  // the status text.
  if (page_->m_pResultList && row >= 0 && row < RowCount()) page_->m_pResultList->SetItemText(row, 2, text);
}

void CSearchRecDlg::DownloadPage::LockForm(bool locked) {
  // While locked, the query and paging buttons are disabled and the download button shows the stop
  // text. OnBnClickedDownload then turns a click during a batch into a stop.
  for (int id : {IDC_QUERY, IDC_PRE_PAGE, IDC_NEXT_PAGE}) page_->EnableControl(id, !locked);
  if (page_->m_pResultList) page_->m_pResultList->SetCheckboxes(locked ? kCheckFixed : kCheckShown);
  if (auto* button = dynamic_cast<CImageButton*>(page_->GetDlgItem(IDC_DOWNLOAD))) {
    button->SetCaptionW(LoadStringW(locked ? IDS_STOP_DOWNLOAD : IDS_START_DOWNLOAD).toStdWString());
  }
}

void CSearchRecDlg::DownloadPage::RunProgressTimer(bool on) {
  if (on) {
    // Ticks come every 1000 ms under kDownloadTimer, and OnDownloadTimer passes each tick to the
    // batch's OnProgressTimer.
    page_->SetTimer(kDownloadTimer, 1000);
  } else {
    page_->KillTimer(kDownloadTimer);
  }
}

bool CSearchRecDlg::DownloadPage::PlaysRelayFile(const std::string& name) const {
  for (int p = 0; p < kPlayers; ++p) {
    std::shared_ptr<MorvikEngine> engine;
    {
      // The name is compared and the engine is taken under m_csFeed, and IsPlaying is asked only
      // after the lock is released. A continue leaves the block, so it releases the lock as well.
      std::lock_guard<std::mutex> lock(page_->m_csFeed);
      if (page_->m_szReplayFile[p] != name) continue;
      engine = page_->EngineOf(p);
    }
    if (engine && engine->IsPlaying()) return true;
  }
  return false;
}

void CSearchRecDlg::DownloadPage::SayPlayedNotDownloaded(const std::string& name) {
  if (!page_->m_pMsgDlg) return;
  const CString format = LoadStringA(IDS_PLAYED_NOT_DOWNLOADED);
  char text[1024];
  // The file name fills the string-table format, and snprintf cuts the message at 1023 characters.
  std::snprintf(text, sizeof text, format.c_str(), name.c_str());
  page_->m_pMsgDlg->ShowMsgA(text, 2);
}

bool CSearchRecDlg::DownloadPage::MakeSaveFolder(const std::string& folder) { return CreateSaveFolder(folder); }

// --- the relay library's calls ---

namespace {

struct RelayPrefix {
  LONG login = -1;
  std::string key;
  LONG stream = 0;
  LONG channel = 0;
};

// `channel`: the word that names the device among those at its address.
RelayPrefix PrefixOf(const RelayDevice& dev, LONG channel, const CSearchRecDlg::RelayLoginFinder& findLogin) {
  RelayPrefix prefix;
  prefix.login = findLogin ? findLogin(dev.IPAddr, dev.MACAddr) : -1;
  prefix.key = FormatDeviceKey(FixedText(dev.MACAddr).c_str(), FixedText(dev.IPAddr).c_str());
  prefix.stream = dev.nStream;
  prefix.channel = channel;
  return prefix;
}

}  // namespace

LONG CSearchRecDlg::RelayDownloads::Start(const std::string& peerPath) {
  // Start and Stop build the prefix afresh on every call from the page's current relay device and
  // channel. Each call therefore addresses whatever device the page holds at that moment.
  const RelayPrefix prefix = PrefixOf(page_->m_vssDevice, page_->VssChannel(), page_->m_findRelayLogin);
  return Pelk_InviteDloadStart(prefix.login, prefix.key.c_str(), prefix.stream, prefix.channel, 1, peerPath.c_str());
}

void CSearchRecDlg::RelayDownloads::Stop(const std::string& peerPath) {
  const RelayPrefix prefix = PrefixOf(page_->m_vssDevice, page_->VssChannel(), page_->m_findRelayLogin);
  Pelk_InviteDloadStop(prefix.login, prefix.key.c_str(), prefix.stream, prefix.channel, peerPath.c_str());
}

// --- the page's entry points ---

void CSearchRecDlg::InitDownloads() {
  // The batch is given the page adapter's raw pointer, so the adapter is made first.
  // OnBnClickedDownload, OnDownloadTimer and OnFileTransferEvent use m_download without a check,
  // so this must have run before they do.
  m_downloadPage = std::make_unique<DownloadPage>(this);
  m_relayDownloads = std::make_unique<RelayDownloads>(this);
  CDownloadBatch::Texts texts;
  texts.downloading = LoadStringA(IDS_DOWNLOADING);
  texts.complete = LoadStringA(IDS_DOWNLOAD_COMPLETE);
  texts.failed = LoadStringA(IDS_DOWNLOAD_FAILED);
  texts.stopped = LoadStringA(IDS_STOP_DOWNLOAD);
  texts.incomplete = LoadStringA(IDS_DOWNLOAD_INCOMPLETE);
  texts.played = LoadStringA(IDS_PLAYED_ROW);
  m_download = std::make_unique<CDownloadBatch>(m_downloadPage.get(), std::move(texts));
}

BOOL CSearchRecDlg::IsDownloading() const { return m_download && m_download->IsDownloading(); }

void CSearchRecDlg::OnBnClickedDownload() {
  if (m_download->IsDownloading()) {
    m_download->OnButton(CDownloadBatch::Source{});  // the running batch stops with its own source
    return;
  }
  CDownloadBatch::Source source;
  source.saveFolder = m_strSaveFolder;
  if (m_bVssDevice) {
    // A relay device downloads through m_pRelayDownloadsOverride when one is set, and otherwise
    // through the page's own RelayDownloads.
    source.relay = m_pRelayDownloadsOverride ? m_pRelayDownloadsOverride : m_relayDownloads.get();
  } else {
    // The control and id of the page's copy of the device; kept while the batch runs.
    m_nvrDownloads = std::make_unique<GimbroDownloads>(m_devInfo.pGimbroCtrl, m_devInfo.GimbroId);
    source.nvr = m_nvrDownloads.get();
  }
  m_download->OnButton(source);
}

void CSearchRecDlg::OnDownloadTimer() { m_download->OnProgressTimer(); }

LRESULT CSearchRecDlg::OnFileTransferEvent(LONG gimbroId, LONG transfer) {
  WriteLog(6, "CSearchRecDlg: receive download failed event. GimbroId=%ld", static_cast<long>(gimbroId));
  // The log line is written for every event. Only failures for the page's own device, while a
  // batch runs, reach the batch.
  if (gimbroId != m_devInfo.GimbroId || !m_download->IsDownloading()) return 0;
  m_download->OnTransferFailed(transfer);
  return 0;
}

void CSearchRecDlg::OnDownloadData(const BYTE* data, long length, uint64_t received, uint64_t total, const char* name) {
  // A piece is dropped when it has no name, a negative length, or a nonzero length without data.
  // An empty piece is still queued.
  if (!name || length < 0 || (length > 0 && !data)) return;
  // The file and the list belong to the page's thread: the piece is copied and
  // taken there, in the order the pieces came. A page closed meanwhile drops it.
  std::string piece(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  std::string file(name);
  QPointer<CSearchRecDlg> self(this);
  QueueCall(this, [self, piece = std::move(piece), file = std::move(file), received, total] {
    // self is null once the page is destroyed, and m_download may also be null, so the queued call
    // checks both before touching the batch.
    if (self && self->m_download) {
      self->m_download->TakeRelayData(file, reinterpret_cast<const BYTE*>(piece.data()), piece.size(), received, total);
    }
  });
}

void CSearchRecDlg::OnDownloadFinish(const char* name) {
  if (!name) return;
  // Behind every piece handed over before it.
  QPointer<CSearchRecDlg> self(this);
  QueueCall(this, [self, file = std::string(name)] {
    if (self && self->m_download) self->m_download->TakeRelayFinish(file);
  });
}
