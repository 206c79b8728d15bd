/*
 * Runs the record search page's download batch one checked row at a time, and adapts the
 * device-messaging control to INvrDownloads. OnButton starts or stops a batch and fixes its
 * Source. An NVR download then advances through OnProgressTimer polls and OnTransferFailed events,
 * each ending in NextNvrRow. A relay download advances through TakeRelayData and TakeRelayFinish,
 * which starts the next row itself. row_, downloading_ and source_ serve both paths; localPath_
 * and keptAs_ belong to the NVR row under way, and relayFile_, relayPath_ and the relay counters
 * belong to the relay file.
 */
#include "records/search/downloads/download_batch.h"

#include <chrono>

#include "core/logs/client_log.h"
#include "gimbro/gimbro.h"
#include "platform/files/file_api.h"
#include "records/search/downloads/download_files.h"

namespace {

// The default clock: only differences of its readings are used, to space relay progress texts.
uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string Cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

}  // namespace

// Without a control every call answers as a failure or as no progress: Start gives an
// unknown-device error, Progress gives -1 (counted as a poll without progress), and Transfer gives
// 0.
LONG GimbroDownloads::Start(const std::string& remotePath, const std::string& localPath) {
  return ctrl_ ? ctrl_->DownloadFile(id_, 0, remotePath.c_str(), localPath.c_str()) : GIMBRO_ERR_UNKNOWN_DEVICE;
}

LONG GimbroDownloads::Progress() { return ctrl_ ? ctrl_->GetDownloadProgress(id_) : -1; }

void GimbroDownloads::Stop() {
  if (ctrl_) ctrl_->StopDownload(id_);
}

LONG GimbroDownloads::Transfer() { return ctrl_ ? ctrl_->GetDownloadTransfer(id_) : 0; }

std::string CDownloadBatch::CompleteText(const std::string& complete, const std::string& keptAs) {
  return keptAs.empty() ? complete : complete + " (" + keptAs + ")";
}

// Fills the first "%1" and then the first "%2" of the template. For example, "got %1 of %2" with
// 500 and 1000 gives "Download failed (got 500 of 1000)"; an empty template leaves the failed text
// alone.
std::string CDownloadBatch::IncompleteText(const Texts& texts, int64_t got, int64_t listed) {
  std::string reason = texts.incomplete;
  for (const auto& [mark, value] : {std::pair{"%1", got}, std::pair{"%2", listed}}) {
    const size_t at = reason.find(mark);
    if (at != std::string::npos) reason.replace(at, 2, std::to_string(value));
  }
  return reason.empty() ? texts.failed : texts.failed + " (" + reason + ")";
}

CDownloadBatch::CDownloadBatch(IDownloadPage* page, Texts texts, std::function<uint64_t()> nowMs)
    : page_(page), texts_(std::move(texts)), nowMs_(nowMs ? std::move(nowMs) : SteadyMs) {}

CDownloadBatch::~CDownloadBatch() { CloseRelayFile(); }

void CDownloadBatch::Lock() {
  downloading_ = true;
  page_->LockForm(true);
}

void CDownloadBatch::Unlock() {
  downloading_ = false;
  page_->LockForm(false);
}

int CDownloadBatch::NextRow() const {
  for (int row = row_ + 1; row < page_->RowCount(); ++row) {
    if (page_->IsRowChecked(row)) return row;
  }
  return -1;
}

int CDownloadBatch::NextRelayRow(int from, std::string* played) {
  for (int row = from; row < page_->RowCount(); ++row) {
    if (!page_->IsRowChecked(row)) continue;
    // The name is cut exactly as StartRelay cuts it, so the player check and the request compare
    // the same name.
    const std::string name = Cut(page_->RowFile(row), kRelayNameMax);
    if (!page_->PlaysRelayFile(name)) return row;
    WriteLog(6, "CSearchRecDlg: %s is being played: not downloaded.", name.c_str());
    page_->SetRowStatus(row, texts_.played);
    if (played != nullptr && played->empty()) *played = name;
  }
  return -1;
}

bool CDownloadBatch::StartRelay(int row) {
  file_ = Cut(page_->RowFile(row), kRelayNameMax);
  // Closing here makes the first piece of the new file open a fresh ".tmp" instead of writing on
  // in the last one; the counters restart for the size check of TakeRelayFinish.
  CloseRelayFile();
  relayLost_ = false;
  relayWritten_ = relayTotal_ = 0;
  if (source_.relay->Start(file_) != 0) {
    // row_ moves only when the peer accepts, so the progress texts and the finish keep addressing
    // the row under way.
    row_ = row;
    return true;
  }
  WriteLog(6, "Download failed. RemoteFilePath = %s", file_.c_str());
  page_->SetRowStatus(row, texts_.failed);
  return false;
}

void CDownloadBatch::CloseRelayFile() {
  if (relayFile_) std::fclose(relayFile_);
  relayFile_ = nullptr;
  relayPath_.clear();
}

void CDownloadBatch::OnButton(const Source& source) {
  if (downloading_) {
    // Stop: the row in transfer says so; a relay ".tmp" stays as written.
    if (source_.relay) {
      // Unlocking first clears downloading_, so pieces or a completion that still arrive for this
      // file are ignored.
      Unlock();
      page_->SetRowStatus(row_, texts_.stopped);
      source_.relay->Stop(file_);
      CloseRelayFile();
    } else {
      downloading_ = false;
      page_->RunProgressTimer(false);
      if (source_.nvr) source_.nvr->Stop();
      DropNvrFile();
      Unlock();
      page_->SetRowStatus(row_, texts_.stopped);
    }
    return;
  }
  source_ = source;
  fails_ = 0;
  if (source_.relay) {
    // The first checked row that no player plays is asked for, once: a
    // refusal leaves the form as it was.
    std::string played;
    const int row = NextRelayRow(0, &played);
    if (row < 0) {
      // Nothing started: the operator is told why besides the rows.
      if (!played.empty()) page_->SayPlayedNotDownloaded(played);
      return;
    }
    // The form is locked and the save folder made only when the peer accepts; a refused row has
    // already said it failed.
    if (StartRelay(row)) {
      Lock();
      page_->MakeSaveFolder(source_.saveFolder);
    }
    return;
  }
  // Only the first checked row is tried: the loop breaks on either outcome, so a failed start
  // leaves the form unlocked.
  for (int row = 0; row < page_->RowCount(); ++row) {
    if (!page_->IsRowChecked(row)) continue;
    LONG result = 0;
    const bool started = StartNvr(row, &result);
    if (started) {
      Lock();
      page_->RunProgressTimer(true);
      // Started only: the success is written when the file is complete.
      WriteLog(6, "Download started. RemoteFilePath = %s", Cut(page_->RowFile(row), kRemotePathMax).c_str());
    } else {
      WriteLog(6, "Download failed. GimbroId=%ld, ret=%d, RemoteFilePath = %s",
               static_cast<long>(source_.nvr ? source_.nvr->DeviceId() : 0), static_cast<int>(result),
               Cut(page_->RowFile(row), kRemotePathMax).c_str());
    }
    break;
  }
}

bool CDownloadBatch::StartNvr(int row, LONG* result) {
  page_->MakeSaveFolder(source_.saveFolder);  // made when a file comes, never by choosing the device
  const std::string remote = Cut(page_->RowFile(row), kRemotePathMax);
  const std::string own = downloads::NvrLocalPath(source_.saveFolder, remote);
  const std::string local = downloads::NvrSavePath(source_.saveFolder, remote);
  if (local != own) {
    WriteLog(6, local.empty() ? "CSearchRecDlg: every name for %s is taken in %s." : "CSearchRecDlg: %s is kept as %s.",
             remote.c_str(), local.empty() ? source_.saveFolder.c_str() : local.c_str());
  }
  *result = source_.nvr ? source_.nvr->Start(remote, local) : GIMBRO_ERR_UNKNOWN_DEVICE;
  // localPath_ is set only for a started download, so DropNvrFile never removes a file this row
  // did not write; transfer_ is -1 when nothing started.
  row_ = row;
  localPath_ = *result == 0 ? local : std::string();
  keptAs_ = local != own ? downloads::BaseName(local) : std::string();
  transfer_ = *result == 0 && source_.nvr ? source_.nvr->Transfer() : -1;
  return *result == 0;
}

// Runs after every NVR row ends. With no checked row left, the poll stops and the form unlocks;
// otherwise the next row starts at once, and its log line depends on how the previous row ended.
void CDownloadBatch::NextNvrRow(After after) {
  const int next = NextRow();
  if (next < 0) {
    page_->RunProgressTimer(false);
    Unlock();
    return;
  }
  LONG result = 0;
  const bool started = StartNvr(next, &result);
  const std::string remote = Cut(page_->RowFile(next), kRemotePathMax);
  if (after == After::kTimeout) {
    WriteLog(6, "Download file, ret=%d. RemoteFilePath = %s", static_cast<int>(result), remote.c_str());
  } else if (started) {
    WriteLog(6, "Download started. RemoteFilePath = %s", remote.c_str());
  } else {
    WriteLog(6, "Download failed. RemoteFilePath = %s", remote.c_str());
  }
  // A start that failed is not retried: the polls find no progress and the
  // time-out moves on.
}

void CDownloadBatch::OnProgressTimer() {
  if (!downloading_ || source_.relay || !source_.nvr) return;
  const LONG progress = source_.nvr->Progress();
  // fails_ counts polls in a row below 1: polls 1 to 10 return, and the 11th makes 11 >
  // kMaxProgressFails and fails the row.
  if (progress < 1) {
    if (++fails_ <= kMaxProgressFails) return;
    fails_ = 0;
    WriteLog(6, "CSearchRecDlg: get download progress error more than 10 sec.");
    WriteLog(6, "Download failed. RemoteFilePath = %s", Cut(page_->RowFile(row_), kRemotePathMax).c_str());
    source_.nvr->Stop();
    DropNvrFile();
    page_->SetRowStatus(row_, texts_.failed);
    NextNvrRow(After::kTimeout);
    return;
  }
  fails_ = 0;
  if (progress < 100) {
    page_->SetRowStatus(row_, downloads::ProgressText(texts_.downloading, static_cast<int>(progress)));
    return;
  }
  source_.nvr->Stop();
  // The control keeps a file only with every byte the NVR announced; the row
  // says how long the file is.
  const int64_t listed = page_->RowSize(row_);
  const int64_t got = fileapi::Size(localPath_);
  // A row without a size (RowSize -1) is taken as complete; a negative Size is shown as 0 bytes in
  // the row.
  if (listed > 0 && got != listed) {
    WriteLog(6, "CSearchRecDlg: download file %s has %lld bytes, the NVR listed %lld: not kept.", localPath_.c_str(),
             static_cast<long long>(got), static_cast<long long>(listed));
    WriteLog(6, "Download failed. RemoteFilePath = %s", Cut(page_->RowFile(row_), kRemotePathMax).c_str());
    DropNvrFile();
    page_->SetRowStatus(row_, IncompleteText(texts_, got < 0 ? 0 : got, listed));
  } else {
    WriteLog(6, "Download success. RemoteFilePath = %s", Cut(page_->RowFile(row_), kRemotePathMax).c_str());
    // Clearing localPath_ keeps the complete file from any later DropNvrFile.
    localPath_.clear();
    page_->SetRowStatus(row_, CompleteText(texts_.complete, keptAs_));
  }
  NextNvrRow(After::kCompletion);
}

void CDownloadBatch::DropNvrFile() {
  if (!localPath_.empty() && fileapi::Exists(localPath_)) fileapi::Remove(localPath_);
  localPath_.clear();
}

void CDownloadBatch::OnTransferFailed(LONG transfer) {
  if (!downloading_ || source_.relay || !source_.nvr) return;
  // transfer_ is read right after each start, so a mismatch means the event belongs to an earlier
  // transfer.
  if (transfer != transfer_) {
    WriteLog(6, "CSearchRecDlg: the failed download %ld is not the one under way (%ld); the row goes on.",
             static_cast<long>(transfer), static_cast<long>(transfer_));
    return;
  }
  WriteLog(6, "Download failed. RemoteFilePath = %s", Cut(page_->RowFile(row_), kRemotePathMax).c_str());
  source_.nvr->Stop();
  DropNvrFile();
  page_->SetRowStatus(row_, texts_.failed);
  fails_ = 0;
  NextNvrRow(After::kFailure);
}

void CDownloadBatch::TakeRelayData(const std::string& name, const BYTE* data, size_t length, uint64_t received,
                                   uint64_t total) {
  if (!downloading_ || !source_.relay || name != file_) return;
  // The ".tmp" is opened by the first piece that arrives; "w+b" empties any older file of that
  // name.
  if (!relayFile_) {
    const std::string path = downloads::RelayTmpPath(source_.saveFolder, name);
    relayFile_ = fileapi::Open(path, "w+b");
    if (!relayFile_) {
      relayLost_ = true;  // this piece is lost; the next one tries again
      return;
    }
    relayPath_ = path;
  }
  // Each piece goes to the file at once: what arrived is on disk, also after a stop.
  if (length && (std::fwrite(data, 1, length, relayFile_) != length || std::fflush(relayFile_) != 0)) {
    relayLost_ = true;
    WriteLog(6, "CSearchRecDlg: download file write failed. File = %s", relayPath_.c_str());
  }
  // Bytes are counted even when the write failed; relayLost_, not the count, marks such a file.
  relayWritten_ += length;
  relayTotal_ = total;
  const uint64_t now = nowMs_();
  // Example with 800 ms: pieces at 1000, 1500 and 1900 ms update the text at 1000 and 1900 only.
  // Percent of 512 of 2048 bytes shows 25.
  if (now - lastProgressMs_ > kRelayProgressMs) {
    lastProgressMs_ = now;
    page_->SetRowStatus(row_, downloads::ProgressText(texts_.downloading, downloads::Percent(received, total)));
  }
}

void CDownloadBatch::TakeRelayFinish(const std::string& name) {
  // A completion that comes after the user stopped the batch starts nothing.
  if (!downloading_ || !source_.relay || name != file_) return;
  // A file that lost pieces is no recording: it is not kept under the ".avi"
  // name, and the row says it failed.
  bool kept = !relayLost_ && (!relayFile_ || std::fflush(relayFile_) == 0);
  // The size its row lists, else the size the peer announced.
  const int64_t listed = page_->RowSize(row_) > 0 ? page_->RowSize(row_) : static_cast<int64_t>(relayTotal_);
  const bool whole = listed <= 0 || static_cast<int64_t>(relayWritten_) == listed;
  if (kept && !whole) {
    WriteLog(6, "CSearchRecDlg: download file %s has %llu bytes, the peer listed %lld: not kept.", relayPath_.c_str(),
             static_cast<unsigned long long>(relayWritten_), static_cast<long long>(listed));
  }
  kept = kept && whole;
  std::string keptAs;
  // The rename or removal needs an open ".tmp"; the path is copied before CloseRelayFile clears
  // relayPath_.
  if (relayFile_) {
    const std::string path = relayPath_;
    CloseRelayFile();
    if (kept) {
      // A file of the same name stays; the download then takes a numbered name.
      const std::string saved = downloads::FinishRelayFile(path);
      // own is the name the file has without a clash; a different saved name is shown in the row.
      const std::string own = path.substr(0, path.find_last_of('.')) + ".avi";
      kept = !saved.empty();
      if (!kept) WriteLog(6, "CSearchRecDlg: download file cannot be kept. File = %s", path.c_str());
      if (kept && saved != own) keptAs = downloads::BaseName(saved);
    } else {
      if (relayLost_) WriteLog(6, "CSearchRecDlg: download file write failed. File = %s", path.c_str());
      fileapi::Remove(path);
    }
  }
  WriteLog(6, kept ? "Download success. RemoteFilePath = %s" : "Download failed. RemoteFilePath = %s", file_.c_str());
  if (kept) {
    page_->SetRowStatus(row_, CompleteText(texts_.complete, keptAs));
  } else {
    // A size mismatch shows the bytes received and listed; a lost piece or a failed rename shows
    // only the failed text.
    page_->SetRowStatus(row_,
                        whole ? texts_.failed : IncompleteText(texts_, static_cast<int64_t>(relayWritten_), listed));
  }
  // The next row that no player plays; one the peer refuses says so, and the
  // batch goes on.
  for (int next = NextRelayRow(row_ + 1); next >= 0; next = NextRelayRow(next + 1)) {
    // A started row returns with the form still locked; each refused row has already said it
    // failed, and the search goes on after it.
    if (StartRelay(next)) return;
  }
  Unlock();
}
