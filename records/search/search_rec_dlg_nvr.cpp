// The record search page asks NVRs for their record files and day maps through
// the device-messaging control, and shows the answers.
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <cstdlib>
#include <optional>

#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "gimbro/gimbro.h"
#include "live/streams/gimbro_events.h"
#include "maker/morvik/morvik.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/threads/thread_handoff.h"
#include "records/playback/play_back_toll_bar.h"
#include "records/playback/replay_commands.h"
#include "records/search/downloads/download_files.h"
#include "records/search/nvr_search_text.h"
#include "records/search/search_rec_dlg.h"
#include "records/search/search_rec_strings.h"
#include "ui/controls/image_button.h"
#include "ui/report_list/sort_list_ctrl.h"

using namespace searchrec;

// Clears the page's results, builds the by-file search body from the form and the page number, and
// sends it to the device's control as an auxiliary string. It returns kSearchTooLong when no body
// fits in kNvrRequestMax characters, -1 when the device has no control, and otherwise the
// control's own return code. The answer comes later, in OnSearchRemoteRecFileResponse.
int CSearchRecDlg::SearchRemoteRecFile(int page) {
  ClearResults();
  m_lstResult.clear();
  const std::optional<std::string> body = NvrFileSearchBody(ReadForm(), page);
  // An empty optional means the body would pass kNvrRequestMax characters. Nothing is sent then,
  // and the results cleared above stay empty.
  if (!body) {
    WriteLog(6, "Search remote record file refused. the request would pass %d characters.",
             static_cast<int>(kNvrRequestMax));
    return kSearchTooLong;
  }
  if (!m_devInfo.pGimbroCtrl) {
    WriteLog(6, "Search remote record file failed. the device GimbroCtrl is NULL.");
    return -1;  // nothing was sent: the caller says so
  }
  // The control's result is logged together with the body and handed back unchecked. The caller
  // judges whether the request went out.
  const LONG result = m_devInfo.pGimbroCtrl->WriteAUXStringEx(m_devInfo.GimbroId, kNvrFileSearchType,
                                                              kNvrFileSearchCode, 0, body->c_str());
  WriteLog(6, "WriteAUXStringEx: ReturnCode = %d, GimbroId = %ld, MsgType = SYSTEM_CONTROL_MESSAGE, Cmd = %s",
           static_cast<int>(result), static_cast<long>(m_devInfo.GimbroId), body->c_str());
  return result;
}

// Asks the NVR for the day map of one channel on the given date. The answer arrives in
// OnQueryNVRRecFileResponse, which matches it back by GimbroId and channel. Returns -1 when the
// device has no control.
int CSearchRecDlg::SearchNVRRecByDate(const DevInfo& dev, const RecDayInfo& day, int channel) {
  if (!dev.pGimbroCtrl) {
    WriteLog(6, "SearchNVRRecByDate:Search NVR record file failed. the device GimbroCtrl is NULL.");
    return -1;
  }
  const std::string body = NvrDayQueryBody(channel, day.wYear, day.wMonth, day.byDay);
  return dev.pGimbroCtrl->WriteAUXStringEx(dev.GimbroId, kNvrDayQueryType, kNvrDayQueryCode, 0, body.c_str());
}

LRESULT CSearchRecDlg::OnSearchRemoteRecFileResponse(const std::string& text) {
  WriteLog(6, "CSearchRecDlg::OnSearchRemoteRecFileResponse(): recv remote rec file response,begin parse...");
  NvrFileAnswer answer;
  // An answer that does not parse ends the page's search: the flag is cleared, the wait timer is
  // killed and the status line is emptied. The oldest waiting peer search is refused rather than
  // left pending.
  if (!ParseNvrFileAnswer(text, &answer)) {
    WriteLog(6, "CSearchRecDlg::OnSearchRemoteRecFileResponse():Parse remote rec file failed.");
    m_bSearching = FALSE;
    KillTimer(kSearchWaitTimer);
    SetStatusText("");
    m_peerSearches.RefuseOldest();
    return -1;
  }
  // refused counts the entries the parser left out. The remaining files are still used.
  if (answer.refused > 0) {
    WriteLog(6, "CSearchRecDlg::OnSearchRemoteRecFileResponse(): %d record files with over-long texts left out.",
             answer.refused);
  }
  // While peer searches wait, the answer is the oldest one's: the page's own
  // list, records and status line stay as they are.
  if (m_peerSearches.Pending()) {
    // A total below 1 sends an empty list even when files were parsed. m_bSearching and the wait
    // timer are left as they are on this path.
    m_peerSearches.AnswerOldest(answer.total < 1 ? std::vector<RecFileItem>() : answer.files, answer.total);
    return 0;
  }
  m_bSearching = FALSE;
  KillTimer(kSearchWaitTimer);
  // This point is reached only when no peer search waits, so the answer ends the page's own
  // search.
  m_nTotalCount = answer.total;
  WriteLog(6, "CSearchRecDlg::OnSearchRemoteRecFileResponse(): recv remote rec file response,record file count=%d",
           m_nTotalCount);
  // For example, a total of 0 shows the empty-result message and fills no list.
  if (m_nTotalCount < 1) {
    ShowMsg(IDS_RESULT_EMPTY);
    SetStatusText("");
    return 0;
  }
  // Appends to m_lstResult, which SearchRemoteRecFile cleared before sending.
  m_lstResult.insert(m_lstResult.end(), answer.files.begin(), answer.files.end());
  if (!m_lstResult.empty()) {
    // Download and stop-download are enabled only when there are rows to show.
    EnableControl(IDC_STOP_DOWNLOAD, true);
    EnableControl(IDC_DOWNLOAD, true);
    ShowResultPage();
  } else {
    // A count without files: nothing to show, and the page is not left busy.
    SetStatusText("");
  }
  return 0;
}

// Handles the wait timer. The timer is killed first, so it fires once. If the answer already came,
// m_bSearching is FALSE and nothing happens; otherwise the search ends as a network timeout.
void CSearchRecDlg::OnSearchWaitTimer() {
  KillTimer(kSearchWaitTimer);
  if (!m_bSearching) return;
  WriteLog(6, "CSearchRecDlg: the NVR did not answer the record file search.");
  m_bSearching = FALSE;
  SetStatusText("");
  ShowMsg(IDS_NETWORK_TIMEOUT);
}

// Finds the NVR in g_lstDevInfo with this GimbroId whose current NVR channel equals the answer's
// channel. An answer for no such device is dropped and returns 0. Only a parse failure returns -1.
LRESULT CSearchRecDlg::OnQueryNVRRecFileResponse(LONG gimbroId, const std::string& text) {
  WriteLog(6, "CSearchRecDlg::OnQueryNVRRecFileResponse(): recv remote NVR rec file response,begin parse...");
  NvrDayAnswer answer;
  if (!ParseNvrDayAnswer(text, &answer)) {
    WriteLog(6, "CSearchRecDlg::OnQueryNVRRecFileResponse():Parse remote NVR rec file failed.");
    return -1;
  }
  const DevInfo* dev = nullptr;
  for (const DevInfo& d : g_lstDevInfo) {
    if (d.GimbroId == gimbroId && d.DevType == kDevTypeNvr && d.CurNVRChannel == answer.channel) {
      dev = &d;
      break;
    }
  }
  if (!dev) return 0;
  // Only the first playback slot that shows this device on that channel takes the map.
  for (int i = 0; i < kPlaybackSlots; ++i) {
    PlaybackStatus& slot = m_slots.pb[i];
    if (!slot.Shows(*dev) || slot.nChannel != answer.channel) continue;
    {
      std::lock_guard<std::mutex> lock(m_csFeed);
      // The map is zeroed before the copy, so a shorter answer leaves no bytes of the old map
      // behind. The write is made under m_csFeed, the lock the page's other slot writes take.
      std::memset(slot.day.szDayMap, 0, sizeof(slot.day.szDayMap));
      std::memcpy(slot.day.szDayMap, answer.map.data(), answer.map.size());
    }
    if (m_pTimeBar) {
      // Row i of the time bar is redrawn from the new map, with the device's name and the slot's
      // date.
      m_pTimeBar->ClearRow(i);
      m_pTimeBar->SetRow(slot.day.szDayMap, dev->DevName, i);
      m_pTimeBar->SetRowDate(i, slot.nYear, slot.nMonth, slot.nDay);
    }
    break;
  }
  return 0;
}

// --- NVR playback ---

void CSearchRecDlg::ReceiveGimbroEvents(CGimbroEvents& events) {
  // Registers the page's window and three replay handlers: media data, media parameters and replay
  // state.
  events.SetRecordSearchPage(GetSafeHwnd());
  events.SetReplayHandlers(
      [this](LONG id, const BYTE* data, LONG length, const BYTE* header, uint32_t) {
        OnMediaDataRecv(id, data, length, header);
      },
      [this](LONG id, std::string text, LONG kind) { OnMediaParamRecv(id, std::move(text), kind); },
      // A replay state is taken on the page's thread. It comes there already
      // (the control's events are delivered on the thread that made it) and is
      // then taken at once: queued once more, the end of a replay that was just
      // moved to another player would come after the new replay's parameters
      // and stop that one.
      [this](LONG id, LONG state, LONG value) {
        if (QThread::currentThread() == thread()) {
          OnNVRReplayStatus(id, state, value);
          return;
        }
        // A state delivered on another thread is queued to the page's thread.
        QueueCall(this, [this, id, state, value] { OnNVRReplayStatus(id, state, value); });
      });
}

// Returns the player index that m_map holds for the GimbroId, or -1. The map is read under
// m_csFeed.
int CSearchRecDlg::NvrPlayerOf(LONG gimbroId) const {
  std::lock_guard<std::mutex> lock(m_csFeed);
  auto it = m_map.find(gimbroId);
  return it == m_map.end() ? -1 : it->second;
}

// Empties column 3 (the play status) of the result row that the player shows. A player index out
// of range, or a row out of range, is ignored.
void CSearchRecDlg::ClearPlayStatus(int player) {
  if (player < 0 || player >= kPlayers || !m_pResultList) return;
  const int row = m_nPlayerRow[player];
  if (row >= 0 && row < m_pResultList->GetItemCount()) m_pResultList->SetItemText(row, 3, "");
}

void CSearchRecDlg::PlayNvrFile(const std::string& path, int row) {
  // A downloaded copy in the device's save folder plays as a local file: the
  // one of the row's size among the names a download may have given it (files
  // of other days share its name).
  const std::string sizeText = m_pResultList ? std::string(m_pResultList->GetItemText(row, 1)) : std::string();
  char* end = nullptr;
  // The size text counts only when it parses to its end. "1048576" gives 1048576; "12 MB" stops at
  // the space, so -1 is passed. Empty text also gives -1.
  const long long size = sizeText.empty() ? -1 : std::strtoll(sizeText.c_str(), &end, 10);
  const std::string localPath =
      downloads::NvrSavedCopy(m_strSaveFolder, path, end && *end == '\0' && size >= 0 ? size : -1);
  const QString native = QString::fromStdString(paths::NativePath(localPath));
  const bool downloaded = !localPath.empty() && QFileInfo(native).isFile() && QFileInfo(native).isReadable();
  // The last four characters are compared with ".jpg" without regard to case, so "A.JPG" counts.
  // Pictures are never streamed: a downloaded one opens in the desktop's viewer, otherwise the
  // user is asked to download first.
  const bool picture = path.size() >= 4 && QString::fromStdString(path.substr(path.size() - 4)).toLower() == ".jpg";
  if (picture) {
    if (!downloaded) {
      ShowMsg(IDS_DOWNLOAD_FIRST);
    } else {
      QDesktopServices::openUrl(QUrl::fromLocalFile(native));
    }
    return;
  }
  if (downloaded) {
    PlayLocalFile(localPath, row);
    return;
  }
  // Otherwise the NVR streams the file. The 1000 ms play-status timer starts only when
  // OpenNvrFileReplay returns 0.
  if (OpenNvrFileReplay(path, row) == 0) {
    SetTimer(kPlayStatusTimer, 1000);
  } else {
    ShowMsg(IDS_DOWNLOAD_FIRST);
  }
}

// Picks the device whose name equals the page's device name. Returns -1 when that device has no
// control or CanReplay gives 0. Returns 0 when the replay starts, and also when no device or no
// free player is found.
int CSearchRecDlg::OpenNvrFileReplay(const std::string& path, int row) {
  const DevInfo* dev = nullptr;
  for (const DevInfo& d : g_lstDevInfo) {
    if (FixedTextView(d.DevName) == FixedTextView(m_devInfo.DevName)) {
      dev = &d;
      break;
    }
  }
  if (!dev) return 0;
  CGimbroCtrl* ctrl = dev->pGimbroCtrl;
  const LONG id = dev->GimbroId;
  if (!ctrl || ctrl->CanReplay(id) == 0) return -1;
  const DWORD option = ctrl->GetReplayOption(id);
  // Cleared before each start and set only when another player's replay is stopped.
  // OnNVRReplayStatus ignores ended states while it is set.
  m_bNvrSwitching = 0;
  // With inPanes set, a selected pane beyond m_nWindowCount is not preferred.
  const int p = ChooseFreePlayer(false, true);
  if (p < 0) return 0;
  const int q = NvrPlayerOf(id);
  if (q >= 0 && q != p) {
    // The device streams into another player: that replay ends first, and its
    // stop notice is not taken for the end of the new one.
    m_pPlayer[q]->Stop();
    m_bNvrSwitching = 1;
    ctrl->ControlFileReplay(id, replaycmd::kNvrStop, 0);
    ClearPlayStatus(q);
    m_nPlayerRow[q] = -1;
  }
  // The device is mapped to the new player before the stream starts, so NvrPlayerOf finds it when
  // replay events arrive.
  MapNvrPlayer(id, p, true);
  m_nPlayerRow[p] = row;
  m_pPlayer[p]->Stop();
  // The device's replay option is handed to the player before StartFileReplay.
  m_pPlayer[p]->SetPlayOption(kMorvikOptionReplay, static_cast<LONG>(option));
  ctrl->StartFileReplay(id, path.c_str());
  return 0;
}

// Handles a double click at a second of an NVR day row. A slot that already plays has the NVR seek
// to that second. Otherwise the player the slot held is stopped and OnNVRReplay starts a new
// replay. In both cases nStartSecond becomes NvrPieceStart of that second.
void CSearchRecDlg::OpenNvrDay(int row, int second) {
  PlaybackStatus& slot = m_slots.pb[row];
  if (slot.nRow == -1) {
    WriteLog(6, "OpenReplay:m_oPBStatus[%d].nIndex == -1, OpenReplay refused.", row);
    return;
  }
  if (slot.bPlaying) {
    const DevInfo* dev = NvrDeviceOf(slot);
    if (!dev || !dev->pGimbroCtrl) return;
    const std::string time = replaycmd::NvrTimeText(slot.nYear, slot.nMonth, slot.nDay, second);
    dev->pGimbroCtrl->ControlTimeReplay(dev->GimbroId, slot.nChannel, replaycmd::kSeek, second, time.c_str());
    std::lock_guard<std::mutex> lock(m_csFeed);
    slot.nStartSecond = replaycmd::NvrPieceStart(second);
    return;
  }
  if (slot.nPlayer >= 0 && slot.nPlayer < kPlayers && m_pPlayer[slot.nPlayer]) m_pPlayer[slot.nPlayer]->Stop();
  const PlaybackStatus copy = slot;
  const int p = OnNVRReplay(copy, second);
  std::lock_guard<std::mutex> lock(m_csFeed);
  slot.nPlayer = p;
  // A result of -1 sets nPlayer to -1 but leaves bPlaying as it was.
  if (p != -1) slot.bPlaying = 1;
  slot.nStartSecond = replaycmd::NvrPieceStart(second);
}

// Starts a time replay of the slot's channel at the given second of its day, on a free player not
// held by a slot. An earlier replay of the same device on another player is stopped and unmapped
// first. Returns the player index, or -1.
int CSearchRecDlg::OnNVRReplay(const PlaybackStatus& slot, int second) {
  const DevInfo* dev = NvrDeviceOf(slot);
  if (!dev || !dev->pGimbroCtrl) return -1;
  CGimbroCtrl* ctrl = dev->pGimbroCtrl;
  const LONG id = dev->GimbroId;
  const std::string time = replaycmd::NvrTimeText(slot.nYear, slot.nMonth, slot.nDay, second);
  const int p = ChooseFreePlayer(true);
  if (p < 0) return -1;
  const int q = NvrPlayerOf(id);
  if (q >= 0 && q != p) {
    m_pPlayer[q]->Stop();
    ctrl->ControlTimeReplay(id, slot.nChannel, replaycmd::kNvrStop, 0, "");
    MapNvrPlayer(id, -1);
    WriteLog(6, "OnNVRReplay: m_map erase player%d, GimbroId=%ld", q + 1, static_cast<long>(id));
  }
  MapNvrPlayer(id, p);
  ctrl->StartTimeReplay(id, slot.nChannel, time.c_str());
  WriteLog(6, "OnNVRReplay: m_map insert player%d, GimbroId=%ld, Channel=%ld, PlayTime=%s", p + 1,
           static_cast<long>(id), static_cast<long>(slot.nChannel), time.c_str());
  return p;
}

void CSearchRecDlg::OnCtrolNVRReplay(LONG command, LONG value, PlaybackStatus* slot) {
  if (!slot) return;
  const DevInfo* dev = NvrDeviceOf(*slot);
  if (!dev || !dev->pGimbroCtrl) return;
  // Commands other than seek go to the NVR with their own value and no time text.
  if (command != replaycmd::kSeek) {
    dev->pGimbroCtrl->ControlTimeReplay(dev->GimbroId, slot->nChannel, command, value, "");
    return;
  }
  // The seek starts from the time bar's cursor on the slot's row, or from nStartSecond when there
  // is no bar or no row. NvrSeekTarget adds value to that start.
  const int cursor = m_pTimeBar && slot->nRow >= 0 ? m_pTimeBar->GetRowCursor(slot->nRow) : slot->nStartSecond;
  const int target = replaycmd::NvrSeekTarget(cursor, value);
  const std::string time = replaycmd::NvrTimeText(slot->nYear, slot->nMonth, slot->nDay, target);
  dev->pGimbroCtrl->ControlTimeReplay(dev->GimbroId, slot->nChannel, replaycmd::kSeek, value, time.c_str());
  WriteLog(6, "OnCtrolNVRReplay: seek time = %s", time.c_str());
  // nStartSecond moves by value only when NvrSeekMovesPiece reports that the seek leaves the
  // piece.
  if (replaycmd::NvrSeekMovesPiece(value)) {
    std::lock_guard<std::mutex> lock(m_csFeed);
    slot->nStartSecond += value;
  }
}

// Returns false when player p shows no NVR file replay, that is, no m_map entry for p whose
// GimbroId is also in m_nvrFiles. Returns true otherwise, even when nothing is sent. If several
// entries match, the last in m_map's order wins.
bool CSearchRecDlg::ControlNvrFile(int p, LONG command, LONG value) {
  LONG id = 0;
  {
    std::lock_guard<std::mutex> lock(m_csFeed);
    for (const auto& [gimbroId, player] : m_map) {
      if (player == p && m_nvrFiles.count(gimbroId)) id = gimbroId;
    }
  }
  if (id == 0) return false;
  const DevInfo* dev = DeviceByGimbroId(id);
  const replaycmd::NvrStep step = replaycmd::NvrFileStep(command, value);
  if (!dev || !dev->pGimbroCtrl || step.command == replaycmd::kNone) return true;
  // The NVR paces what it streams: pause, speeds and seeks are carried out
  // there, and the picture follows the frames that come.
  dev->pGimbroCtrl->ControlFileReplay(id, step.command, step.value);
  // The player's stop ends the replay at once; the NVR's end notice that
  // follows finds nothing to end.
  if (step.command == replaycmd::kNvrStop) EndNvrReplay(id, p);
  return true;
}

// Ends the page's side of an NVR replay: the status column is cleared, the player stops and the
// device is unmapped. Nothing is sent to the NVR.
void CSearchRecDlg::EndNvrReplay(LONG gimbroId, int p) {
  ClearPlayStatus(p);
  if (m_pPlayer[p]) m_pPlayer[p]->Stop();
  MapNvrPlayer(gimbroId, -1);
}

// Stops the player at its end and writes the ended text on its result row. The text is the window
// word, the player number counted from 1, a colon and the ended word; for example, player index 1
// gives "…2:…".
void CSearchRecDlg::ShowPlayEnded(int p) {
  if (p < 0 || p >= kPlayers || !m_pPlayer[p]) return;
  m_pPlayer[p]->StopAtEnd();
  const int row = m_nPlayerRow[p];
  if (row < 0 || !m_pResultList || row >= m_pResultList->GetItemCount()) return;
  const std::string ended =
      LoadStringA(searchrec::IDS_WINDOW) + std::to_string(p + 1) + ":" + LoadStringA(searchrec::IDS_PLAYBACK_ENDED);
  m_pResultList->SetItemText(row, 3, ended);
  m_nPlayerRow[p] = -1;  // the play-status timer leaves the row's last word alone
}

// Acts only on the ended state of a device that has a player, and never while m_bNvrSwitching is
// set. Time replays end through EndNvrReplay. File replays keep the ended text on their row and
// are only unmapped.
void CSearchRecDlg::OnNVRReplayStatus(LONG gimbroId, LONG state, LONG) {
  const int p = NvrPlayerOf(gimbroId);
  if (p < 0 || state != replaycmd::kNvrStateEnded || m_bNvrSwitching) return;
  bool file = false;
  {
    std::lock_guard<std::mutex> lock(m_csFeed);
    file = m_nvrFiles.count(gimbroId) != 0;
  }
  if (!file) {
    EndNvrReplay(gimbroId, p);
    return;
  }
  // The recording played to its end: said as its end, not as a reset player.
  ShowPlayEnded(p);
  MapNvrPlayer(gimbroId, -1);
}
