// CRecSchemeManager: the thread and its decision cycle.
#include "records/recording/rec_scheme_manager.h"

#include <cstdio>
#include <cstring>

#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme.h"
#include "records/recording/rec_log_texts.h"
#include "records/recording/rec_scheme_rules.h"
#include "records/recording/record_folders.h"
#include "records/search/rec_folder_tree.h"

using namespace reclog;
using namespace recrules;

struct CRecSchemeManager::Step {
  Step(RecSchemeInfo& s, const RecTime& r, DevInfo& e, DevInfo& d, const RecNow& n)
      : scheme(s), span(r), entry(e), dev(d), now(n) {}
  RecSchemeInfo& scheme;
  const RecTime& span;
  DevInfo& entry;  // the scheme's copy of the device
  DevInfo& dev;    // the device's record in g_lstDevInfo
  const RecNow& now;
  int nTime = 0;  // length of the span in seconds
  std::string devFolder;
  const char* kind = nullptr;
  std::string folder;  // day folder of this cycle
};

CRecSchemeManager::CRecSchemeManager(HWND mainWnd, IRecEnvironment* env, IRecStreams* streams)
    : CRecWorker(kCycleMs, "CRecSchemeManager: Start record thread.", "CRecSchemeManager:Record thread exit... ...",
                 "Forcing killing record thread."),
      m_hMainWnd(mainWnd),
      m_env(env ? *env : SystemRecEnvironment()),
      m_streams(streams ? *streams : ProgramRecStreams()) {}

CRecSchemeManager::~CRecSchemeManager() { StopThread(); }

void CRecSchemeManager::Cycle() {
  CsLock lock(&g_csAppData);
  for (DevInfo& dev : g_lstDevInfo) {
    if (StopRequested()) return;
    if (dev.bRecording == 0) StartAlarmRec(&dev);
  }
  const RecNow now = m_env.Now();
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
    if (StopRequested()) return;
    if (scheme) SchemePass(*scheme, now);
  }
}

void CRecSchemeManager::SchemePass(RecSchemeInfo& scheme, const RecNow& now) {
  if (scheme.OnOff == 0) {
    OnStopRecord(&scheme, scheme.SchemeName, 0);
    return;
  }
  const TimeOfDay t = now.Time();
  for (const RecTime& span : scheme.lstRecTime) {
    if (span.DayOfWeek != now.dayOfWeek && span.DayOfWeek != 8) continue;
    if (span.StartTime < t && t < span.EndTime) {
      for (DevInfo& entry : scheme.lstDev) {
        for (DevInfo& dev : g_lstDevInfo) {
          if (!SameText(dev.DevName, entry.DevName) || !SameText(dev.DevId, entry.DevId)) continue;
          Step step{scheme, span, entry, dev, now};
          step.nTime = span.EndTime.seconds - span.StartTime.seconds;
          if (!DeviceStep(step)) break;
        }
      }
    } else if (t >= span.EndTime) {
      // Stopping is repeated on every cycle until the day changes (a device
      // that was still recording is stopped); it is said once.
      LoopLog().Met(CLoopLog::Key("span over", scheme.SchemeName, std::to_string(span.TimeDuration)), 6,
                    "CRecSchemeManager:pRtspEvent2 stop record, szSchemeName = %s,nTime=%d", scheme.SchemeName,
                    span.TimeDuration);
      OnStopRecord(&scheme, scheme.SchemeName, span.TimeDuration);
    }
  }
}

std::string CRecSchemeManager::DayFolder(const Step& step, int path) const {
  return RecordDayFolder(StoragePath(step.scheme, path), step.devFolder, step.kind, step.now.year, step.now.month,
                         step.now.day);
}

// Makes the day folder of storage path `path`. False when a level of it is a
// symbolic link: nothing is recorded through a link below "Record".
bool CRecSchemeManager::MakeDayFolder(const Step& step, int path) {
  bool linked = false;
  CreateRecordDayFolder(StoragePath(step.scheme, path), step.devFolder, step.kind, step.now.year, step.now.month,
                        step.now.day, &linked);
  if (linked) {
    LoopLog().Met(DeviceKey(step, "linked folder"), 3,
                  "CRecSchemeManager: A record folder is a link, DevName=%s does not record into %s", step.dev.DevName,
                  DayFolder(step, path).c_str());
  }
  return !linked;
}

std::string CRecSchemeManager::DeviceKey(const Step& step, const char* condition) {
  return CLoopLog::Key(condition, step.scheme.SchemeName, step.dev.DevName, step.dev.DevId);
}

// False: the device step gives up for this cycle.
bool CRecSchemeManager::DeviceStep(Step& step) {
  DevInfo& dev = step.dev;
  step.devFolder = RecDeviceFolderName(dev);
  if (step.devFolder.empty()) {
    LoopLog().Met(DeviceKey(step, "folder name"), 3,
                  "CRecSchemeManager: The device name can't name a record folder, DevName=%s", dev.DevName);
    return false;
  }
  step.kind = RecordKindWord(step.scheme.StartType);
  if (!step.kind) {
    LoopLog().Met(CLoopLog::Key("start type", step.scheme.SchemeName), 6,
                  "CRecSchemeManager: The record start type not find. can't crate record storage folder.");
    return false;
  }
  const bool alarmScheme = step.scheme.StartType == 1 || step.scheme.StartType == 2;
  if (alarmScheme) PrepareAlarmStream(step);
  if (!CheckStorage(step)) return false;

  if (!StoragePath(step.scheme, dev.CurStoragePath).empty()) {
    step.folder = DayFolder(step, dev.CurStoragePath);
  } else {
    LoopLog().Met(DeviceKey(step, "no current path"), 6, "CRecSchemeManager: Have't find current storage path.");
  }

  if (dev.bRecording == 0) {
    dev.RecAudioOn = step.scheme.RecAudio;
    dev.RecStreamKind = step.scheme.RecStreamType;
    if (!step.folder.empty() && !MakeDayFolder(step, dev.CurStoragePath)) return false;
    CopyText(dev.RecFolder, step.folder);
    CopyText(step.entry.RecFolder, step.folder);
    if (step.scheme.StartType == 0) StartSchedule(step);
    return true;
  }
  if (EndLostRecording(step)) return true;
  if (step.folder != dev.RecFolder) {
    WriteLog(6, "CRecSchemeManager:Change the storage path... ...");
    if (!step.folder.empty() && !MakeDayFolder(step, dev.CurStoragePath)) return false;
    CopyText(dev.RecFolder, step.folder);
    RestartFile(step, kRestartNewFolder);
  }
  if (alarmScheme && step.now.epochSeconds >= dev.AlarmRecStart + step.scheme.DetRecTime) {
    OnStopAlmRecord(dev.DevName, step.scheme.StartType);
  }
  return true;
}

// Motion and IO schemes keep a stream of the scheme's kind open, buffering the
// pre-record time, so that an alarm records at once.
void CRecSchemeManager::PrepareAlarmStream(Step& step) {
  DevInfo& dev = step.dev;
  const int kind = step.scheme.RecStreamType;
  if (dev.bWatched != 0 && kind == dev.LiveStreamKind) {
    if (m_streams.Kind(dev.pRtspEvent1) == kind) {
      m_streams.SetPreRecTime(dev.pRtspEvent1, step.scheme.PreRecTime, step.scheme.RecAudio);
    } else if (m_streams.Kind(dev.pRtspEvent2) == kind) {
      m_streams.SetPreRecTime(dev.pRtspEvent2, step.scheme.PreRecTime, step.scheme.RecAudio);
    }
    return;
  }
  if (m_streams.Kind(dev.pRtspEvent1) != kind && m_streams.Kind(dev.pRtspEvent2) != kind) {
    LoopLog().Met(DeviceKey(step, "alarm stream"), 6,
                  "CRecSchemeManager:Req the motion alarm record stream. streamtype=%d, DevName=%s", kind, dev.DevName);
    AddWatch(&dev, kind, step.scheme.PreRecTime, step.scheme.RecAudio);
  }
}

// The current storage path and its free space. False: the step gives up.
bool CRecSchemeManager::CheckStorage(Step& step) {
  DevInfo& dev = step.dev;
  const int current = dev.CurStoragePath;
  const std::string path = StoragePath(step.scheme, current);
  if (!path.empty()) {
    uint64_t freeBytes = 0;
    if (!m_env.FreeBytes(path, &freeBytes)) {
      // Unknown is not full: nothing is switched or stopped on a failed query.
      LoopLog().Met(DeviceKey(step, ("unmeasured\n" + path).c_str()), 3,
                    "CRecSchemeManager: Can't read the free space of the storage path, skipped this cycle. DevName=%s, "
                    "StoragePath=%s",
                    dev.DevName, path.c_str());
      return false;
    }
    if (freeBytes / kGiB < kMinFreeBytes / kGiB) return SwitchStorage(step, freeBytes);
    return true;
  }
  if (dev.bRecording == 1) OnStopRecord(&step.scheme, step.scheme.SchemeName, 0);
  for (int n = 1; n <= 3; ++n) {
    if (!StoragePath(step.scheme, n).empty()) {
      TakeFirstPath(step, n);
      return true;
    }
  }
  LoopLog().Met(DeviceKey(step, "no path"), 3,
                "CRecSchemeManager: All storage path is NULL, DevName=%s record can't begin.", dev.DevName);
  return false;
}

// The device's current path names no path of the scheme: it takes the first
// one the scheme sets. Said once, when it changes, with the device, the path
// and the reason: a device that never recorded has none yet (0), a scheme may
// set no path of the device's number, and only a number outside 1 to 3 (a
// damaged device list) is a failure.
void CRecSchemeManager::TakeFirstPath(Step& step, int path) {
  DevInfo& dev = step.dev;
  const int current = dev.CurStoragePath;
  const std::string text = StoragePath(step.scheme, path);
  if (current == 0) {
    WriteLog(
        6, "CRecSchemeManager: DevName=%s takes storage path%d, StoragePath=%s: it had none yet (nCurrentStoragePth=0)",
        dev.DevName, path, text.c_str());
  } else if (current >= 1 && current <= 3) {
    WriteLog(6, "CRecSchemeManager: DevName=%s takes storage path%d, StoragePath=%s: the scheme %s sets no path%d",
             dev.DevName, path, text.c_str(), step.scheme.SchemeName, current);
  } else {
    WriteLog(6,
             "CRecSchemeManager: switch current storage path failed. nCurrentStoragePth=%d, DevName=%s takes storage "
             "path%d, StoragePath=%s",
             current, dev.DevName, path, text.c_str());
  }
  dev.CurStoragePath = path;
}

// The drive of the current path is short of space: on to the scheme's next
// path, or stop a stop-when-full scheme that has none left.
bool CRecSchemeManager::SwitchStorage(Step& step, uint64_t freeBytes) {
  RecSchemeInfo& scheme = step.scheme;
  const int current = step.dev.CurStoragePath;
  const std::string low = "low " + std::to_string(current);
  LoopLog().Met(DeviceKey(step, low.c_str()), 6,
                "CRecSchemeManager:The current storage space = %llu Bytes, less than 5G, nCurDisk=%d",
                static_cast<unsigned long long>(freeBytes), current);
  const StorageDecision decision =
      DecideStorageSwitch(current, !StoragePath(scheme, 1).empty(), !StoragePath(scheme, 2).empty(),
                          !StoragePath(scheme, 3).empty(), scheme.StorageScheme);
  if (decision.stop) {
    OnStopRecord(&scheme, scheme.SchemeName, 0);
    scheme.OnOff = 0;  // in memory only: the file keeps the user's setting
    return false;
  }
  if (decision.target == 0) {
    LoopLog().Met(DeviceKey(step, "only path"), 6,
                  "CRecSchemeManager: Only one storage path, the storage space less than 5G, record will stop.");
    return true;
  }
  SwitchToPath(step, decision.target);
  return true;
}

void CRecSchemeManager::SwitchToPath(Step& step, int path) {
  DevInfo& dev = step.dev;
  const int from = dev.CurStoragePath;
  const std::string oldRoot = StoragePath(step.scheme, from).substr(0, 3);
  dev.CurStoragePath = path;
  WriteLog(6, "CRecSchemeManager:DevName=%s,Disk=%s storage space less than 5G, change the storage disk to path%d",
           dev.DevName, oldRoot.c_str(), path);
  const std::string folder = DayFolder(step, path);
  if (!MakeDayFolder(step, path)) return;
  CopyText(dev.RecFolder, folder);
  RestartFile(step, from == 1 && path == 2   ? kRestartSwitch1To2
                    : from == 2 && path == 3 ? kRestartSwitch2To3
                                             : kRestartSwitch);
}

// A new file in the device's (new) record folder, on the object that records.
void CRecSchemeManager::RestartFile(Step& step, int textCase) {
  DevInfo& dev = step.dev;
  CRtspEvents* objects[2] = {dev.pRtspEvent1, dev.pRtspEvent2};
  for (int i = 0; i < 2; ++i) {
    CRtspEvents* events = objects[i];
    if (!m_streams.IsRecording(events)) continue;
    m_streams.StopRecordFile(events);
    const long streamId = m_streams.StreamId(events);
    const long fileId = m_streams.StartRecord(events, streamId, step.nTime, step.scheme.RecFileTime, dev.RecFolder, 5);
    const RestartTexts& texts = RestartText(textCase);
    if (textCase == kRestartNewFolder) {
      WriteLog(6, texts.object[i], fileId, dev.DevName, dev.RecFolder);
    } else {
      WriteLog(6, texts.object[i], fileId, dev.DevName, streamId, dev.RecFolder);
    }
    return;
  }
  WriteLog(6, "%s", RestartText(textCase).none);
}

bool CRecSchemeManager::BringsFrames(CRtspEvents* events) {
  return events && m_streams.HasMedia(events) && !m_streams.IsLost(events);
}

// The stream stays open (the pull control brings it back by itself); only the
// file ends, closed whole. Said once per loss, with the device's name.
bool CRecSchemeManager::EndLostRecording(Step& step) {
  DevInfo& dev = step.dev;
  CRtspEvents* objects[2] = {dev.pRtspEvent1, dev.pRtspEvent2};
  for (int i = 0; i < 2; ++i) {
    CRtspEvents* events = objects[i];
    if (!events || !m_streams.IsRecording(events) || !m_streams.IsLost(events)) continue;
    WriteLog(3,
             "CRecSchemeManager: the record stream stopped, record ends until it is back. DevName=%s, "
             "pRtspEvent%d StreamId=%ld, SavePath=%s",
             dev.DevName, i + 1, m_streams.StreamId(events), dev.RecFolder);
    m_streams.StopRecord(events);
    dev.bRecording = 0;
    dev.RecSpanId = 0;
    dev.RecSchemeName[0] = '\0';
    ReportRecordState(&dev, 3);
    return true;
  }
  return false;
}

// The start rule of a schedule scheme for a device that does not record.
void CRecSchemeManager::StartSchedule(Step& step) {
  DevInfo& dev = step.dev;
  if (step.folder.empty()) return;  // no folder to record into: nothing starts
  const int kind = step.scheme.RecStreamType;
  CRtspEvents* first = dev.pRtspEvent1;
  CRtspEvents* second = dev.pRtspEvent2;
  auto ready = [&](CRtspEvents* e) { return e && m_streams.Kind(e) == kind && BringsFrames(e); };
  auto showing = [&](CRtspEvents* e) { return e && m_streams.Renders(e) && BringsFrames(e); };
  auto openAndStart = [&](int textCase) {
    if (m_streams.Kind(first) != kind && m_streams.Kind(second) != kind) AddWatch(&dev, kind, 0, 0);
    if (ready(first)) {
      StartOn(step, first, 1, kind, textCase);
    } else if (ready(second)) {
      StartOn(step, second, 2, kind, textCase);
    } else {
      LoopLog().Met(DeviceKey(step, "waiting"), 3, "CRecSchemeManager:DevName=%s waiting record stream", dev.DevName);
    }
  };
  if (dev.bWatched == 0) {
    openAndStart(kStartNotWatched);
  } else if (dev.DevType == 0) {
    if (!m_streams.Renders(first)) return;
    if (!BringsFrames(first)) {
      LoopLog().Met(DeviceKey(step, "media param"), 6,
                    "CRecSchemeManager:Havn't receive media param, DevName=%s , waiting for record.", dev.DevName);
    } else {
      StartOn(step, first, 1, dev.LiveStreamKind, kStartWatchedServer);
    }
  } else if (dev.DevType == 1 || dev.DevType == kDevTypeNvr) {
    if (kind != dev.LiveStreamKind) {
      openAndStart(kStartWatchedOtherKind);
    } else if (showing(first)) {
      StartOn(step, first, 1, dev.LiveStreamKind, kStartWatchedSameKind);
    } else if (showing(second)) {
      StartOn(step, second, 2, dev.LiveStreamKind, kStartWatchedSameKind);
    } else {
      LoopLog().Met(DeviceKey(step, "render stream"), 6,
                    "CRecSchemeManager:Have't find media render stream, record refued.DevName=%s", dev.DevName);
    }
  }
}

void CRecSchemeManager::StartOn(Step& step, CRtspEvents* events, int object, int recordedKind, int textCase) {
  DevInfo& dev = step.dev;
  m_streams.EnableRecord(events, step.scheme.RecAudio);
  const long streamId = m_streams.StreamId(events);
  const long fileId = m_streams.StartRecord(events, streamId, step.nTime, step.scheme.RecFileTime, step.folder, 0);
  const StartTexts& texts = StartText(textCase);
  if (fileId < 1) {
    // Tried again on every cycle while the span lasts: said when it begins
    // to fail (and again when it fails otherwise).
    const std::string key = DeviceKey(step, ("start failed\n" + std::to_string(object) + ' ' + std::to_string(fileId) +
                                             ' ' + std::to_string(streamId))
                                                .c_str());
    char line[1024] = "";
    if (!LoopLog().Active(key)) {
      std::snprintf(line, sizeof line, texts.failed[object - 1], static_cast<int>(fileId), streamId, dev.DevName,
                    step.folder.c_str());
    }
    LoopLog().Met(key, 6, "%s", line);
    return;
  }
  dev.RecStreamKind = recordedKind;
  dev.bRecording = 1;
  dev.RecSpanId = step.span.TimeDuration;
  CopyText(dev.RecSchemeName, step.scheme.SchemeName);
  ReportRecordState(&dev, 2);
  if (texts.successIntId) {
    WriteLog(6, texts.success[object - 1], static_cast<int>(fileId), dev.DevName, step.folder.c_str());
  } else {
    WriteLog(6, texts.success[object - 1], fileId, dev.DevName, step.folder.c_str());
  }
}
