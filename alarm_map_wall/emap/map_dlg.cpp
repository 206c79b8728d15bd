// CMapDlg: the map shown, its drawing, the entry points of the other windows
// and the map files. The mouse and the context menu are in map_dlg_input.cpp.
#include "alarm_map_wall/emap/map_dlg.h"

#include <QMessageBox>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "alarm_map_wall/emap/add_map_dlg.h"
#include "alarm_map_wall/emap/map_geometry.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "core/config_files/save_failure.h"
#include "core/devices/dev_info.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/program/module_path.h"
#include "core/text/fixed_text.h"
#include "platform/dialogs/question_box.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/post_message.h"
#include "ui/pictures/cursor_file.h"
#include "ui/pictures/picture_resource.h"

namespace {

constexpr UINT kMapNameExists = 1005;   // "The map name exist, please input again!"
constexpr UINT kDeviceHasPoint = 1006;  // "The device has set, are you sure to change?"
const QColor kBackground(230, 229, 227);

POINT Pt(QPoint p) { return POINT{p.x(), p.y()}; }
QPoint ToQPoint(POINT p) { return QPoint(p.x, p.y); }

}  // namespace

CMapDlg::CMapDlg(QWidget* parent) : CDialog(IDD, parent) {
  m_confirm = [this](const QString& text) {
    return AskQuestion(this, QMessageBox::Warning, QStringLiteral("Vemo"), text, QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) == QMessageBox::Ok;
  };
}

CMapDlg::~CMapDlg() {
  m_pMapVideoDlg.reset();  // stops its video first
  m_pAddMapDlg.reset();
  m_pMsgDlg.reset();
  if (!m_unsaved.empty()) {
    for (const std::string& file : m_store.Save(GetModuleDir())) NoteUnsavedFile(file);
  }
}

BOOL CMapDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  setMouseTracking(true);
  m_pAddMapDlg = std::make_unique<CAddMapDlg>(this);
  m_pAddMapDlg->Create(CAddMapDlg::IDD, this);
  m_pAddMapDlg->hide();
  m_pMapVideoDlg = std::make_unique<CMapVideodlg>(this);
  m_pMapVideoDlg->Create(CMapVideodlg::IDD, this);
  m_pMapVideoDlg->hide();
  m_pMsgDlg = std::make_unique<CResMsgDlg>(this);

  const std::string folder = GetModuleDir();
  m_iconLink = LoadPictureFile(folder + "MapData\\Point.png");
  m_iconCamera = LoadPictureFile(folder + "MapData\\camera.png");
  m_iconAlarm = LoadPictureFile(folder + "MapData\\camera_alarm.png");
  const char* cursors[] = {"aero_arrow.cur", "big.cur", "small.cur", "hand.cur"};
  for (int i = 0; i < 4; ++i) m_cursors[i] = LoadCursorFile(folder + "Images\\" + cursors[i]);
  setCursor(m_cursors[kModePointer]);

  // The whole picture comes from the decoding thread as a message to this window.
  const HWND self = GetSafeHwnd();
  m_picture.SetReadyCallback([self](std::shared_ptr<CMapPicture::Levels> levels) {
    PostObject(self, WM_MAP_PICTURE_READY, 0, new std::shared_ptr<CMapPicture::Levels>(std::move(levels)));
  });
  LoadMapFiles();
  m_bInit = true;
  return TRUE;
}

void CMapDlg::SetVideoHost(const AlarmHost& host) {
  if (m_pMapVideoDlg) m_pMapVideoDlg->SetHost(host);
}

LRESULT CMapDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MAP_PICTURE_READY) {
    const auto* levels = reinterpret_cast<const std::shared_ptr<CMapPicture::Levels>*>(lParam);
    if (levels != nullptr && m_picture.Take(*levels)) update();
    return 0;
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}

// ---- files ------------------------------------------------------------------

void CMapDlg::LoadMapFiles() { m_store.Load(GetModuleDir()); }

std::vector<std::string> CMapDlg::FollowDeviceList() {
  if (!m_store.FollowDeviceList()) return {};
  update();
  m_unsaved = m_store.Save(GetModuleDir());
  return m_unsaved;
}

// A save that fails is said, and the lists keep the change: the next save
// writes it, and the window's end tries once more and leaves the files it
// still cannot write for the exit to name.
void CMapDlg::SaveMapFiles() {
  const std::vector<std::string> failed = m_store.Save(GetModuleDir());
  m_unsaved = failed;
  if (!failed.empty() && m_pMsgDlg) m_pMsgDlg->ShowMsg(SaveFailedText(failed.front()), 2);
}

// ---- the map shown ------------------------------------------------------------

void CMapDlg::ShowMap(const char* mapName) {
  CsLock lock(m_csMap);
  const MapInfo* map = mapName != nullptr ? m_store.FindMap(mapName) : nullptr;
  if (map != nullptr) {
    m_strPicture = FieldText(map->szPicture);
    m_szCurMap = FieldText(map->szName);
    m_picture.Load(m_strPicture, size());
    m_rcPicture = rect();
  }
  update();
}

QRect CMapDlg::PictureRect() const { return m_rcPicture.isEmpty() ? rect() : m_rcPicture; }

POINT CMapDlg::Shown(POINT stored) const {
  return mapgeom::Rescale(stored, m_store.PlaceSize(m_szCurMap), SIZE{width(), height()});
}

POINT CMapDlg::Measured(QPoint client, const std::string& map) {
  const SIZE window{width(), height()};
  return mapgeom::Rescale(Pt(client), window, m_store.EnsurePlaceSize(map, window));
}

bool CMapDlg::ViewAtRest() const { return PictureRect() == rect(); }

void CMapDlg::SetDeviceAlarm(const char* devName, int state) {
  if (devName == nullptr || m_szCurMap.empty()) return;
  const MapDevInfo* point = m_store.SetAlarm(devName, m_szCurMap, state);
  if (point == nullptr) return;
  // Only this point's icon changes (icons stand at their window places
  // whatever the zoom): the user's zoom and move stay. Many icons at once
  // (many alarms in one tick) are repainted whole: a region of hundreds of
  // rectangles costs more to gather than the repaint.
  if (m_nIconUpdates < 0) return;  // the whole window is to be repainted already
  if (++m_nIconUpdates > kIconUpdatesApart) {
    m_nIconUpdates = -1;
    update();
    return;
  }
  const QSize icon = m_iconAlarm.size().expandedTo(m_iconCamera.size());
  update(QRect(ToQPoint(mapgeom::IconCorner(Shown(POINT{point->x, point->y}))), icon));
}

void CMapDlg::AddDevicePoint(int screenX, int screenY, const DevInfo* dev) {
  // A point belongs to a map: without a map shown the drop has no place.
  if (dev == nullptr || m_szCurMap.empty()) return;
  const std::string name(FixedTextView(dev->DevName));
  const QPoint at = mapFromGlobal(QPoint(screenX, screenY));
  if (m_store.FindPoint(name) != nullptr) {
    if (!m_confirm(LoadStringW(kDeviceHasPoint))) return;
    m_store.PlacePoint(m_szCurMap, name, Measured(at, m_szCurMap));
    SaveMapFiles();
    ShowMap(m_szCurMap.c_str());
    return;
  }
  m_store.PlacePoint(m_szCurMap, name, Measured(at, m_szCurMap));
  update();
  SaveMapFiles();
}

void CMapDlg::RemoveDevicePoint(const char* devName) {
  if (devName == nullptr || !m_store.RemovePoint(devName)) return;
  update();
  SaveMapFiles();  // a deleted point stays deleted at the next start
}

void CMapDlg::RenameDevicePoint(const char* devName, const char* newName) {
  if (devName == nullptr || newName == nullptr || std::string_view(devName) == newName) return;
  if (!m_store.RenamePoint(devName, newName)) return;
  update();
  SaveMapFiles();
}

void CMapDlg::SetCursorMode(int mode) {
  if (m_szCurMap.empty()) return;
  m_bModeChosen = true;
  m_nCursorMode = mode >= kModePointer && mode <= kModeMove ? mode : kModePointer;
  if (m_nCursorMode == kModePointer) ShowMap(m_szCurMap.c_str());
  setCursor(ModeCursor());
}

const QCursor& CMapDlg::ModeCursor() const { return m_cursors[m_bModeChosen ? m_nCursorMode : kModePointer]; }

void CMapDlg::AddMap(const char* name, const char* picture) {
  if (name == nullptr || picture == nullptr) return;
  const bool sub = m_nAddMode == 1 && !m_szCurMap.empty();
  const std::string parent = sub ? m_szCurMap : std::string();
  const POINT link = sub ? Measured(mapFromGlobal(m_ptMenu), parent) : POINT{};
  if (!m_store.AddMap(name, picture, sub ? 1 : 0, parent, link)) {
    if (m_pMsgDlg) m_pMsgDlg->ShowMsg(LoadStringW(kMapNameExists).toStdWString(), 2);
    return;
  }
  const std::string added(FieldText(m_store.Maps().back().szName));
  PanelOfPage().Add(added, parent);
  ShowMap(added.c_str());
  SaveMapFiles();
}

void CMapDlg::SetPlaceRect(const QRect& rect) {
  m_rcPlace = rect;
  setGeometry(rect);
}

void CMapDlg::SelectInBothPanels(const std::string& map) {
  m_mainPanel.Select(map);
  m_pagePanel.Select(map);
}

// ---- drawing ------------------------------------------------------------------

const std::vector<CMapDlg::Label>& CMapDlg::Labels() {
  if (m_labelsGeneration == m_store.Generation() && m_labelsMap == m_szCurMap) return m_labels;
  m_labels.clear();
  const QFontMetrics metrics = fontMetrics();
  for (const MapDevInfo* point : m_store.PointsOn(m_szCurMap)) {
    Label label;
    label.text = codepage::ToQString(FieldText(point->szDevName));
    label.size = QSize(metrics.horizontalAdvance(label.text), metrics.height());
    m_labels.push_back(std::move(label));
  }
  m_labelsGeneration = m_store.Generation();
  m_labelsMap = m_szCurMap;
  return m_labels;
}

// The map at rest (the picture over the client area) is drawn from a layer
// kept until the picture, the points or the size change: the picture, the
// links and the names. The icons, whose looks blink, are drawn over it.
const QImage& CMapDlg::BaseLayer() {
  const BaseKey key{m_picture.Serial(), m_store.Generation(), size(), m_szCurMap, m_strPicture.empty()};
  if (!m_base.isNull() && m_baseKey == key) return m_base;
  m_base = QImage(size(), QImage::Format_RGB32);
  m_base.fill(kBackground);
  QPainter painter(&m_base);
  if (!m_strPicture.empty()) m_picture.Draw(painter, rect(), rect());
  DrawLinksAndNames(painter, rect());
  m_baseKey = key;
  return m_base;
}

void CMapDlg::DrawIcon(QPainter& painter, const QImage& icon, POINT at, const QRect& clip) {
  const QRect box(ToQPoint(mapgeom::IconCorner(at)), icon.size());
  if (!icon.isNull() && box.intersects(clip)) painter.drawImage(box.topLeft(), icon);
}

void CMapDlg::DrawLinksAndNames(QPainter& painter, const QRect& clip) {
  if (m_szCurMap.empty()) return;
  for (const MapInfo* sub : m_store.SubMapsOf(m_szCurMap)) {
    DrawIcon(painter, m_iconLink, Shown(POINT{sub->x, sub->y}), clip);
  }
  const std::vector<Label>& labels = Labels();
  const std::vector<const MapDevInfo*> points = m_store.PointsOn(m_szCurMap);
  painter.setPen(Qt::black);
  for (size_t i = 0; i < points.size() && i < labels.size(); ++i) {
    const RECT box = mapgeom::NameBox(Shown(POINT{points[i]->x, points[i]->y}),
                                      SIZE{labels[i].size.width(), labels[i].size.height()});
    const QRect name(box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (!name.intersects(clip)) continue;
    // The names stand on white, as text is drawn by default, so they read on any picture.
    painter.fillRect(name, Qt::white);
    painter.drawText(name, Qt::AlignLeft | Qt::AlignTop, labels[i].text);
  }
}

void CMapDlg::paintEvent(QPaintEvent* event) {
  m_nIconUpdates = 0;
  QPainter painter(this);
  const QRect clip = event->rect();
  if (ViewAtRest()) {
    const QImage& base = BaseLayer();
    for (const QRect& part : event->region()) painter.drawImage(part.topLeft(), base, part);
  } else {
    const QRect picture = PictureRect();
    const bool drawPicture = !m_strPicture.empty() && !m_picture.IsNull();
    const QRegion bare = drawPicture ? QRegion(clip).subtracted(picture) : QRegion(clip);
    for (const QRect& part : bare) painter.fillRect(part, kBackground);
    if (drawPicture) m_picture.Draw(painter, picture, clip);
    DrawLinksAndNames(painter, clip);
  }
  if (m_szCurMap.empty()) return;
  for (const MapDevInfo* point : m_store.PointsOn(m_szCurMap))
    DrawIcon(painter, point->nAlarm != 0 ? m_iconAlarm : m_iconCamera, Shown(POINT{point->x, point->y}), clip);
}

void CMapDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  if (!m_bInit) return;
  m_rcPicture = rect();
  if (m_pAddMapDlg) {
    const QPoint centre = mapToGlobal(rect().center());
    m_pAddMapDlg->move(centre - QPoint(m_pAddMapDlg->width() / 2, m_pAddMapDlg->height() / 2));
  }
  PlaceVideoDlg();
}

void CMapDlg::moveEvent(QMoveEvent* event) {
  CDialog::moveEvent(event);
  if (m_bInit && m_rcPlace.isValid() && event->pos() != m_rcPlace.topLeft()) move(m_rcPlace.topLeft());
}

// The pop-up: 352 x 288 with its bottom-right corner at the centre of the map window.
void CMapDlg::PlaceVideoDlg() {
  if (!m_pMapVideoDlg || m_pMapVideoDlg->IsFullScreen()) return;
  const QPoint centre = mapToGlobal(QPoint(width() / 2, height() / 2));
  m_pMapVideoDlg->setGeometry(centre.x() - CMapVideodlg::kWidth, centre.y() - CMapVideodlg::kHeight,
                              CMapVideodlg::kWidth, CMapVideodlg::kHeight);
}
