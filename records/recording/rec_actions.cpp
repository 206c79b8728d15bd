// CRecSchemeManager: the actions on one device (open a stream for recording,
// start and stop alarm and scheme recordings, report record states).
#include <cstdio>
#include <cstring>

#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme.h"
#include "records/recording/rec_scheme_manager.h"
#include "records/recording/rec_scheme_rules.h"
#include "records/recording/rec_state_report.h"
#include "records/recording/rec_stream_address.h"

using namespace recrules;

namespace {

// The first record of the list that is the device itself: the same name (not
// an NVR channel), or the same NVR address and channel.
DevInfo* FindOwnRecord(const DevInfo& dev) {
  // The record itself; else the record a copy names: a camera's or video
  // server stream's by its name, an NVR channel's by its NVR's address and
  // its channel. An NVR at a camera's address is never the camera's (its own
  // record has channel 0 too): the camera's stream is not opened on the NVR's
  // stream objects, nor logged under its name.
  for (DevInfo& each : g_lstDevInfo) {
    // The first pass wants both the same name and the same id, so a device that is itself in the
    // list finds its own record before any copy can match.
    if (SameText(each.DevName, dev.DevName) && SameText(each.DevId, dev.DevId)) return &each;
  }
  for (DevInfo& each : g_lstDevInfo) {
    // A device that is not an NVR matches the first record of its name that is not an NVR. An NVR
    // matches only an NVR record with the same address and the same current channel.
    if (dev.DevType != kDevTypeNvr) {
      if (SameText(each.DevName, dev.DevName) && each.DevType != kDevTypeNvr) return &each;
    } else if (SameText(each.IPAddr, dev.IPAddr) && each.DevType == kDevTypeNvr &&
               each.CurNVRChannel == dev.CurNVRChannel) {
      return &each;
    }
  }
  return nullptr;
}

bool AlarmWaits(const RecSchemeInfo& scheme, const DevInfo& dev) {
  // StartType 1 waits on a motion alarm value of 14, and StartType 2 on an IO alarm value of 15 or
  // 16. Any other start type never starts an alarm recording.
  if (scheme.StartType == 1) return dev.nMotionAlarm == 14;
  if (scheme.StartType == 2) return dev.nIOAlarm == 15 || dev.nIOAlarm == 16;
  return false;
}

bool SpanRuns(const RecTime& span, const RecNow& now) {
  const TimeOfDay t = now.Time();
  // A DayOfWeek of 8 matches every day. Both time bounds are exclusive, so a span does not run at
  // its exact start or end time.
  return (span.DayOfWeek == now.dayOfWeek || span.DayOfWeek == 8) && span.StartTime < t && t < span.EndTime;
}

}  // namespace

int CRecSchemeManager::AddWatch(DevInfo* dev, int kind, int preSeconds, int audio) {
  if (!dev) {
    WriteLog(-2, "CRecSchemeManager Action AddWatch refused. decive info is NULL");
    return -1;
  }
  // With a login server in use, a device with an empty serial number and VisitMod 2 is refused
  // with -1, whereas a device without its own record gives 0.
  if (g_bUseLoginSvr && dev->DevSN[0] == '\0' && dev->VisitMod == 2) return -1;
  DevInfo* own = FindOwnRecord(*dev);
  if (!own) return 0;
  const RecStreamOpen open = RecordStreamOpen(*own, *dev, kind);
  const std::string& address = open.byHost ? open.path : open.url;

  int object = 1;
  CRtspEvents* events = own->pRtspEvent1;
  // Object 1 is used when pRtspEvent1 exists and carries no stream id. Otherwise object 2 is used
  // on the same terms, and when both are busy or missing the call returns 0.
  if (m_streams.StreamId(own->pRtspEvent1) != 0 || !own->pRtspEvent1) {
    if (m_streams.StreamId(own->pRtspEvent2) != 0 || !own->pRtspEvent2) {
      LoopLog().Met(CLoopLog::Key("add stream busy", own->DevName, own->DevId), 6,
                    "CRecSchemeManager:Add stream refused,RtspEvent1 and RtspEvent2 is using. URL=%s", address.c_str());
      return 0;
    }
    object = 2;
    events = own->pRtspEvent2;
  }
  const long streamId = m_streams.Open(events, open);
  // A failed open still returns the object number that was tried, not 0.
  if (streamId < 1) {
    // Tried again on later cycles: said when it begins to fail.
    LoopLog().Met(CLoopLog::Key("add stream failed", own->DevName, own->DevId, std::to_string(streamId)), 6,
                  "CRecSchemeManager:Add stream failed, error=%d, URL=%s", static_cast<int>(streamId), address.c_str());
    return object;
  }
  (object == 1 ? own->MainStreamId : own->SubStreamId) = static_cast<int>(streamId);
  m_streams.SetStreamInfo(events, streamId, kind, preSeconds, audio);
  m_streams.SetDevType(events, own->DevType);
  own->RecStreamKind = kind;
  dev->RecStreamKind = kind;
  if (dev != own) {
    (object == 1 ? dev->pRtspEvent1 : dev->pRtspEvent2) = events;
    (object == 1 ? dev->MainStreamId : dev->SubStreamId) = static_cast<int>(streamId);
  }
  WriteLog(6, "CRecSchemeManager:Add stream success, URL=%s, pRtspEvent%d set StreamId=%ld, CurStreamType=%d",
           address.c_str(), object, streamId, kind);
  return object;
}

int CRecSchemeManager::StartAlarmRec(DevInfo* dev) {
  if (!dev) return 0;
  const RecNow now = m_env.Now();
  RecSchemeInfo* scheme = nullptr;
  const RecTime* span = nullptr;
  DevInfo* entry = nullptr;
  // Takes the first enabled scheme whose alarm is waiting on this device, that has a running span
  // and that lists the device by name. The scheme, span and entry are set together, so all three
  // are found or none is.
  for (RecSchemeInfo* each : g_lstRecSchemeInfo) {
    if (!each || each->OnOff == 0 || !AlarmWaits(*each, *dev)) continue;
    for (const RecTime& time : each->lstRecTime) {
      if (!SpanRuns(time, now)) continue;
      for (DevInfo& candidate : each->lstDev) {
        if (SameText(candidate.DevName, dev->DevName)) {
          scheme = each;
          span = &time;
          entry = &candidate;
          break;
        }
      }
      if (entry) break;
    }
    if (entry) break;
  }
  if (!entry) return 0;
  // The cycle names the folder on its first pass over the device's span.
  const std::string key = CLoopLog::Key(scheme->SchemeName, dev->DevName, dev->DevId);
  if (entry->RecFolder[0] == '\0') {
    LoopLog().Met("alarm folder\n" + key, 6,
                  "CRecSchemeManager::StartAlarmRec(): The record folder is not ready, alarm record waits. DevName=%s",
                  dev->DevName);
    return 0;
  }
  const int kind = scheme->RecStreamType;
  // An object qualifies when its stream kind equals the scheme's stream type and it brings frames;
  // object 1 is preferred over object 2.
  auto ready = [&](CRtspEvents* e) { return e && m_streams.Kind(e) == kind && BringsFrames(e); };
  CRtspEvents* events = ready(dev->pRtspEvent1)   ? dev->pRtspEvent1
                        : ready(dev->pRtspEvent2) ? dev->pRtspEvent2
                                                  : nullptr;
  if (!events) {
    LoopLog().Met("alarm stream\n" + key, 6,
                  "CRecSchemeManager::StartAlarmRec(): Start alarm record failed. haven't find RtspEvnt.");
    return 0;
  }
  const int object = events == dev->pRtspEvent1 ? 1 : 2;
  // Audio is enabled on the object before StartRecord begins the file with the scheme's alarm
  // duration, file length, folder and pre-record time.
  m_streams.EnableRecord(events, scheme->RecAudio);
  const long streamId = m_streams.StreamId(events);
  const long fileId = m_streams.StartRecord(events, streamId, scheme->DetRecTime, scheme->RecFileTime, entry->RecFolder,
                                            scheme->PreRecTime);
  if (fileId <= 0) {
    LoopLog().Met("alarm start\n" + key + std::to_string(object) + ' ' + std::to_string(fileId), 6,
                  "CRecSchemeManager::StartAlarmRec():pRtspEvent%d start alarm record failed.error=%d, StreamId=%ld, "
                  "DevName=%s, SavePath=%s",
                  object, static_cast<int>(fileId), streamId, dev->DevName, entry->RecFolder);
    return 0;
  }
  WriteLog(6, "CRecSchemeManager::StartAlarmRec():pRtspEvent%d start alarm record success. DevName=%s, SavePath=%s",
           object, dev->DevName, entry->RecFolder);
  WriteLog(6, "CRecSchemeManager::StartAlarmRec(): Create IFrame, lGimbroId=%ld", static_cast<long>(dev->GimbroId));
  // Asks for a key frame on stream 1 - LiveStreamKind of the device.
  m_streams.CreateIFrame(*dev, 1 - dev->LiveStreamKind);
  dev->bRecording = 1;
  dev->RecStreamKind = kind;
  dev->AlarmRecStart = now.epochSeconds;
  CopyText(dev->RecSchemeName, scheme->SchemeName);
  dev->RecSpanId = span->TimeDuration;
  // Returns 0 whether or not the recording started; the outcome shows only in bRecording, the
  // device fields and the logs.
  return 0;
}

void CRecSchemeManager::OnStopAlmRecord(const char* devName, int startType) {
  if (!devName) return;
  WriteLog(3, "CRecSchemeManager:Stop alarm record, DevName=%s", devName);
  for (DevInfo& dev : g_lstDevInfo) {
    // Compares at most sizeof DevName bytes, so every record carrying the name is handled, not
    // just the first.
    if (std::strncmp(dev.DevName, devName, sizeof dev.DevName) != 0) continue;
    // Only the first object that has a stream and is recording is stopped. The device's record
    // fields are cleared either way, and only the alarm field that matches startType is reset.
    if (m_streams.StreamId(dev.pRtspEvent1) != 0 && m_streams.IsRecording(dev.pRtspEvent1)) {
      WriteLog(6, "CRecSchemeManager::OnStopAlmRecord(): RtspEvent1 Stop Record, DevName=%s", dev.DevName);
      m_streams.StopRecord(dev.pRtspEvent1);
    } else if (m_streams.StreamId(dev.pRtspEvent2) != 0 && m_streams.IsRecording(dev.pRtspEvent2)) {
      WriteLog(6, "CRecSchemeManager::OnStopAlmRecord(): RtspEvent2 Stop Record, DevName=%s", dev.DevName);
      m_streams.StopRecord(dev.pRtspEvent2);
    }
    dev.bRecording = 0;
    dev.RecSpanId = 0;
    if (startType == 1) dev.nMotionAlarm = 0;
    if (startType == 2) dev.nIOAlarm = 0;
    dev.RecSchemeName[0] = '\0';
  }
}

void CRecSchemeManager::OnStopRecord(RecSchemeInfo* scheme, const char* schemeName, int span) {
  if (!scheme || !schemeName) return;
  for (const DevInfo& entry : scheme->lstDev) {
    for (DevInfo& dev : g_lstDevInfo) {
      if (!SameText(dev.DevName, entry.DevName) ||
          std::strncmp(dev.RecSchemeName, schemeName, sizeof dev.RecSchemeName) != 0) {
        continue;
      }
      // A positive span that differs from the device's RecSpanId returns from the whole method, so
      // later devices and entries are left untouched.
      if (span > 0 && span != dev.RecSpanId) return;
      CRtspEvents* objects[2] = {dev.pRtspEvent1, dev.pRtspEvent2};
      for (int i = 0; i < 2; ++i) {
        CRtspEvents* events = objects[i];
        if (!events) continue;
        if (m_streams.StreamId(events) != 0 && m_streams.IsRecording(events)) {
          WriteLog(6, "CRecSchemeManager::OnStopRecord(): RtspEvent%d Stop Record, DevName=%s", i + 1, dev.DevName);
          m_streams.StopRecord(events);
        }
        // An object that is still rendering keeps its stream and id. Otherwise its threads are
        // stopped unless it feeds a relay, its decoders are closed and its stream id on the device
        // is cleared.
        if (m_streams.Renders(events)) continue;
        WriteLog(6, "CRecSchemeManager::OnStopRecord(): RtspEvent%d Stop decoder delete stream id=%d, DevName=%s",
                 i + 1, static_cast<int>(m_streams.StreamId(events)), dev.DevName);
        if (!m_streams.FeedsRelay(events)) m_streams.StopAllThread(events);
        m_streams.CloseAllDecoder(events);
        (i == 0 ? dev.MainStreamId : dev.SubStreamId) = 0;
      }
      dev.bRecording = 0;
      dev.RecSpanId = 0;
      dev.nMotionAlarm = 0;
      dev.nIOAlarm = 0;
      dev.RecSchemeName[0] = '\0';
      ReportRecordState(&dev, 3);
    }
  }
}

// Hands the report on with the local MAC and the main window handle; a null device reports
// nothing.
void CRecSchemeManager::ReportRecordState(DevInfo* dev, int state) {
  // The device images and the record-scheme page belong to the UI thread.
  if (dev) ReportDeviceRecordState(m_strLocalMac, *dev, state, m_hMainWnd);
}
