// The record search page and relay channels: it asks the relay library for a
// channel's record files (by file) and day maps (by time), shows the peer's
// answers, plays the files and days, steers them with the players' commands
// and follows their ends. Frames come through the library's callbacks
// (search_rec_dlg_media.cpp).
#include <QComboBox>
#include <QDateTimeEdit>
#include <cstdio>
#include <cstring>

#include "core/logs/client_log.h"
#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"
#include "maker/morvik/morvik.h"
#include "pelk/pelk.h"
#include "platform/language/string_table.h"
#include "records/playback/play_back_toll_bar.h"
#include "records/playback/replay_commands.h"
#include "records/search/rec_save_folder.h"
#include "records/search/search_form.h"
#include "records/search/search_rec_dlg.h"
#include "records/search/search_rec_strings.h"
#include "ui/controls/transparent_static.h"

using namespace searchrec;

using replaycmd::RelayOp;
using replaycmd::RelayStep;

// Splits the key into its MAC and IP parts and asks m_findRelayLogin with (ip, mac). Returns -1
// for a null or empty key, or when no lookup is set.
LONG CSearchRecDlg::FindRelayLogin(const char* key) const {
  if (!key || !*key || !m_findRelayLogin) return -1;
  char mac[PELK_KEY_PART_SIZE] = {};
  char ip[PELK_KEY_PART_SIZE] = {};
  SplitDeviceKey(key, mac, ip);
  return m_findRelayLogin(ip, mac);
}

namespace {

// The relay channel of a device: the last character of its name for a video
// server, the tag that tells a camera from the others at its address, else 0.
int RelayChannelOf(const RelayDevice& dev) {
  // Every other kind of device is on channel 0. For video servers and cameras, Pelk_ChannelWord
  // derives the channel from the type and the name.
  if (dev.nType != kRelayKindVideoServer && dev.nType != kRelayKindCamera) return 0;
  return static_cast<int>(Pelk_ChannelWord(dev.nType, FixedText(dev.DevName).c_str()));
}

// Longest path and size text of a by-file result entry (the fields of the
// result records, less their zero byte).
constexpr size_t kResultPathMax = 1023;
constexpr size_t kResultSizeMax = 259;

}  // namespace

// The key of the relay device chosen for search by file, built from its MAC and IP.
std::string CSearchRecDlg::VssDeviceKey() const {
  return FormatDeviceKey(FixedText(m_vssDevice.MACAddr).c_str(), FixedText(m_vssDevice.IPAddr).c_str());
}

int CSearchRecDlg::VssChannel() const { return RelayChannelOf(m_vssDevice); }

// Refused with FALSE while a download or a search runs, or when no device is given. In time mode a
// day row is added first. In either mode the device becomes the one searched by file.
BOOL CSearchRecDlg::SearchVssRecByDate(RelayDevice* pRelayDevice) {
  if (IsDownloading() || m_bSearching || !pRelayDevice) return FALSE;
  const RelayDevice& dev = *pRelayDevice;
  if (m_bTimeMode) {
    const BOOL added = AddVssDayRow(dev);
    // The search by file, when the view turns to it, is of the device chosen
    // last, not of one chosen before.
    SetVssFileDevice(dev);
    return added;
  }
  SetVssFileDevice(dev);
  return TRUE;
}

// Adds a day row for the device's channel, on the date in IDC_QUERY_DAY or today when the picker
// is not found, and asks the relay for that day's map. The map arrives in OnSearchRecByDateResult.
// Returns FALSE when no row is free, or when the same key and channel already has a row.
BOOL CSearchRecDlg::AddVssDayRow(const RelayDevice& dev) {
  const std::string key = FormatDeviceKey(FixedText(dev.MACAddr).c_str(), FixedText(dev.IPAddr).c_str());
  const int channel = RelayChannelOf(dev);
  const int slot = m_slots.FindFreeRow();
  if (slot < 0) return FALSE;
  for (const VssPlaybackStatus& vss : m_slots.vss) {
    // The channel has a row already, whatever its day.
    if (vss.nRow != -1 && vss.nChannel == channel && key == FixedText(vss.szDevKey)) return FALSE;
  }
  QDate day = QDate::currentDate();
  if (auto* picker = qobject_cast<QDateTimeEdit*>(GetDlgItem(IDC_QUERY_DAY))) day = picker->date();
  {
    std::lock_guard<std::mutex> lock(m_csFeed);
    PlaybackStatus& local = m_slots.pb[slot];
    // A local day row still on this slot index is cleared, so it and the new relay row do not both
    // claim the slot.
    if (local.nRow != -1) {
      local.nRow = -1;
      std::memset(local.szDevKey, 0, sizeof(local.szDevKey));
    }
  }
  SYSTEMTIME date;
  date.wYear = static_cast<WORD>(day.year());
  date.wMonth = static_cast<WORD>(day.month());
  date.wDay = static_cast<WORD>(day.day());
  // The login lookup gets the device's IPAddr and MACAddr directly, and -1 is used when no lookup
  // is set.
  Pelk_InviteReplaySearchByDate(m_findRelayLogin ? m_findRelayLogin(dev.IPAddr, dev.MACAddr) : -1, key.c_str(), channel,
                                &date);
  {
    std::lock_guard<std::mutex> lock(m_csFeed);
    VssPlaybackStatus& vss = m_slots.vss[slot];
    // The slot is reset whole, so no earlier day's map, date, player or stream parameters survive
    // into the new row.
    vss = VssPlaybackStatus{};
    vss.nRow = slot;
    CopyFixedText(vss.szDevKey, key.c_str());
    vss.nChannel = channel;
    CopyFixedText(vss.szDevName, FixedText(dev.DevName).c_str());
  }
  ++m_slots.nNextRow;
  return TRUE;
}

// Makes dev the device for search by file. The source list is cut to local records and the form is
// cleared. The media list is refilled, keeping the previous choice. Download is enabled, and the
// save folder is built from the server's name ("NoName" when none is found) and the device's name.
void CSearchRecDlg::SetVssFileDevice(const RelayDevice& dev) {
  RefillCombo(IDC_SOURCE, {IDS_LOCAL_RECORD}, 0);
  EnableControl(IDC_TIME_MODE, true);
  ClearFormForDevice();
  m_vssDevice = dev;
  // Named as its server names it: the devices of one server at one address
  // share their key.
  if (auto* label = dynamic_cast<CTransparentStatic*>(GetDlgItem(IDC_DEVICE))) label->SetText(FixedText(dev.DevName));
  ShowPlaybackHint();
  auto* media = qobject_cast<QComboBox*>(GetDlgItem(IDC_MEDIA_TYPE));
  const int keep = media ? media->currentIndex() : 0;
  // A previous index of -1 (no selection), or of 2 or more, falls back to 0.
  RefillCombo(IDC_MEDIA_TYPE, {IDS_VIDEO, IDS_AUDIO_VIDEO}, keep >= 0 && keep < 2 ? keep : 0);
  OnSelChangeMediaType();
  m_bVssDevice = 1;
  EnableControl(IDC_DOWNLOAD, true);
  std::string server;
  if (!FindVssServerName(dev, &server)) server = "NoName";
  m_strSaveFolder = RelaySaveFolder(server, FixedText(dev.DevName), g_lstRecSchemeInfo);
}

bool CSearchRecDlg::FindVssServerName(const RelayDevice& device, std::string* name) const {
  return m_findRelayServerName && m_findRelayServerName(device.IPAddr, device.MACAddr, name);
}

// Sends a by-file search for the chosen relay device, with the form's values turned into the
// peer's codes. The answer arrives in OnSearchRecFileResult. Returns false with no relay device,
// when the start is later than the end, or for any source other than 0.
bool CSearchRecDlg::SearchVssRecByFile(int page) {
  if (!m_bVssDevice) return false;
  const RecFileQuery form = ReadForm();
  if (IsLater(form.start, form.end)) {
    ShowMsg(IDS_WRONG_TIME_RANGE);
    return false;
  }
  if (form.nSource != 0) return false;  // only the peer's own record folders
  const LONG login = m_findRelayLogin ? m_findRelayLogin(m_vssDevice.IPAddr, m_vssDevice.MACAddr) : -1;
  // The codes: the record type is shifted up by one; media 0 becomes 3 and any other becomes 1;
  // stream 0 becomes 2, 1 stays 1, and any other becomes 0.
  const LONG recordType = form.nRecType + 1;
  const LONG media = form.nMediaType == 0 ? 3 : 1;
  const LONG stream = form.nStream == 0 ? 2 : form.nStream == 1 ? 1 : 0;
  auto wireSize = [](const std::string& text) {
    const int64_t size = ParseRecSizeText(text);
    return size == -1 ? int64_t{-2} : size;  // the peer's page form of "no limit"
  };
  // A -2 cast to uint64_t becomes 0xFFFFFFFFFFFFFFFE. PelkLow and PelkHigh then pass that value as
  // two words.
  const uint64_t minSize = static_cast<uint64_t>(wireSize(form.strMinSize));
  const uint64_t maxSize = static_cast<uint64_t>(wireSize(form.strMaxSize));
  // The start is the day's DATE plus the fraction of the day. For example, 12:00:00 adds
  // 43200/86400 = 0.5. The end goes as a SYSTEMTIME instead.
  const DATE start =
      replaycmd::DayDate(form.start.nYear, form.start.nMonth, form.start.nDay) + form.start.SecondOfDay() / 86400.0;
  SYSTEMTIME end;
  end.wYear = static_cast<WORD>(form.end.nYear);
  end.wMonth = static_cast<WORD>(form.end.nMonth);
  end.wDay = static_cast<WORD>(form.end.nDay);
  end.wHour = static_cast<WORD>(form.end.nHour);
  end.wMinute = static_cast<WORD>(form.end.nMinute);
  end.wSecond = static_cast<WORD>(form.end.nSecond);
  Pelk_InviteReplaySearch(login, VssDeviceKey().c_str(), stream, VssChannel(), media, recordType, 1, page, &start, &end,
                          PelkLow(minSize), PelkHigh(minSize), PelkLow(maxSize), PelkHigh(maxSize));
  return true;
}

// Parses "path?size|path?size|" into m_lstResult. For example, "a.mp4?1024|b.mp4?2048|" gives two
// items. A last entry without its '|' is dropped. The list is cleared even for null text.
void CSearchRecDlg::ParseVssRecFileList(const char* text) {
  m_lstResult.clear();
  if (!text) return;
  RecFileItem item;
  std::string field;
  bool tooLong = false;
  for (const char* c = text; *c; ++c) {
    if (*c == '?') {
      item.strFilePath = field;
      tooLong = tooLong || field.size() > kResultPathMax;
      field.clear();
    } else if (*c == '|') {
      item.strFileSize = field;
      // An entry longer than its fields is left out, never cut into another name.
      if (!tooLong && field.size() <= kResultSizeMax) m_lstResult.push_back(item);
      item = RecFileItem{};
      field.clear();
      tooLong = false;
    } else {
      field += *c;
    }
  }
}

// A null record, or any status but 0, ends the search with the empty-result message. Status 0
// parses the list, takes dwTotal and shows page 1.
int CSearchRecDlg::OnSearchRecFileResult(const RelayReplaySearchResult* record) {
  if (record && record->dwStatus == 0) {
    ParseVssRecFileList(record->pText);
    m_nTotalCount = static_cast<int>(record->dwTotal);
    m_nCurPage = 1;
    ShowResultPage();
    if (!m_lstResult.empty()) EnableControl(IDC_STOP_DOWNLOAD, true);
    return 0;
  }
  m_bSearching = FALSE;
  SetStatusText("");
  ShowMsg(IDS_RESULT_EMPTY);
  return 0;
}

// Matches a day-map answer to the relay row with the same key and channel, fills in its date and
// map, and redraws that time-bar row. An answer that matches no row, or has a null key, is
// dropped.
void CSearchRecDlg::OnSearchRecByDateResult(const char* key, int channel, const char* dayMap, int year, int month,
                                            int day) {
  if (!key) return;
  for (int i = 0; i < m_slots.nRowCount; ++i) {
    VssPlaybackStatus& slot = m_slots.vss[i];
    if (slot.nRow == -1 || slot.nChannel != channel || FixedText(slot.szDevKey) != key) continue;
    {
      std::lock_guard<std::mutex> lock(m_csFeed);
      slot.nYear = year;
      slot.nMonth = month;
      slot.nDay = day;
      // A day without a map has no recordings.
      std::memset(slot.szDayMap, kDayMapNone, sizeof(slot.szDayMap));
      // The answer's bytes are copied up to its length or the map's size. A shorter map leaves the
      // rest as kDayMapNone.
      if (dayMap) std::memcpy(slot.szDayMap, dayMap, strnlen(dayMap, sizeof(slot.szDayMap)));
    }
    if (m_pTimeBar) {
      // The bar gets a zero-ended copy of the first kDayMinutes bytes, since the slot's map need
      // not end in a zero.
      char map[kDayMinutes + 1] = {};
      std::memcpy(map, slot.szDayMap, kDayMinutes);
      m_pTimeBar->ClearRow(slot.nRow);
      m_pTimeBar->SetRow(map, slot.szDevName, slot.nRow);
      m_pTimeBar->SetRowDate(slot.nRow, year, month, day);
    }
    return;
  }
}

// Invites a relay file replay unless every player is playing, or the path already plays on some
// player. No player is chosen here.
void CSearchRecDlg::PlayRelayFile(const std::string& path) {
  bool allBusy = true;
  for (CPlayBackAtl* player : m_pPlayer) {
    if (player && !player->IsPlaying()) allBusy = false;
  }
  if (allBusy) return;
  {
    std::lock_guard<std::mutex> lock(m_csFeed);
    for (const std::string& name : m_szReplayFile) {
      if (name == path) return;  // it plays already
    }
  }
  const RelayDevice& dev = m_vssDevice;
  const LONG login = m_findRelayLogin ? m_findRelayLogin(dev.IPAddr, dev.MACAddr) : -1;
  // Playback starts when the library answers (OnReplayMediaParam).
  Pelk_InviteReplayStart(login, VssDeviceKey().c_str(), dev.nStream, VssChannel(), 1, path.c_str());
}

// Handles a double click on a relay day row. A playing slot seeks to the second. Otherwise a free
// player not held by a slot is chosen, the start at that second of the slot's day is invited, and
// the player and position are recorded.
void CSearchRecDlg::OpenRelayDay(int row, int second) {
  VssPlaybackStatus& slot = m_slots.vss[row];
  const LONG login = FindRelayLogin(slot.szDevKey);
  if (slot.bPlaying) {
    // The slot's own channel, as every other call for the day passes it.
    Pelk_InviteReplaySeekByDate(login, slot.szDevKey, slot.nChannel, second);
    return;
  }
  const int p = ChooseFreePlayer(true);
  if (p < 0) return;
  Pelk_InviteReplayStartByDate(login, slot.szDevKey, slot.nChannel,
                               replaycmd::DayDate(slot.nYear, slot.nMonth, slot.nDay), second);
  std::lock_guard<std::mutex> lock(m_csFeed);
  slot.nPlayer = p;
  slot.bPlaying = 1;
  slot.nPosSecond = second;
}

// Moves the row's cursor to 0 and clears the play state and stream parameters. The row, key and
// map stay, so the row can be played again.
void CSearchRecDlg::FreeRelaySlot(VssPlaybackStatus& slot) {
  if (m_pTimeBar && slot.nRow >= 0) m_pTimeBar->SetRowCursor(slot.nRow, 0);
  std::lock_guard<std::mutex> lock(m_csFeed);
  slot.bPlaying = 0;
  slot.nPlayer = -1;
  slot.nStartSecond = 0;
  slot.video = VideoParam{};
  slot.audio = AudioParam{};
}

// Turns a player command into the relay's by-date call through RelayDayStep, given the piece
// start. A seek records the new position. A stop also stops the player and frees the slot.
void CSearchRecDlg::ControlRelayDay(VssPlaybackStatus& slot, LONG command, LONG value) {
  const LONG login = FindRelayLogin(slot.szDevKey);
  const char* key = slot.szDevKey;
  const LONG channel = slot.nChannel;
  LONG startSecond = 0;
  {
    // The relay's feed thread moves the piece's start as the day plays on.
    std::lock_guard<std::mutex> lock(m_csFeed);
    startSecond = slot.nStartSecond;
  }
  const RelayStep step = replaycmd::RelayDayStep(command, value, startSecond);
  switch (step.op) {
    case RelayOp::kContinue: Pelk_InvitePeplayContinueByDate(login, key, channel); break;
    case RelayOp::kPause: Pelk_InviteReplayPauseByDate(login, key, channel); break;
    case RelayOp::kPrevious: Pelk_InviteReplayPreByDate(login, key, channel); break;
    case RelayOp::kNext: Pelk_InviteReplayNextByDate(login, key, channel); break;
    case RelayOp::kStepPause: Pelk_InviteModuleReplayByDatePause(login, key, channel); break;
    case RelayOp::kStepContinue: Pelk_InviteModulePeplayByDateContinue(login, key, channel); break;
    case RelayOp::kSpeed: Pelk_InviteReplaySpeedByDate(login, key, channel, step.value); break;
    case RelayOp::kSeek: {
      Pelk_InviteReplaySeekByDate(login, key, channel, step.value);
      std::lock_guard<std::mutex> lock(m_csFeed);
      slot.nPosSecond = step.value;
      break;
    }
    case RelayOp::kStop: {
      Pelk_InviteReplayStopByDate(login, key, channel);
      const int p = slot.nPlayer;
      if (p >= 0 && p < kPlayers && m_pPlayer[p]) m_pPlayer[p]->Stop();
      FreeRelaySlot(slot);
      break;
    }
    case RelayOp::kNone: break;
  }
}

// Copies the player's file name, login and session under m_csFeed, so callers use them without
// holding the lock.
CSearchRecDlg::RelayFile CSearchRecDlg::RelayFileOf(int p) const {
  std::lock_guard<std::mutex> lock(m_csFeed);
  return RelayFile{m_szReplayFile[p], static_cast<LONG>(m_nReplayLogin[p]), m_replaySession[p]};
}

void CSearchRecDlg::ControlRelayFile(int p, LONG command, LONG value) {
  const auto [name, login, session] = RelayFileOf(p);
  // Commands go only to a player that plays and has a relay file recorded.
  if (name.empty() || !m_pPlayer[p] || !m_pPlayer[p]->IsPlaying()) return;
  const char* key = session.szDevKey;
  const DWORD s1 = session.dwSession1;
  const DWORD s2 = session.dwSession2;
  const char* file = name.c_str();
  const RelayStep step = replaycmd::RelayFileStep(command, value);
  switch (step.op) {
    case RelayOp::kContinue: Pelk_InvitePeplayContinue(login, key, s1, s2, file); break;
    case RelayOp::kPause: Pelk_InviteReplayPause(login, key, s1, s2, file); break;
    case RelayOp::kPrevious: Pelk_InviteReplayPre(login, key, s1, s2, file); break;
    case RelayOp::kNext: Pelk_InviteReplayNext(login, key, s1, s2, file); break;
    case RelayOp::kStepPause: Pelk_InviteModuleReplayPause(login, key, s1, s2, file); break;
    case RelayOp::kStepContinue: Pelk_InviteModulePeplayContinue(login, key, s1, s2, file); break;
    case RelayOp::kSpeed: Pelk_InviteReplaySpeed(login, key, s1, s2, step.value, file); break;
    case RelayOp::kSeek: Pelk_InviteReplaySeek(login, key, s1, s2, step.value, file); break;
    case RelayOp::kStop: {
      Pelk_InviteReplayStop(login, key, s1, s2, file);
      m_pPlayer[p]->Stop();
      std::lock_guard<std::mutex> lock(m_csFeed);
      // Clearing the record means PlayRelayFile and OnReplayFileEnd no longer see this file on the
      // player.
      m_szReplayFile[p].clear();
      m_nReplayLogin[p] = -1;
      m_replaySession[p] = RelayReplaySession{};
      break;
    }
    case RelayOp::kNone: break;
  }
}

// Ends the first playing player whose file name equals name. Its file and login are cleared, its
// session is kept, and its row shows the ended text.
void CSearchRecDlg::OnReplayFileEnd(const char* name) {
  if (!name) return;
  for (int p = 0; p < kPlayers; ++p) {
    if (!m_pPlayer[p] || !m_pPlayer[p]->IsPlaying()) continue;
    {
      std::lock_guard<std::mutex> lock(m_csFeed);
      if (m_szReplayFile[p] != name) continue;
      m_szReplayFile[p].clear();
      m_nReplayLogin[p] = -1;
    }
    ShowPlayEnded(p);
    return;
  }
}

// Stops the player of the first playing relay slot with this key and channel, and frees the slot.
// The keys are compared within the key field's size. A player index out of range leaves the slot
// as it is.
void CSearchRecDlg::OnReplayByDateEnd(const char* key, int channel) {
  if (!key) return;
  for (VssPlaybackStatus& slot : m_slots.vss) {
    if (!slot.bPlaying || slot.nChannel != channel || std::strncmp(slot.szDevKey, key, sizeof(slot.szDevKey)) != 0)
      continue;
    const int p = slot.nPlayer;
    if (p < 0 || p >= kPlayers) return;
    if (m_pPlayer[p]) m_pPlayer[p]->Stop();
    FreeRelaySlot(slot);
    return;
  }
}

void CSearchRecDlg::StopAllReplay() {
  // The window is closing: the sources are told, the slots stay as they are.
  for (int p = 0; p < kPlayers; ++p) {
    const auto [name, login, session] = RelayFileOf(p);
    // File replays whose login is 0 or below are skipped.
    if (name.empty() || !m_pPlayer[p] || !m_pPlayer[p]->IsPlaying() || login <= 0) continue;
    Pelk_InviteReplayStop(login, session.szDevKey, session.dwSession1, session.dwSession2, name.c_str());
  }
  for (int i = 0; i < m_slots.nRowCount; ++i) {
    const VssPlaybackStatus& slot = m_slots.vss[i];
    if (!slot.bPlaying) continue;
    // Day replays are told to stop whatever their login lookup returns.
    Pelk_InviteReplayStopByDate(FindRelayLogin(slot.szDevKey), slot.szDevKey, slot.nChannel);
  }
}
