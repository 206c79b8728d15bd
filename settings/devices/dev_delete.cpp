/*
 * Takes device records out of g_lstDevInfo and undoes what depends on them. Going finds the
 * positions of the records to remove while holding g_csAppData. RemoveDeviceRecords unbinds those
 * records from the TV wall, moves them out of the list under the lock and tells the trees. It then
 * runs CleanUp on each moved copy without the lock, and CleanUp stops the panes, replays and both
 * stream objects through EndStream. DeleteDeviceRecords first writes the device file without the
 * records, then removes them and has SaveDeviceRemoval forget them in the stores. Stopped uses are
 * collected, without duplicates, in the host's shared list.
 */
#include "settings/devices/dev_delete.h"

#include <algorithm>
#include <list>
#include <vector>

#include "core/config_files/config_xml.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "live/streams/rtsp_events.h"
#include "maker/gimbro/gimbro.h"
#include "pelk/pelk.h"
#include "settings/devices/dev_form.h"

namespace {

// The log prefix names the page handler behind the removal: the delete button for kDelete, the
// modify button for any other kind.
const char* Caller(DevRemoval kind) {
  return kind == DevRemoval::kDelete ? "CSettingDevInfoDlg::OnBnClickedBtnDevDel()"
                                     : "CSettingDevInfoDlg::OnBnClickedBtnDevModify()";
}

// Step 2 for one stream object (number 1 main, 2 sub).
void EndStream(DevInfo& dev, int number, DevRemoval kind, const DevRemovalHost& host) {
  // Number 1 picks the main stream object; any other number picks the sub one.
  CRtspEvents* events = number == 1 ? dev.pRtspEvent1 : dev.pRtspEvent2;
  if (events == nullptr) return;
  const char* caller = Caller(kind);
  // A recording is stopped only while the object has a stream id; bRecording is cleared and the
  // host is told only after StopRecord returns.
  if (events->GetStreamId() != 0 && events->IsRecording()) {
    WriteLog(6, "%s: RtspEvent%d Stop Record, DevName=%s", caller, number, dev.DevName);
    events->StopRecord();
    dev.bRecording = 0;
    if (host.recordingEnded) host.recordingEnded(dev);
  }
  // The relay check does not depend on the stream id, so a served relay video is closed even when
  // no stream is open.
  if (events->IsRelayServing()) {
    WriteLog(6, "%s: RtspEvent%d close the relay video, DevName=%s", caller, number, dev.DevName);
    events->CloseRelayVideo();
    NoteStoppedUse(*host.stopped, kMsgStoppedRelayVideo, dev.DevName);
  }
  // A stream kept open stays running and keeps its id; otherwise its threads stop, then its
  // decoders close, and the matching id (MainStreamId for 1, SubStreamId for 2) is set to 0.
  if (events->GetStreamId() != 0 && !events->IsKeptOpen()) {
    WriteLog(6, "%s: RtspEvent%d Stop decoder delete stream id=%d, DevName=%s", caller, number,
             static_cast<int>(events->GetStreamId()), dev.DevName);
    events->StopAllThread();
    events->CloseAllDecoder();
    (number == 1 ? dev.MainStreamId : dev.SubStreamId) = 0;
  }
}

// Runs on a record that has already left the list, so the hooks it calls may wait or take window
// locks without g_csAppData.
void CleanUp(DevInfo& dev, DevRemoval kind, const DevRemovalHost& host) {
  if (dev.bWatched != 0 && host.stopWatch) host.stopWatch(dev, kind == DevRemoval::kDelete ? 0 : 1);
  if (host.stopReplays && host.stopReplays(dev, kind)) NoteStoppedUse(*host.stopped, kMsgStoppedReplay, dev.DevName);
  EndStream(dev, 1, kind, host);
  EndStream(dev, 2, kind, host);
  // The folder and file names are emptied only after both streams have stopped their recordings.
  dev.RecFolder[0] = '\0';
  dev.RecFileName[0] = '\0';
  if (host.removeFromMaintenance) host.removeFromMaintenance(dev);
  if (dev.pGimbroCtrl != nullptr) dev.pGimbroCtrl->RemoveDevice(dev.GimbroId);
  // A changed device keeps its map point (it follows the new record).
  if (host.removeMapPoint && kind == DevRemoval::kDelete) host.removeMapPoint(dev.DevName);
  if (kind == DevRemoval::kDelete) {
    // An NVR is reported as a change of the device list; any other type is reported offline under
    // a key built from this client's MAC and the record's address, on the channel RelayChannelOf
    // gives.
    if (dev.DevType == kDevFormNvr) {
      Pelk_NotifyUpdateDeviceList();
    } else {
      const std::string key = FormatDeviceKey(host.localMac.c_str(), dev.IPAddr);
      Pelk_ReportDeviceState(key.c_str(), RelayChannelOf(dev), PELK_STATE_OFFLINE);
    }
  }
  WriteLog(6, "%s: device channel removed, DevName=%s, GimbroId=%ld, ip=%s", Caller(kind), dev.DevName,
           static_cast<long>(dev.GimbroId), dev.IPAddr);
}

}  // namespace

// Entries compare on text id, device and decoder together, so a second stop of the same kind for
// the same DevName adds nothing.
void NoteStoppedUse(StoppedUses& uses, UINT textId, const std::string& device, const std::string& decoder) {
  const StoppedUse use{textId, device, decoder};
  if (std::find(uses.begin(), uses.end(), use) == uses.end()) uses.push_back(use);
}

// Pelk_ChannelWord derives the channel from the type and the name; its result is widened to long.
long RelayChannelOf(const DevInfo& dev) { return static_cast<long>(Pelk_ChannelWord(dev.DevType, dev.DevName)); }

namespace {

// Which records go. Only the UI thread adds or erases records, so the
// positions stay valid until they are erased.
std::vector<std::list<DevInfo>::iterator> Going(const DevRecordMatch& match, bool every) {
  std::vector<std::list<DevInfo>::iterator> going;
  CsLock lock(&g_csAppData);
  for (auto it = g_lstDevInfo.begin(); it != g_lstDevInfo.end(); ++it) {
    if (!match(*it)) continue;
    going.push_back(it);
    // Without every, the walk ends at the first match that is not a video server or NVR. For
    // example, matches IPC A then IPC B give only A, while the five channels of a video server all
    // go.
    if (!every && it->DevType != kDevFormDvs && it->DevType != kDevFormNvr) break;
  }
  return going;
}

}  // namespace

DevRecordMatch CloudAddressMatch(const std::string& domain) {
  // The domain is captured by value; a record matches only when nPltDev is nonzero and its
  // DevDomainName text equals the domain exactly.
  return [domain](const DevInfo& dev) { return dev.nPltDev != 0 && FixedTextView(dev.DevDomainName) == domain; };
}

std::vector<const DevInfo*> RecordsToRemove(const DevRecordMatch& match, bool every) {
  std::vector<const DevInfo*> records;
  // The pointers are handed out after the lock is released and point at live list nodes until
  // those nodes are erased.
  for (auto it : Going(match, every)) records.push_back(&*it);
  return records;
}

int RemoveDeviceRecords(const DevRecordMatch& match, DevRemoval kind, const DevRemovalHost& host, bool every,
                        std::vector<DevInfo>* removedRecords) {
  // The positions are taken once; the erase below uses them without running the match again.
  const std::vector<std::list<DevInfo>::iterator> going = Going(match, every);
  // The TV wall finds a monitor's camera through the list: it lets the
  // records go while they are still there. A changed device's monitors keep
  // it and follow the new record.
  if (host.unbindDevice && kind == DevRemoval::kDelete) {
    for (auto it : going) host.unbindDevice(it->DevId);
  }
  std::vector<DevInfo> removed;
  removed.reserve(going.size());
  {
    CsLock lock(&g_csAppData);
    for (auto it : going) {
      // Each record is moved out before its node is erased, so the copy carries the stream
      // pointers that CleanUp still needs.
      removed.push_back(std::move(*it));
      g_lstDevInfo.erase(it);
    }
  }
  // The trees are rebuilt only when something went, and before any clean-up redraws them.
  if (!removed.empty() && host.listChanged) host.listChanged();
  if (removedRecords != nullptr) {
    for (const DevInfo& dev : removed) {
      DevInfo key;  // the stores find a record by its key and type alone
      CopyFixedText(key.DevId, dev.DevId);
      CopyFixedText(key.DevName, dev.DevName);
      CopyFixedText(key.IPAddr, dev.IPAddr);
      key.DevType = dev.DevType;
      key.CurNVRChannel = dev.CurNVRChannel;
      removedRecords->push_back(key);
    }
  }
  // Clean-up runs after the lock is released, once per record, in list order.
  for (DevInfo& dev : removed) CleanUp(dev, kind, host);
  return static_cast<int>(removed.size());
}

std::string SaveDeviceRemoval(const DevRemovalHost& host, const std::vector<DevInfo>& gone) {
  // Each record's DevId and DevName are dropped from the former keys first; the result is
  // ForgetDevice's, the first store not written or empty.
  for (const DevInfo& dev : gone) ForgetFormerKeys(FixedTextView(dev.DevId), FixedTextView(dev.DevName));
  return ForgetDevice(host.references, gone);
}

int DeleteDeviceRecords(const DevRecordMatch& match, const DevRemovalHost& host, bool every, std::string* unsaved) {
  // This only looks at the records; RemoveDeviceRecords runs the match again after the file is
  // written, so the list must not change in between.
  const std::vector<const DevInfo*> going = RecordsToRemove(match, every);
  if (going.empty()) return 0;
  // "DevInfo.xml" first: until it no longer lists the device, nothing of it
  // changes, so that a crash at any moment finds it wholly there or wholly gone.
  switch (SaveDevInfoAsChanged(going, {})) {
    case DevListSave::kWritten: break;
    case DevListSave::kCancelled: return kDeleteCancelled;
    case DevListSave::kNotWritten:
      WriteLog(3, "CSettingDevInfoDlg::OnBnClickedBtnDevDel(): DevInfo.xml could not be written, %s stays as it is",
               going.front()->DevName);
      return kDeleteNotWritten;
  }
  std::vector<DevInfo> gone;
  const int removed = RemoveDeviceRecords(match, DevRemoval::kDelete, host, every, &gone);
  const std::string failed = SaveDeviceRemoval(host, gone);
  // unsaved may be null; the count is returned even when a store could not be written.
  if (unsaved != nullptr) *unsaved = failed;
  return removed;
}
