/*
 * Turns a peer's replay-search request into a PeerRecordSearch, then answers it from this client's
 * record folders or passes it to a forwarder meant for the device itself, refusing whenever
 * reading, searching or forwarding fails. The handler copies the request first, so the local
 * search can run on a background worker with its own copy of the request and a shared snapshot of
 * the schemes while the record is given back. Without a worker, the local search runs at once on
 * the live scheme list. Each non-null record goes back through Pelk_Delete once the answer is sent
 * or the work is posted.
 */
#include "relay/serving/relay_record_search.h"

#include <cstring>
#include <memory>

#include "core/devices/dev_info.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"
#include "core/threads/background_worker.h"
#include "gimbro/gimbro.h"
#include "records/search/nvr_peer_searches.h"
#include "records/search/nvr_search_text.h"
#include "records/search/rec_folder_tree.h"
#include "records/search/rec_scheme_snapshot.h"
#include "relay/serving/relay_live_video.h"

namespace {

// The year bound is checked after parsing, so a well-formed text dated 1969 is still refused.
bool ReadTime(const char (&text)[30], RecSearchTime* time) {
  SYSTEMTIME parsed;
  if (!Pelk_ParseTimeText(FixedText(text).c_str(), &parsed)) return false;
  if (parsed.wYear < 1970 || parsed.wYear > 9999) return false;
  *time = RecSearchTime{parsed.wYear, parsed.wMonth, parsed.wDay, parsed.wHour, parsed.wMinute, parsed.wSecond};
  return true;
}

// -2 (the search page's "no limit") reads as -1; other negatives are refused.
bool ReadSize(int64_t size, int64_t* out) {
  // For example, -2 is kept as -1, while 0 and -1 pass unchanged and -5 is refused.
  if (size == -2) size = -1;
  if (size < -1) return false;
  *out = size;
  return true;
}

// The peer's search as the search page's by-file form.
RecFileQuery PeerSearchQuery(const PeerRecordSearch& search) {
  RecFileQuery form;
  form.start = search.start;
  form.end = search.end;
  form.nRecType = search.kindCode;
  form.nMediaType = search.mediaCode;
  form.nStream = search.streamCode;
  // The bounds travel as decimal text, so "no bound" reaches the filter as "-1".
  form.strMinSize = std::to_string(search.minSize);
  form.strMaxSize = std::to_string(search.maxSize);
  return form;
}

// A refusal echoes the request's search id, media word and target, with a count of 0 and no text.
void Refuse(const ReplaySearchRequest& r, DWORD word) {
  Pelk_RspReplaySearch(PELK_STATUS_REFUSED, r.dwSearchId, word, &r, r.dwMediaSel, r.dwTarget, 0, nullptr);
}

}  // namespace

std::optional<PeerRecordSearch> ReadPeerSearch(const ReplaySearchRequest& r) {
  PeerRecordSearch search;
  // Only the listed words are mapped one to one: a stream word of 2 gives 0 and 1 gives 1, while
  // any other word gives 2. The media word works the same way with 3 and 1.
  search.streamCode = r.dwStreamSel == 2 ? 0 : r.dwStreamSel == 1 ? 1 : 2;
  search.mediaCode = r.dwMediaSel == 3 ? 0 : r.dwMediaSel == 1 ? 1 : 2;
  // Any word but the four kinds asks for every kind (also one near the top of the range).
  search.kindCode = r.dwRecKind >= 1 && r.dwRecKind <= 4 ? static_cast<int>(r.dwRecKind) - 1 : 0;
  // Only a target of 1 is searched here; any other target goes to the forwarder.
  search.local = r.dwTarget == 1;
  search.page = static_cast<int>(r.dwPage);
  if (!ReadSize(r.llMinSize, &search.minSize) || !ReadSize(r.llMaxSize, &search.maxSize)) {
    WriteLog(6, "CVistarelDlg::OnRelayReplaySearch(): refused, sizes %lld and %lld.",
             static_cast<long long>(r.llMinSize), static_cast<long long>(r.llMaxSize));
    return std::nullopt;
  }
  // The span compares years only, so a search from 2015 to 2025 passes and one from 2015 to 2026
  // is refused, whatever the months are.
  if (!ReadTime(r.szStart, &search.start) || !ReadTime(r.szEnd, &search.end) ||
      search.end.nYear - search.start.nYear > kPeerSearchMaxYears) {
    WriteLog(6, "CVistarelDlg::OnRelayReplaySearch(): refused, times \"%s\" to \"%s\".", FixedText(r.szStart).c_str(),
             FixedText(r.szEnd).c_str());
    return std::nullopt;
  }
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  // Only the key's right part is used; the left part is split off and dropped.
  SplitDeviceKey(r.szDevKey, mac, ip);
  search.ip = ip;
  search.channel = r.dwChannel;
  return search;
}

std::vector<RecFileItem> SearchLocalRecords(const std::list<RecSchemeInfo*>& schemes, const PeerRecordSearch& search) {
  std::vector<RecFileItem> items;
  const RecFileQuery form = PeerSearchQuery(search);
  // A request that names one device by its tag gets that device's files, not
  // those of another device at its address.
  const bool tagged = Pelk_IsDeviceTag(search.channel);
  // A device at `ip` always matches when the channel word is no device tag; when it is a tag, the
  // entry's name must also give that tag.
  const auto matches = [&search, tagged](const DevInfo& entry) {
    return search.ip == FixedTextView(entry.IPAddr) && (!tagged || Pelk_DeviceTag(entry.DevName) == search.channel);
  };
  // Searching the first scheme means a device recorded by two schemes is answered only from the
  // first one that matches.
  CRecFileSearch(schemes).SearchFirstScheme(matches, kRecSourceLocal, RecKindOfType(form.nRecType),
                                            RecFileFilterOf(form), items);
  return items;
}

bool ForwardNvrRecordSearch(const PeerRecordSearch& search) {
  const std::optional<std::string> body =
      NvrFileSearchBody(PeerSearchQuery(search), search.page, NvrSearchLayout::kRelay);
  // When the body cannot be built, nothing is sent and the caller refuses.
  if (!body) return false;
  // The device the request names (an NVR by its own record), not another one at its address.
  DevInfo* device = FindDeviceAtAddress(g_lstDevInfo, search.ip.c_str(), search.channel, ServingLookup::kPtz);
  if (device == nullptr || !device->pGimbroCtrl) return false;
  // The device took the search only when the write returns 0.
  return device->pGimbroCtrl->WriteAUXStringEx(device->GimbroId, kNvrFileSearchType, kNvrFileSearchCode, 0,
                                               body->c_str()) == 0;
}

namespace {

// The answer to a search of this client's record folders: the count and the
// entries text, or nothing (refused: no file, or too many to send).
struct LocalAnswer {
  LONG count = 0;
  // The text is set only when at least one file is found, so a search with no results is refused,
  // not answered with a count of 0.
  std::optional<std::string> text;
};

LocalAnswer AnswerOf(const std::list<RecSchemeInfo*>& schemes, const PeerRecordSearch& search) {
  const std::vector<RecFileItem> items = SearchLocalRecords(schemes, search);
  LocalAnswer answer;
  answer.count = static_cast<LONG>(items.size());
  if (!items.empty()) answer.text = PeerSearchText(items);
  return answer;
}

// The answer is sent with the count and the entries text, echoing the request's id, media word and
// target just as a refusal does.
void Answer(const ReplaySearchRequest& request, DWORD word, const LocalAnswer& answer) {
  if (!answer.text) {
    Refuse(request, word);
  } else {
    Pelk_RspReplaySearch(PELK_STATUS_ANSWER, request.dwSearchId, word, &request, request.dwMediaSel, request.dwTarget,
                         answer.count, answer.text->c_str());
  }
}

}  // namespace

void OnRelayReplaySearch(ReplaySearchRequest* record, DWORD word, const PeerSearchForwarder& forward,
                         CBackgroundWorker* worker) {
  if (!record) return;
  // The copy outlives the record, which is deleted at the end of this call even when the answer
  // comes later from the worker.
  const ReplaySearchRequest request = *record;
  const std::optional<PeerRecordSearch> search = ReadPeerSearch(request);
  if (!search) {
    Refuse(request, word);
  } else if (search->local && worker) {
    // The snapshot is shared with the job, so it lives until the worker has finished reading it,
    // while the UI thread stays free to change g_lstRecSchemeInfo.
    auto schemes = std::make_shared<const RecSchemeSnapshot>(g_lstRecSchemeInfo);
    // The first callable runs the search on the worker; the second sends the answer from its
    // result, using the copied request and word.
    worker->Post<LocalAnswer>([schemes, search = *search] { return AnswerOf(schemes->List(), search); },
                              [request, word](LocalAnswer& answer) { Answer(request, word, answer); });
  } else if (search->local) {
    // With no worker, the search walks the live list on this thread before returning.
    Answer(request, word, AnswerOf(g_lstRecSchemeInfo, *search));
  } else if (!forward || !forward(request, *search, word)) {
    Refuse(request, word);
  }
  Pelk_Delete(record, PELK_DELETE_RECORD);
}
