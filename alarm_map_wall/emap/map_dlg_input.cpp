// CMapDlg: the mouse (clicks on links and points, zoom, move, cursors) and
// the context menu with its commands.
#include <QMenu>
#include <QMouseEvent>

#include "alarm_map_wall/emap/add_map_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_geometry.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "core/devices/dev_info.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "platform/language/string_table.h"

namespace {

constexpr UINT kHasDevices = 1007;  // "The map have device, are you sure to delete?"

// These helpers turn Qt values into the Win32-style structs that mapgeom works on. Rect and
// ToQRect convert between Qt's width and height and an exclusive right and bottom edge. For
// example, a QRect at (10,20) sized 100x50 becomes RECT{10,20,110,70}, and ToQRect turns that back
// into the same QRect.
POINT Pt(QPoint p) { return POINT{p.x(), p.y()}; }
POINT At(const MapInfo& map) { return POINT{map.x, map.y}; }
POINT At(const MapDevInfo& point) { return POINT{point.x, point.y}; }
RECT Rect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
SIZE Size(const QSize& s) { return SIZE{s.width(), s.height()}; }

// "Name:value\nName:value", the form of the properties text.
std::string TwoLines(UINT first, std::string_view firstValue, UINT second, std::string_view secondValue) {
  return LoadStringA(first) + ":" + std::string(firstValue) + "\n" + LoadStringA(second) + ":" +
         std::string(secondValue);
}

}  // namespace

// Only left and right presses are routed, each with the widget-relative position. Presses of any
// other button are dropped.
void CMapDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDown(event->pos());
  else if (event->button() == Qt::RightButton) OnRButtonDown(event->pos());
}

// Only a left release matters, and all it does is end a pan.
void CMapDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonUp();
}

void CMapDlg::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event->pos()); }

// The pan is dropped and the mode cursor restored before the base class handles the leave.
void CMapDlg::leaveEvent(QEvent* event) {
  OnMouseLeave();
  CDialog::leaveEvent(event);
}

// Uses the same hit boxes that clicks use, at each stored position as converted by Shown, so the
// hand cursor agrees with what a click would open. Returns false when no map is shown.
bool CMapDlg::HitsAnything(QPoint p) const {
  if (m_szCurMap.empty()) return false;
  for (const MapInfo* sub : m_store.SubMapsOf(m_szCurMap)) {
    if (mapgeom::Hits(Shown(At(*sub)), Pt(p))) return true;
  }
  for (const MapDevInfo* point : m_store.PointsOn(m_szCurMap)) {
    if (mapgeom::Hits(Shown(At(*point)), Pt(p))) return true;
  }
  return false;
}

// The cursor is this window's own: the pointing hand over a link or a point,
// else the cursor of the mode. The desktop's cursors are never changed.
void CMapDlg::UpdateCursor(QPoint p) {
  if (HitsAnything(p)) setCursor(Qt::PointingHandCursor);
  else setCursor(ModeCursor());
}

// A sub-map link is tested before any point, and both are tested before the mode action. So a
// click on an icon while a zoom mode is set opens the icon and does not zoom. backToPointer sets
// the cursor again only when the mode actually changes.
void CMapDlg::OnLButtonDown(QPoint p) {
  auto backToPointer = [this] {
    if (m_nCursorMode == kModePointer) return;
    m_nCursorMode = kModePointer;
    setCursor(ModeCursor());
  };
  if (!m_szCurMap.empty()) {
    for (const MapInfo* sub : m_store.SubMapsOf(m_szCurMap)) {
      if (!mapgeom::Hits(Shown(At(*sub)), Pt(p))) continue;
      const std::string name(FieldText(sub->szName));
      ShowMap(name.c_str());
      SelectInBothPanels(name);
      backToPointer();
      return;
    }
    for (const MapDevInfo* point : m_store.PointsOn(m_szCurMap)) {
      if (!mapgeom::Hits(Shown(At(*point)), Pt(p))) continue;
      DevInfo* dev = FindDevInfoByName(FieldText(point->szDevName));
      if (dev == nullptr) continue;  // a device no longer listed: its point does nothing
      // The pop-up is placed before it is given the device, then shown and raised so it comes on
      // top.
      PlaceVideoDlg();
      m_pMapVideoDlg->ShowDevice(dev);
      m_pMapVideoDlg->show();
      m_pMapVideoDlg->raise();
      backToPointer();
      return;
    }
  }
  // No icon was hit. The zoom modes act once per click, the move mode starts a pan anchored at
  // this press, and the pointer mode does nothing.
  switch (m_nCursorMode) {
    case kModeZoomIn: ZoomIn(); break;
    case kModeZoomOut: ZoomOut(); break;
    case kModeMove:
      m_bPanning = true;
      m_ptLast = p;
      break;
    default: break;
  }
}

void CMapDlg::OnLButtonUp() { m_bPanning = false; }

void CMapDlg::OnMouseLeave() {
  m_bPanning = false;
  unsetCursor();
  setCursor(ModeCursor());
}

// The cursor is updated on every move, panning or not. During a pan the origin shifts by the
// pointer's motion since the last event. For example, a picture at x -100 dragged 30 to the right
// wants -70; with a client 800 wide and a picture 1200 wide, ClampPan allows -400 to 0, so -70
// stands. m_ptLast advances even when the pan is clamped, and the window repaints only when the
// origin actually moved.
void CMapDlg::OnMouseMove(QPoint p) {
  UpdateCursor(p);
  if (m_nCursorMode != kModeMove || !m_bPanning) return;
  const QRect picture = PictureRect();
  const POINT wanted{picture.left() + p.x() - m_ptLast.x(), picture.top() + p.y() - m_ptLast.y()};
  const POINT origin = mapgeom::ClampPan(wanted, Size(size()), Size(picture.size()));
  m_ptLast = p;
  if (origin.x == picture.left() && origin.y == picture.top()) return;
  m_rcPicture = QRect(QPoint(origin.x, origin.y), picture.size());
  update();
}

// Takes one step from the natural size. With a natural width of 2000 and a client width of 1000
// the step is 100, so a 1000-wide rectangle grows to 1200.
void CMapDlg::ZoomIn() {
  m_rcPicture = ToQRect(mapgeom::ZoomIn(Rect(PictureRect()), Size(size()), Size(m_picture.NaturalSize())));
  update();
}

void CMapDlg::ZoomOut() {
  m_rcPicture = ToQRect(mapgeom::ZoomOut(Rect(PictureRect()), Size(size()), Size(m_picture.NaturalSize())));
  update();
}

// ---- the context menu ---------------------------------------------------------

void CMapDlg::OnRButtonDown(QPoint p) {
  // Both values are reset on every right-click, so old properties text or an old deletion target
  // never carries over.
  m_strInfo.clear();
  m_szSelDevice.clear();
  if (!m_szCurMap.empty()) {
    // Whichever match comes last in Maps() sets the text: the shown map's own entry, or a child
    // link under the pointer. A hit point with a listed device then overrides both.
    for (const MapInfo& map : m_store.Maps()) {
      if (FieldText(map.szName) == m_szCurMap) {
        m_strInfo = TwoLines(1000, FieldText(map.szPicture), 1001, FieldText(map.szName));  // "Map Path", "Map Name"
      } else if (FieldText(map.szParent) == m_szCurMap && mapgeom::Hits(Shown(At(map)), Pt(p))) {
        m_strInfo = TwoLines(1000, FieldText(map.szPicture), 1002, FieldText(map.szName));  // "Child Map Name"
      }
    }
    for (const MapDevInfo* point : m_store.PointsOn(m_szCurMap)) {
      if (!mapgeom::Hits(Shown(At(*point)), Pt(p))) continue;
      // The name is kept even when the device is no longer listed. Delete Device stays enabled for
      // such a point, while the properties text remains the map's. Only the first point hit
      // counts.
      m_szSelDevice = FieldText(point->szDevName);
      if (const DevInfo* dev = FindDevInfoByName(m_szSelDevice)) {
        m_strInfo = TwoLines(1003, FixedTextView(dev->DevName), 1004, FixedTextView(dev->IPAddr));  // "Device IP"
      }
      break;
    }
  }
  m_ptMenu = mapToGlobal(p);

  QMenu menu(this);
  // A command of 0 in this table stands for a separator.
  const struct {
    int command;
    UINT text;
    bool enabled;
  } items[] = {
      {ID_ADD_MAP, 942, true},
      {ID_ADD_SUB_MAP, 943, !m_szCurMap.empty()},
      {ID_DELETE_MAP, 944, true},
      {ID_DELETE_DEVICE, 945, !m_szSelDevice.empty()},
      {0, 0, true},
      {ID_PROPERTY, 946, true},
      {ID_BACK, 947, true},
  };
  for (const auto& item : items) {
    if (item.command == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(LoadStringW(item.text));
    action->setData(item.command);
    action->setEnabled(item.enabled);
  }
  // When m_runMenu is set it replaces menu.exec. The action it returns is still checked for being
  // enabled before its stored command runs.
  QAction* chosen = m_runMenu ? m_runMenu(menu, m_ptMenu) : menu.exec(m_ptMenu);
  if (chosen != nullptr && chosen->isEnabled()) OnMenuCommand(chosen->data().toInt());
}

// Add Sub Map checks again that a map is shown. Property needs both the text and the message
// dialog. Back moves up only when the shown map has a parent and that parent map still exists.
void CMapDlg::OnMenuCommand(int id) {
  switch (id) {
    case ID_ADD_MAP: OpenAddMapDlg(0); break;
    case ID_ADD_SUB_MAP:
      if (!m_szCurMap.empty()) OpenAddMapDlg(1);
      break;
    case ID_DELETE_DEVICE: DeleteSelectedDevice(); break;
    case ID_PROPERTY:
      if (!m_strInfo.empty() && m_pMsgDlg) m_pMsgDlg->ShowMsgA(m_strInfo, 2);
      break;
    case ID_BACK: {
      const MapInfo* map = m_store.FindMap(m_szCurMap);
      const std::string parent = map != nullptr ? std::string(FieldText(map->szParent)) : std::string();
      if (parent.empty() || m_store.FindMap(parent) == nullptr) break;
      ShowMap(parent.c_str());
      SelectInBothPanels(parent);
      break;
    }
    case ID_DELETE_MAP: DeleteShownMap(); break;
    default: break;
  }
}

// m_nAddMode is 0 for Add Map and 1 for Add Sub Map. The dialog is centred over this window in
// global coordinates. For example, a window 800x600 at (100,50) has its centre at (500,350), so a
// dialog sized 300x200 moves to (350,250).
void CMapDlg::OpenAddMapDlg(int mode) {
  m_nAddMode = mode;
  m_pAddMapDlg->Clear();
  const QPoint centre = mapToGlobal(QPoint(width() / 2, height() / 2));
  m_pAddMapDlg->move(centre - QPoint(m_pAddMapDlg->width() / 2, m_pAddMapDlg->height() / 2));
  m_pAddMapDlg->show();
  m_pAddMapDlg->raise();
}

// The point is removed by device name, and ShowMap then redraws the shown map without it.
void CMapDlg::DeleteSelectedDevice() {
  if (m_szSelDevice.empty()) return;
  m_store.RemovePoint(m_szSelDevice);
  ShowMap(m_szCurMap.c_str());
  SaveMapFiles();  // a deleted point stays deleted at the next start
}

// The shown map goes with every map below it and every point on them; the
// question is asked when any of those points would go.
void CMapDlg::DeleteShownMap() {
  // The question is asked only when points would go, and an answer of no cancels everything. The
  // parent that DeleteMap reports becomes the shown map. The picture and its rectangle are reset
  // before that parent is shown, so the window stays empty when there is no parent. Saving comes
  // last.
  if (m_szCurMap.empty() || m_store.FindMap(m_szCurMap) == nullptr) return;
  if (m_store.HasPointsOnOrBelow(m_szCurMap) && !m_confirm(LoadStringW(kHasDevices))) return;
  std::string parent;
  m_store.DeleteMap(m_szCurMap, &parent);
  m_szCurMap = parent;
  PanelOfPage().Refresh();
  m_strPicture.clear();
  m_picture.Clear();
  m_rcPicture = rect();
  if (!parent.empty()) {
    ShowMap(parent.c_str());
    SelectInBothPanels(parent);
  }
  update();
  SaveMapFiles();
}
