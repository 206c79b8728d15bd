#include "relay/serving/relay_live_video.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/devices/dev_info.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "live/streams/relay_video_session.h"
#include "live/streams/rtsp_events.h"
#include "relay/relay_names.h"

namespace {

constexpr int kDevTypeDecoder = 2;

bool IsMultiChannel(int devType) { return devType == 0 || devType == kDevTypeNvr; }

std::string HostPort(const char* scheme, const DevInfo& device) {
  return std::string(scheme) + "://" + device.IPAddr + ":" + std::to_string(device.VideoPort) + "/";
}

// The stream object to hang the session on: one that runs the asked kind, or
// the one the stream is opened on.
CRtspEvents* RunningKind(DevInfo& device, DWORD stream) {
  for (CRtspEvents* events : {device.pRtspEvent1, device.pRtspEvent2}) {
    if (events->GetStreamId() != 0 && events->GetStreamKind() == static_cast<long>(stream)) return events;
  }
  return nullptr;
}

// True while the stream object serves this client itself: it shows in a pane
// or a view of the alarm window or map, or it records.
bool UsedHere(const CRtspEvents& events) {
  return events.IsRendering() || events.Player(2) != nullptr || events.Player(3) != nullptr || events.IsRecording() ||
         events.IsManualRecording();
}

}  // namespace

namespace {

// How a record answers a request's channel word: as the device it names (its
// channel, or its tag), as the single device at the key's address that any
// plain channel word reaches, or not at all.
enum class Fit { kNo, kNamed, kSingle };

Fit FitOf(const DevInfo& device, DWORD channel, ServingLookup lookup) {
  // Decoders are not served (the served device list leaves them out).
  if (device.DevType == kDevTypeDecoder) return Fit::kNo;
  if (lookup == ServingLookup::kVideo && !device.nOnline) return Fit::kNo;
  if (!IsMultiChannel(device.DevType)) {
    if (Pelk_IsDeviceTag(channel)) return Pelk_DeviceTag(device.DevName) == channel ? Fit::kNamed : Fit::kNo;
    return Fit::kSingle;
  }
  if (Pelk_IsDeviceTag(channel)) return Fit::kNo;
  // An NVR channel's number ends its name "Channel-n"; a video server's
  // stream is the last digit of "Name-Stream1" .. "Name-Stream5", as the
  // viewing side asks for it.
  const bool nvr = device.DevType == kDevTypeNvr;
  const int number = nvr ? NameNumber(device.DevName) : LastCharNumber(device.DevName);
  const bool numbered = number == static_cast<int>(channel);
  switch (lookup) {
    case ServingLookup::kVideo:
      if (nvr && device.CurNVRChannel == 0) return Fit::kNo;
      return numbered ? Fit::kNamed : Fit::kNo;
    case ServingLookup::kClose:
      if (nvr && std::strncmp(device.DevName, "Channel", 7) != 0) return Fit::kNo;
      return numbered ? Fit::kNamed : Fit::kNo;
    case ServingLookup::kPtz:
      // An NVR is steered through its own record.
      if (nvr) return device.CurNVRChannel < 1 ? Fit::kNamed : Fit::kNo;
      return numbered ? Fit::kNamed : Fit::kNo;
  }
  return Fit::kNo;
}

}  // namespace

DevInfo* FindServingDevice(std::list<DevInfo>& devices, const char* key, DWORD channel, ServingLookup lookup,
                           const char* localMac) {
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(key, mac, ip);
  if (!localMac || std::strcmp(mac, localMac) != 0) return nullptr;
  return FindDeviceAtAddress(devices, ip, channel, lookup);
}

DevInfo* FindDeviceAtAddress(std::list<DevInfo>& devices, const char* ip, DWORD channel, ServingLookup lookup) {
  if (!ip) return nullptr;
  // Several devices can share the address: the one the request names, else
  // the only single device there. Two that fit alike are never guessed
  // between - another device's video is never served.
  DevInfo* named = nullptr;
  DevInfo* single = nullptr;
  int namedCount = 0;
  int singleCount = 0;
  for (DevInfo& device : devices) {
    if (std::strcmp(device.IPAddr, ip) != 0) continue;
    switch (FitOf(device, channel, lookup)) {
      case Fit::kNamed:
        if (namedCount++ == 0) named = &device;
        break;
      case Fit::kSingle:
        if (singleCount++ == 0) single = &device;
        break;
      case Fit::kNo: break;
    }
  }
  if (namedCount > 0) return namedCount == 1 ? named : nullptr;
  return singleCount == 1 ? single : nullptr;
}

std::string RelayStreamAddress(const DevInfo& device, const std::string& suffix) {
  const bool cif = std::strcmp(device.Resolution, "cif") == 0;
  switch (device.VisitMod) {
    case 0:
      if (device.DevType == 1) return HostPort("rtsp", device) + "mpeg4" + suffix;
      return HostPort("rtsp", device) + (cif ? "h264cif" : "h264-" + suffix);
    case 1:
      if (device.DevType == kDevTypeNvr) {
        return HostPort("vmq", device) + "mpeg4" + suffix + "-" + std::to_string(device.CurNVRChannel);
      }
      if (device.DevType == 1) return HostPort("vmq", device) + "mpeg4" + suffix;
      return HostPort("vmq", device) + (cif ? "h264cif" : "h264-" + suffix);
    case 2:
      if (device.DevType == 1) return "mpeg4" + suffix;
      return cif ? "mpeg4cif" : "mpeg4";
    default: return {};
  }
}

BOOL OpenRelayLiveVideo(DevInfo& device, const RelayRequestRecord& request, DWORD word) {
  if (!device.pRtspEvent1 || !device.pRtspEvent2) return FALSE;
  if (g_bUseLoginSvr && device.DevSN[0] == '\0' && device.VisitMod == 2) return FALSE;
  DevInfo* entry = FindDevInfo(device.DevName, device.DevId);
  if (!entry) return FALSE;
  const std::string suffix = request.dwStream == 0 ? "cif" : "";
  BOOL opened = FALSE;
  CRtspEvents* target = RunningKind(*entry, request.dwStream);
  if (!target) {
    const std::string address = RelayStreamAddress(*entry, suffix);
    const bool onMain = entry->pRtspEvent1->GetStreamId() == 0 || entry->pRtspEvent2->GetStreamId() != 0;
    target = onMain ? entry->pRtspEvent1 : entry->pRtspEvent2;
    // An object that runs another kind is reopened: its old pull ends first.
    if (target->GetStreamId() != 0) target->StopAllThread();
    CStrevaCtrl* ctrl = target->StrevaCtrl();
    long id = 0;
    if (ctrl) {
      id = entry->VisitMod == 2 ? ctrl->OpenStreamEx(entry->DevSN, static_cast<unsigned short>(entry->VideoPort),
                                                     address, entry->LoginName, entry->LoginPsw, entry->RtpOverRtsp)
                                : ctrl->OpenStream(address, entry->LoginName, entry->LoginPsw, entry->RtpOverRtsp);
    }
    WriteLog(6, "CVistarelDlg::OpenRelayLiveVideo(): open stream %s, DevName=%s, StreamId=%ld", address.c_str(),
             entry->DevName, id);
    if (id < 1) id = 0;
    (onMain ? entry->MainStreamId : entry->SubStreamId) = static_cast<int>(id);
    target->SetStreamInfo(id, static_cast<long>(request.dwStream), 0, 0);
    target->SetDevType(entry->DevType);
    if (id == 0) target = nullptr;
  }
  if (target) {
    auto session = std::make_unique<CRelayVideoSession>(entry);
    session->Set(request.szDevKey, request.dwStream, request.dwChannel, request.dwWord3, word);
    target->AttachRelaySession(std::move(session));
    opened = TRUE;
  }
  // What the peer asked for is kept apart from the stored resolution: a peer's
  // request never changes the local panes' streams or DevInfo.xml.
  CopyFixedText(entry->RelayStreamSuffix, suffix.c_str());
  return opened;
}

LRESULT OnRelayVideoRequest(RelayRequestRecord* record, DWORD word, const char* localMac) {
  if (!record) return 1;
  DevInfo* device =
      FindServingDevice(g_lstDevInfo, record->szDevKey, record->dwChannel, ServingLookup::kVideo, localMac);
  if (!device || !OpenRelayLiveVideo(*device, *record, word)) {
    WriteLog(6, "CVistarelDlg::OnRelayVideoRequest(): refused, key=%s, channel=%u", record->szDevKey,
             record->dwChannel);
    Pelk_RspDeviceVideo(PELK_STATUS_REFUSED, record->szDevKey, record->dwStream, record->dwChannel, record->dwWord3,
                        word, nullptr, nullptr);
  }
  Pelk_Delete(record, PELK_DELETE_RECORD);
  return 1;
}

void OnRelayVideoClose(RelayRequestRecord* record, DWORD word, const char* localMac) {
  if (!record) return;
  const RelayRequestRecord request = *record;
  Pelk_Delete(record, PELK_DELETE_RECORD);
  DevInfo* device =
      FindServingDevice(g_lstDevInfo, request.szDevKey, request.dwChannel, ServingLookup::kClose, localMac);
  if (!device) return;
  for (CRtspEvents* events : {device->pRtspEvent1, device->pRtspEvent2}) {
    if (!events || !events->IsRelayServing() || events->GetStreamKind() != static_cast<long>(request.dwStream))
      continue;
    const CRelayVideoSession* session = events->RelaySession();
    if (!session || word == 0 || session->Word(3) != word) continue;
    // The last peer of the stream left. What only the peers needed stops with
    // them (its pump and its connection to the camera), also while the device
    // shows here on its other stream object.
    if (!UsedHere(*events)) {
      WriteLog(6, "CVistarelDlg::OnRelayVideoClose(): no peer and no pane needs stream id %ld of %s, stopped",
               events->GetStreamId(), device->DevName);
      events->StopAllThread();
      (events == device->pRtspEvent1 ? device->MainStreamId : device->SubStreamId) = 0;
    }
    events->CloseRelayVideo();
  }
}

void StopRelayServedStreams() {
  for (DevInfo& device : g_lstDevInfo) {
    for (CRtspEvents* events : {device.pRtspEvent1, device.pRtspEvent2}) {
      if (!events || !events->IsRelayServing()) continue;
      events->StopAllThread();
      events->CloseRelayVideo();
      (events == device.pRtspEvent1 ? device.MainStreamId : device.SubStreamId) = 0;
    }
  }
}
