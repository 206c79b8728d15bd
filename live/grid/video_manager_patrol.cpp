// CVideoManagerDlg: the patrol slots of the panes, the patrol button, the
// one-second patrol timer and the points it posts.
#include <chrono>
#include <cstring>

#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "live/grid/grid_rules.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/patrol/patrol_info.h"
#include "live/patrol/patrol_keys.h"

namespace {

constexpr unsigned kLog = 6;

}  // namespace

// Takes the patrol lock so that the timer thread never calls a tick while it is being replaced.
void CVideoManagerDlg::SetPatrolTick(PatrolTick tick) {
  std::lock_guard<std::mutex> lock(m_PatrolLock);
  m_PatrolTick = std::move(tick);
}

// Deadlines advance from one fixed start, so a slow tick does not shift later ones: a 200 ms tick
// at t0+1 s still leaves the next at t0+2 s. The tick runs holding both m_TimerMutex and
// m_PatrolLock, and gets every slot and the grid's window handle.
void CVideoManagerDlg::PatrolTimerLoop() {
  std::unique_lock<std::mutex> timer(m_TimerMutex);
  auto next = std::chrono::steady_clock::now();
  while (!m_bTimerStop) {
    next += std::chrono::milliseconds(1000);
    if (m_TimerWake.wait_until(timer, next, [this] { return m_bTimerStop; })) break;
    std::lock_guard<std::mutex> lock(m_PatrolLock);
    if (m_PatrolTick) m_PatrolTick(m_PatrolSlots, GetSafeHwnd());
  }
}

// The flag is set under m_TimerMutex before the notify, so the loop cannot miss it between
// checking the predicate and waiting. The join then waits for any running tick to finish.
void CVideoManagerDlg::StopPatrolTimer() {
  {
    std::lock_guard<std::mutex> timer(m_TimerMutex);
    m_bTimerStop = true;
  }
  m_TimerWake.notify_all();
  if (m_PatrolTimer.joinable()) m_PatrolTimer.join();
}

// The caller must hold m_PatrolLock. A pane out of range also gives null, but without a log.
PatrolSlot* CVideoManagerDlg::SlotForChange(int pane) {
  if (!m_bInited) {
    WriteLog(5, "Error , Function Interface Not Init");
    return nullptr;
  }
  return pane >= 0 && pane < kPaneCount ? &m_PatrolSlots[pane] : nullptr;
}

// Refuses an active slot or one without points (-1). OnPatrol relies on this for panes whose plan
// gave no points.
int CVideoManagerDlg::StartPatrol(int pane) {
  std::lock_guard<std::mutex> lock(m_PatrolLock);
  PatrolSlot* slot = SlotForChange(pane);
  if (!slot || slot->bActive || slot->lstPoints.empty()) return -1;
  WriteLog(kLog, "Start Patrol %d", pane);
  slot->bActive = true;
  return 0;
}

// Clears the points too, so a later start needs them added again. nCurPoint -1 means no point is
// shown yet.
int CVideoManagerDlg::StopPatrol(int pane) {
  std::lock_guard<std::mutex> lock(m_PatrolLock);
  PatrolSlot* found = SlotForChange(pane);
  if (!found) return -1;
  PatrolSlot& slot = *found;
  if (slot.bActive) WriteLog(kLog, "Stop Patrol %d", pane);
  slot.bActive = false;
  slot.nCurPoint = -1;
  slot.nDwellTime = 0;
  slot.nDwellCount = 0;
  slot.lstPoints.clear();
  return 0;
}

// Before the slots exist (an empty vector), every pane reads as not patrolling.
bool CVideoManagerDlg::IsPatrolActive(int pane) {
  if (pane < 0 || pane >= kPaneCount) return false;
  std::lock_guard<std::mutex> lock(m_PatrolLock);
  return !m_PatrolSlots.empty() && m_PatrolSlots[pane].bActive;
}

// Only active slots with a valid current point are compared, in pane order, and the first match
// wins. `pane` may be null, so a caller can just test for a match.
bool CVideoManagerDlg::FindPatrolWnd(const char* devKey, int* pane) {
  std::lock_guard<std::mutex> lock(m_PatrolLock);
  for (int i = 0; i < static_cast<int>(m_PatrolSlots.size()); ++i) {
    const PatrolSlot& slot = m_PatrolSlots[i];
    if (!slot.bActive || slot.nCurPoint < 0 || slot.nCurPoint >= static_cast<int>(slot.lstPoints.size())) continue;
    auto point = slot.lstPoints.begin();
    std::advance(point, slot.nCurPoint);
    if (std::strcmp(point->szDevKey, devKey) == 0) {
      if (pane) *pane = i;
      return true;
    }
  }
  return false;
}

// Appends to the end without starting the patrol or dropping duplicates.
void CVideoManagerDlg::AddPatrolPoint(int pane, const PatrolRunPoint& point) {
  if (pane < 0 || pane >= kPaneCount) return;
  std::lock_guard<std::mutex> lock(m_PatrolLock);
  m_PatrolSlots[pane].lstPoints.push_back(point);
}

// The patrol lock is taken before g_csAppData. Example: points A,B,C,D with C shown (2) and B,D
// gone. B counts as gone before C, so C ends at index 1. If C itself went, the slot goes back to
// -1 with its dwell reset.
void CVideoManagerDlg::ForgetGonePatrolPoints() {
  bool stopped = false;
  {
    std::lock_guard<std::mutex> lock(m_PatrolLock);
    CsLock devices(&g_csAppData);
    for (size_t pane = 0; pane < m_PatrolSlots.size(); ++pane) {
      PatrolSlot& slot = m_PatrolSlots[pane];
      int index = 0;
      int wentBefore = 0;  // points gone before the one shown
      bool shownWent = false;
      // `index` counts original positions, because it advances even when erase moves `point` on.
      for (auto point = slot.lstPoints.begin(); point != slot.lstPoints.end(); ++index) {
        if (!PatrolKeyNamesGoneDevice(point->szDevKey)) {
          ++point;
          continue;
        }
        WriteLog(kLog, "Patrol %d: the device %s is no longer there, its point goes", static_cast<int>(pane),
                 point->szDevKey);
        shownWent = shownWent || index == slot.nCurPoint;
        wentBefore += index < slot.nCurPoint ? 1 : 0;
        point = slot.lstPoints.erase(point);
      }
      if (!shownWent && slot.nCurPoint >= 0) slot.nCurPoint -= wentBefore;
      // This also catches a current point that was already past the end.
      if (shownWent || slot.nCurPoint >= static_cast<int>(slot.lstPoints.size())) {
        slot.nCurPoint = -1;
        slot.nDwellCount = 0;
        slot.nDwellTime = 0;
      }
      if (slot.bActive && slot.lstPoints.empty()) {
        WriteLog(kLog, "Stop Patrol %d", static_cast<int>(pane));
        slot.bActive = false;
        stopped = true;
      }
    }
  }
  // The button is checked only after the lock is released, because IsPatrolActive takes the same
  // mutex itself.
  if (stopped) {
    bool anyActive = false;
    for (int pane = 0; pane < kPaneCount; ++pane) anyActive = anyActive || IsPatrolActive(pane);
    if (!anyActive) SetPatrolButton(false);
  }
}

// Toggles each shown pane. An active patrol stops; any other pane gets its plan's points for pane
// number pane+1, appended to any it already holds.
void CVideoManagerDlg::OnPatrol() {
  const std::string prefix = PatrolPlanPrefix(VideoHost().ExtendedPosition(this));
  for (int pane = 0; pane < m_nShownCount && pane < kPaneCount; ++pane) {
    if (IsPatrolActive(pane)) {
      StopPatrol(pane);
      SetPatrolButton(false);
      continue;
    }
    bool appended = false;
    if (m_pPlanSource) {
      for (const PatrolRunPoint& point : m_pPlanSource->PlanPoints(prefix, pane + 1)) {
        AddPatrolPoint(pane, point);
        appended = true;
      }
    }
    StartPatrol(pane);
    if (appended) SetPatrolButton(true);
  }
}

// Before a new point is shown, the pane's talk, sound and manual recording end. Another pane
// showing a device of that name has its extras stopped, only the first such pane. Non-local keys
// are asked of the host as relay video, and local ones open a copy of the device.
void CVideoManagerDlg::OnPatrolPoint(int pane, const char* devKey) {
  CVideoWnd* target = Pane(pane);
  if (!target || !devKey) return;
  const std::string key = devKey;
  if (pane == m_nSelectWnd) {
    StopTalkIfOpen();
    ToggleSoundOff();
  }
  if (target->IsManualRecording()) {
    target->StopManualRec();
    if (pane == m_nSelectWnd) SetRecordButton(false);
  }
  for (CVideoWnd* other : m_pWnds) {
    if (other == target) continue;
    if (other->IsWatching() && key == other->WatchedDev().DevName) {
      StopPaneExtras(other);
      break;
    }
  }
  if (!PatrolKeyIsLocal(key)) {
    VideoHost().InvitePatrolRelayVideo(this, pane, key);
    return;
  }
  if (DevInfo* dev = FindLocalDeviceByKey(key)) {
    DevInfo request = *dev;
    target->AddWatch(&request, FALSE);
  }
}
