/*
 * Keeps the TV wall model. The grid of cells comes from the canvas size and the row and column
 * counts, and monitors are runs of cells from nBegin to nEnd with a stored rectangle. Mouse
 * gestures draw, move or delete monitors using the m_bDrawing, m_bMoving, m_nMoving and
 * m_nSelected state. Decoders and cameras are bound to monitors and told through the Sender. Most
 * changes save the wall file at once and ask the host to repaint. Cells exist only after
 * SetCanvasSize, so LoadTVWall fits monitors only once a canvas size is known.
 */
#include "alarm_map_wall/tvwall/tv_wall_board.h"

#include <algorithm>
#include <utility>

#include "alarm_map_wall/tvwall/play_list.h"
#include "core/config_files/save_failure.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"

// The file path is fixed at construction; every later load and save uses it.
CTVWallBoard::CTVWallBoard(CTVWallBoardHost& host, Sender sender, PlanSource plans)
    : m_host(host), m_send(std::move(sender)), m_plans(std::move(plans)), m_strPath(TVWallFilePath()) {}

// ---- file -----------------------------------------------------------------

void CTVWallBoard::LoadTVWall() {
  TVWallFileContent content;
  // If the file cannot be read, the current size and monitors stay as they are. A successful read
  // drops the selection, because the old index may not exist in the new list.
  if (LoadTVWallFile(m_strPath, content)) {
    m_nTVWallX = content.nRows;
    m_nTVWallY = content.nCols;
    m_monitors = std::move(content.monitors);
    m_nSelected = -1;
  }
  // Before the first SetCanvasSize there is no size to build cells from; that call builds them and
  // fits the loaded monitors later.
  if (m_bHasCanvas) {
    RebuildCells();
    FitMonitorsToCells();
  }
}

CTVWallBoard::~CTVWallBoard() {
  // A wall that last failed to save gets one more try here. If that also fails, the path is only
  // noted, since the host may no longer be there to show it.
  if (m_bUnsaved && !SaveTVWallFile(m_strPath, Content())) NoteUnsavedFile(m_strPath);
}

TVWallFileContent CTVWallBoard::Content() const {
  TVWallFileContent content;
  content.nRows = m_nTVWallX;
  content.nCols = m_nTVWallY;
  content.monitors = m_monitors;
  return content;
}

void CTVWallBoard::SaveTVWall() {
  // m_bUnsaved keeps the result of the last save only, so a later successful save clears an
  // earlier failure.
  m_bUnsaved = !SaveTVWallFile(m_strPath, Content());
  if (m_bUnsaved) m_host.ShowSaveFailed(m_strPath);
}

void CTVWallBoard::Changed() {
  m_host.Repaint();
  SaveTVWall();
}

// ---- grid and canvas --------------------------------------------------------

void CTVWallBoard::RebuildCells() { m_cells = BuildCells(m_nWidth, m_nHeight, m_nTVWallX, m_nTVWallY); }

void CTVWallBoard::FitMonitorsToCells() {
  for (MonitorInfo& monitor : m_monitors) {
    RECT rect;
    // A monitor whose cell range is missing from the new grid keeps its old rectangle.
    if (RectOfCells(m_cells, monitor.nBegin, monitor.nEnd, &rect)) monitor.SetRect(rect);
  }
}

void CTVWallBoard::SetCanvasSize(int width, int height) {
  m_nWidth = std::max(0, width);
  m_nHeight = std::max(0, height);
  m_bHasCanvas = true;
  // Cell coordinates change with the size, so any gesture still in progress is dropped rather than
  // finished on stale cells.
  m_bDrawing = false;
  m_bMoving = false;
  m_nMoving = -1;
  RebuildCells();
  FitMonitorsToCells();
  m_host.Repaint();
}

// Values outside the range are clamped, e.g. 25 rows becomes kTVWallMaxLines. Nothing is rebuilt
// until ApplyLayout runs.
void CTVWallBoard::SetTVWallX(int rows) { m_nTVWallX = std::clamp(rows, kTVWallMinLines, kTVWallMaxLines); }
void CTVWallBoard::SetTVWallY(int cols) { m_nTVWallY = std::clamp(cols, kTVWallMinLines, kTVWallMaxLines); }

void CTVWallBoard::ApplyLayout() {
  // Monitors are stored as cell indexes of the old grid, so a new layout removes all of them and
  // the selection with them.
  m_monitors.clear();
  m_nSelected = -1;
  m_bDrawing = false;
  m_bMoving = false;
  m_nMoving = -1;
  RebuildCells();
  m_host.MainPatrolPicture(kPicPatrolIdle);
  SaveTVWall();
  m_host.Repaint();
}

// ---- lookups ----------------------------------------------------------------

bool CTVWallBoard::IsAreaFree(const RECT& area) const {
  // Overlap of the insides: corners of either rectangle inside the other, and
  // also a band that crosses a monitor from side to side.
  return std::none_of(m_monitors.begin(), m_monitors.end(),
                      [&](const MonitorInfo& monitor) { return RectsOverlap(area, monitor.Rect()); });
}

int CTVWallBoard::MonitorAt(POINT pt) const {
  for (size_t i = 0; i < m_monitors.size(); ++i) {
    // The first monitor in list order that contains the point wins; -1 means the point is on no
    // monitor.
    if (PtInside(m_monitors[i].Rect(), pt)) return static_cast<int>(i);
  }
  return -1;
}

MonitorInfo* CTVWallBoard::SelectedMonitor() {
  if (m_nSelected < 0 || static_cast<size_t>(m_nSelected) >= m_monitors.size()) return nullptr;
  return &m_monitors[static_cast<size_t>(m_nSelected)];
}

RECT CTVWallBoard::Selection() const {
  if (m_nSelected < 0 || static_cast<size_t>(m_nSelected) >= m_monitors.size()) return RECT{};
  return m_monitors[static_cast<size_t>(m_nSelected)].Rect();
}

DevInfo* CTVWallBoard::DecoderOf(const MonitorInfo& monitor) const {
  // Monitors keep both a device pointer and the name it was bound under; LiveDevice gets the
  // record from these two.
  return LiveDevice(monitor.pDecoder, monitor.strDecName);
}

DevInfo* CTVWallBoard::CameraOf(const MonitorInfo& monitor) const {
  return LiveDevice(monitor.pDevice, monitor.strDevName);
}

void CTVWallBoard::RemoveMonitor(int index) {
  // The caller passes an index that is in range. A selection after the removed monitor moves down
  // by one, e.g. selected 3 with monitor 1 removed becomes 2.
  m_monitors.erase(m_monitors.begin() + index);
  if (m_nSelected == index) m_nSelected = -1;
  else if (m_nSelected > index) --m_nSelected;
  m_bMoving = false;
  m_nMoving = -1;
}

// ---- drawing, moving, deleting ------------------------------------------------

void CTVWallBoard::LButtonDown(POINT pt) {
  // A click on a monitor selects it and starts a move. A click on a free cell starts a rubber band
  // there, and a click outside every cell does nothing.
  const int hit = MonitorAt(pt);
  m_host.SetSizeAllCursor(true);
  if (hit >= 0) {
    m_nSelected = hit;
    m_host.SelectionPatrolPicture(m_monitors[static_cast<size_t>(hit)].Status == MONITOR_PATROL ? kPicPatrolRunning
                                                                                                : kPicPatrolIdle);
    m_bMoving = true;
    m_nMoving = hit;
    m_host.Repaint();
    return;
  }
  const MonitorInfo* cell = CellAt(m_cells, pt);
  if (cell == nullptr) return;
  // The band starts with no size at the cell's begin corner; MouseMove stretches it to the end
  // corner of the cell under the mouse.
  m_rcBand = RECT{cell->ptBx, cell->ptBy, cell->ptBx, cell->ptBy};
  m_nBandFirst = cell->nIndex;
  m_nBandLast = cell->nIndex;
  m_bDrawing = true;
}

void CTVWallBoard::EndDrawing() {
  m_bDrawing = false;
  m_host.Repaint();
}

void CTVWallBoard::MouseMove(POINT pt) {
  if (!m_bDrawing) return;
  // Touching an existing monitor ends the drawing at once, so a band can never grow over one.
  if (MonitorAt(pt) >= 0) {
    EndDrawing();
    return;
  }
  if (const MonitorInfo* cell = CellAt(m_cells, pt)) {
    m_rcBand.right = cell->ptEx;
    m_rcBand.bottom = cell->ptEy;
    m_nBandLast = cell->nIndex;
    // Up or left of the start cell (a cell just left of it gives a band of no
    // width, which would make a monitor of no cells): the drawing ends.
    if (m_rcBand.right <= m_rcBand.left || m_rcBand.bottom <= m_rcBand.top) {
      EndDrawing();
      return;
    }
  }
  // The band's insides must also not overlap any monitor; if it has grown across one, the drawing
  // ends.
  if (!IsAreaFree(m_rcBand)) {
    EndDrawing();
    return;
  }
  m_host.Repaint();
}

void CTVWallBoard::EndDrawMonitor() {
  m_host.SetSizeAllCursor(false);
  if (m_bDrawing) {
    m_bDrawing = false;
    const bool grown = m_rcBand.right > m_rcBand.left && m_rcBand.bottom > m_rcBand.top;
    // Only a band of positive size that is still free becomes a FREE monitor over cells
    // m_nBandFirst to m_nBandLast, and it is saved at once.
    if (grown && IsAreaFree(m_rcBand)) {
      MonitorInfo monitor;
      monitor.Status = MONITOR_FREE;
      monitor.nBegin = m_nBandFirst;
      monitor.nEnd = m_nBandLast;
      monitor.SetRect(m_rcBand);
      m_monitors.push_back(monitor);
      SaveTVWall();
    }
  }
  m_host.Repaint();
}

void CTVWallBoard::LButtonUp(POINT pt) {
  // A press that did not start on a monitor ends as a drawing, even when no band was ever begun.
  if (!m_bMoving) {
    EndDrawMonitor();
    return;
  }
  m_host.SetSizeAllCursor(false);
  m_bMoving = false;
  const int moved = m_nMoving;
  m_nMoving = -1;
  const int target = MonitorAt(pt);
  if (moved >= 0 && static_cast<size_t>(moved) < m_monitors.size() && target >= 0 && target != moved) {
    MonitorInfo& a = m_monitors[static_cast<size_t>(moved)];
    MonitorInfo& b = m_monitors[static_cast<size_t>(target)];
    // Two monitors only trade places when both their first and last cells differ. For example, a
    // over cells 0–1 and b over 4–5 swap, so a takes cells 4–5 and b's rectangle. The selection
    // stays on index moved, which is now at the target's place.
    if (a.nBegin != b.nBegin && a.nEnd != b.nEnd) {
      const RECT rectA = a.Rect();
      std::swap(a.nBegin, b.nBegin);
      std::swap(a.nEnd, b.nEnd);
      a.SetRect(b.Rect());
      b.SetRect(rectA);
      m_nSelected = moved;
      SaveTVWall();
    }
  }
  m_host.Repaint();
}

void CTVWallBoard::RButtonDown(POINT pt) {
  for (size_t i = 0; i < m_monitors.size(); ++i) {
    RECT drawn;
    // The hit test uses the rectangle rebuilt from the cells rather than the stored one. Only the
    // first monitor hit is removed.
    if (!RectOfCells(m_cells, m_monitors[i].nBegin, m_monitors[i].nEnd, &drawn) || !PtInside(drawn, pt)) continue;
    RemoveMonitor(static_cast<int>(i));
    m_host.MainPatrolPicture(kPicPatrolIdle);
    Changed();
    return;
  }
}

// ---- decoders and cameras ----------------------------------------------------

bool CTVWallBoard::Send(MonitorInfo& monitor, DevInfo& decoder, LONG code, const std::string& text) {
  // With no sender, -1 counts as a failed send, just like a nonzero result from the decoder.
  const LONG result = m_send ? m_send(decoder, code, text) : -1;
  if (result != 0) {
    // The monitor takes its new state all the same: the decoder may have the
    // message by another way, and the next drop or patrol sends again.
    WriteLog(3,
             "CTVWallDlg: message %ld to decoder %s (GimbroId %d) of the monitor of cells %d to %d not sent, "
             "result %ld",
             static_cast<long>(code), decoder.DevName, decoder.GimbroId, monitor.nBegin, monitor.nEnd,
             static_cast<long>(result));
  }
  return result == 0;
}

BOOL CTVWallBoard::UnbindDecoder(const DevInfo* decoder, BOOL reset) {
  // Only the first monitor bound to this decoder's name is looked at. With reset FALSE the call
  // only reports whether such a monitor exists.
  if (decoder == nullptr) return FALSE;
  const std::string_view name = FixedTextView(decoder->DevName);
  for (MonitorInfo& monitor : m_monitors) {
    if (monitor.pDecoder == nullptr || monitor.strDecName != name) continue;
    if (reset) {
      monitor.Status = MONITOR_FREE;
      monitor.pDecoder = nullptr;
      monitor.pDevice = nullptr;
      monitor.strDecName.clear();
      monitor.strDevName.clear();
      m_host.Repaint();
    }
    return TRUE;
  }
  return FALSE;
}

std::vector<CTVWallBoard::DecoderStop> CTVWallBoard::UnbindDevice(const char* devId) {
  std::vector<DecoderStop> stops;
  if (devId == nullptr) return stops;
  // A patrol names its cameras by DevName: the names of the device's records.
  std::vector<std::string> names;
  {
    // Names are copied while g_csAppData is held, so the loop below does not work on the shared
    // device list.
    CsLock lock(&g_csAppData);
    for (const DevInfo& dev : g_lstDevInfo) {
      if (FixedTextView(dev.DevId) == devId) names.push_back(FixedText(dev.DevName));
    }
  }
  std::vector<PatrolPlan> plans;
  bool plansRead = false;
  bool changed = false;
  for (size_t i = 0; i < m_monitors.size(); ++i) {
    MonitorInfo& monitor = m_monitors[i];
    DevInfo* decoder = DecoderOf(monitor);
    if (monitor.Status == MONITOR_PATROL && decoder != nullptr) {
      // Plans are asked for at most once per call, and only when some monitor is patrolling.
      if (!plansRead && m_plans) plans = m_plans();
      plansRead = true;
      for (const std::string& name : names) {
        if (!DecoderPatrolShows(monitor.strDecName, plans, name)) continue;
        // A decoder without a GimbroId of at least 1 is not sent the stop; its entry then reports
        // told as false. The monitor still drops back to BOUND.
        const bool told = decoder->GimbroId >= 1 && Send(monitor, *decoder, kDecoderStopPatrol, std::string());
        stops.push_back({monitor.strDecName, name, true, told});
        monitor.Status = MONITOR_BOUND;
        if (static_cast<int>(i) == m_nSelected) m_host.SelectionPatrolPicture(kPicPatrolIdle);
        changed = true;
        break;
      }
    }
    const DevInfo* camera = CameraOf(monitor);
    if (camera == nullptr || FixedTextView(camera->DevId) != devId) continue;
    if (monitor.Status == MONITOR_PLAYING) {
      const bool told =
          decoder != nullptr && decoder->GimbroId >= 1 && Send(monitor, *decoder, kDecoderStopPatrol, std::string());
      stops.push_back({monitor.strDecName, monitor.strDevName, false, told});
      // A stopped monitor stays BOUND while it still has a decoder record or name, and otherwise
      // becomes FREE. The camera is cleared from every monitor showing it, playing or not.
      monitor.Status = decoder != nullptr || !monitor.strDecName.empty() ? MONITOR_BOUND : MONITOR_FREE;
    }
    monitor.pDevice = nullptr;
    monitor.strDevName.clear();
    changed = true;
  }
  if (changed) Changed();
  return stops;
}

void CTVWallBoard::FollowChangedDevice(const std::string& oldName, DevInfo* changed) {
  if (changed == nullptr) return;
  const std::string name = FixedText(changed->DevName);
  std::vector<PatrolPlan> plans;
  bool plansRead = false;
  bool followed = false;
  for (MonitorInfo& monitor : m_monitors) {
    // Monitors refer to devices by name, so a renamed decoder or camera is followed by moving both
    // the pointer and the stored name.
    if (monitor.pDecoder != nullptr && monitor.strDecName == oldName) {
      monitor.pDecoder = changed;
      monitor.strDecName = name;
      followed = true;
    }
    DevInfo* decoder = DecoderOf(monitor);
    // A patrol that shows the camera (its plans follow the new name) plays
    // it as it is now too: its play list is sent again.
    if (monitor.Status == MONITOR_PATROL && decoder != nullptr && decoder->GimbroId >= 1 && decoder != changed) {
      if (!plansRead && m_plans) plans = m_plans();
      plansRead = true;
      if (DecoderPatrolShows(monitor.strDecName, plans, name)) {
        Send(monitor, *decoder, kDecoderPlayList, DecoderPatrolPlayList(monitor.strDecName, plans));
      }
    }
    if (monitor.pDevice == nullptr || monitor.strDevName != oldName) continue;
    monitor.pDevice = changed;
    monitor.strDevName = name;
    followed = true;
    // What the decoder plays comes from the record: it plays the record as it is now.
    if (monitor.Status == MONITOR_PLAYING && decoder != nullptr && decoder->GimbroId >= 1) {
      Send(monitor, *decoder, kDecoderPlayList, SingleCameraPlayList(*changed));
    }
  }
  if (followed) Changed();
}

void CTVWallBoard::BindDecoder(POINT pt, DevInfo* decoder) {
  if (decoder == nullptr) return;
  const int hit = MonitorAt(pt);
  if (hit < 0) return;
  // The decoder's first monitor found elsewhere is freed before the new binding, so the same
  // decoder is not listed twice.
  UnbindDecoder(decoder, TRUE);
  MonitorInfo& monitor = m_monitors[static_cast<size_t>(hit)];
  m_nSelected = hit;
  monitor.Status = MONITOR_BOUND;
  monitor.pDecoder = decoder;
  monitor.strDecName = FixedText(decoder->DevName);
  m_host.MainPatrolPicture(kPicPatrolIdle);
  Changed();
}

void CTVWallBoard::DecodeStreaming(POINT pt, DevInfo* camera) {
  if (camera == nullptr) return;
  const int hit = MonitorAt(pt);
  if (hit < 0) return;
  m_nSelected = hit;
  MonitorInfo& monitor = m_monitors[static_cast<size_t>(hit)];
  // A FREE monitor takes no camera; the drop only selects it, saves and repaints.
  if (monitor.Status != MONITOR_BOUND && monitor.Status != MONITOR_PLAYING && monitor.Status != MONITOR_PATROL) {
    Changed();
    return;
  }
  DevInfo* decoder = DecoderOf(monitor);
  if (decoder == nullptr || decoder->GimbroId < 1) {
    WriteLog(3, " CTVWallDlg::OnDecodeStreaming() failed, lGimbroId=%ld",
             decoder != nullptr ? static_cast<long>(decoder->GimbroId) : 0L);
    return;
  }
  // The monitor becomes PLAYING whatever Send returns; a failure is only logged inside Send. A
  // patrolling monitor also switches to this one camera.
  monitor.pDevice = camera;
  monitor.strDevName = FixedText(camera->DevName);
  Send(monitor, *decoder, kDecoderPlayList, SingleCameraPlayList(*camera));
  monitor.Status = MONITOR_PLAYING;
  m_host.MainPatrolPicture(kPicPatrolIdle);
  Changed();
}

int CTVWallBoard::OnPatrol() {
  MonitorInfo* monitor = SelectedMonitor();
  if (monitor == nullptr) return -1;
  DevInfo* decoder = DecoderOf(*monitor);
  const long gimbroId = decoder != nullptr ? static_cast<long>(decoder->GimbroId) : 0L;
  // Patrol works as a toggle on the selected monitor. A running patrol is stopped and the monitor
  // goes back to BOUND; otherwise a patrol starts. The return is 0 when the state changed and -1
  // when it was refused.
  if (monitor->Status == MONITOR_PATROL) {
    if (decoder == nullptr || gimbroId < 1) {
      WriteLog(3, " CTVWallDlg::OnPatrol() failed, lGimbroId=%ld", gimbroId);
      return -1;
    }
    Send(*monitor, *decoder, kDecoderStopPatrol, std::string());
    monitor->Status = MONITOR_BOUND;
    m_host.SelectionPatrolPicture(kPicPatrolIdle);
    Changed();
    return 0;
  }
  if (monitor->Status != MONITOR_BOUND && monitor->Status != MONITOR_PLAYING) {
    m_host.ShowMessage(kStrBindFirst);
    return -1;
  }
  if (decoder == nullptr || gimbroId < 1) {
    WriteLog(3, " CTVWallDlg::OnPatrol() failed, lGimbroId=%ld", gimbroId);
    return -1;
  }
  const std::string list =
      DecoderPatrolPlayList(FixedTextView(decoder->DevName), m_plans ? m_plans() : std::vector<PatrolPlan>{});
  // A plan whose names all miss the device list yields scheme entries with no PlayEntry, and is
  // refused like a decoder with no plan at all.
  if (list.find("PlayEntry") == std::string::npos) {
    m_host.ShowMessage(kStrPatrolEmpty);
    return -1;
  }
  Send(*monitor, *decoder, kDecoderPlayList, list);
  monitor->Status = MONITOR_PATROL;
  m_host.SelectionPatrolPicture(kPicPatrolRunning);
  Changed();
  return 0;
}
