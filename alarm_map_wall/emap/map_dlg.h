// CMapDlg: the map window of the e-map page. It shows one map picture at a
// time with an icon for each sub-map placed on it (a click opens the sub-map)
// and an icon and a name for each camera point on it (a click plays the
// camera in the video pop-up). Devices dropped from a device tree become
// camera points; a right click offers adding maps and sub-maps, deleting the
// map or the point, its properties and going back to the parent map. The
// video toolbar's mouse modes zoom the picture in and out and move it; icons
// stay where they were placed. The main window's alarm timer makes the
// points of alarmed devices blink, leaving the user's zoom and move as they are.
// The picture is stretched over the window: a place is kept in the size of
// window its map's places are measured in (map_store.h) and shown scaled to
// the window's size now, so it stays on its spot of the picture.
//
// The window owns the maps and points (map_store.h) and their files, which
// are written after every change that adds, moves or deletes something.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/alarm_host.h"
#include "alarm_map_wall/emap/map_host.h"
#include "alarm_map_wall/emap/map_picture.h"
#include "alarm_map_wall/emap/map_store.h"
#include "platform/dialogs/dialog.h"
#include "platform/threads/critical_section.h"

class CAddMapDlg;
class CMapVideodlg;
class CResMsgDlg;
class QAction;
class QMenu;
class QPainter;
struct DevInfo;

class CMapDlg : public CDialog {
 public:
  enum { IDD = 318 };
  // The context menu's commands.
  enum {
    ID_ADD_MAP = 32835,
    ID_ADD_SUB_MAP = 32836,
    ID_DELETE_MAP = 32860,
    ID_DELETE_DEVICE = 32862,
    ID_PROPERTY = 32854,
    ID_BACK = 32837,
  };
  // Cursor modes of the video toolbar's map buttons.
  enum { kModePointer = 0, kModeZoomIn = 1, kModeZoomOut = 2, kModeMove = 3 };
  // The picture decoded whole on the worker thread (lParam: its levels).
  static constexpr UINT WM_MAP_PICTURE_READY = WM_USER + 9200;

  explicit CMapDlg(QWidget* parent = nullptr);
  ~CMapDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter and Escape are swallowed
  void OnCancel() override {}

  // The map-list trees of the main window's device list panel and of the
  // e-map page's own, and whether the page is on an extension monitor (then
  // its own panel shows the map list).
  void SetMainPanel(MapListPanel panel) { m_mainPanel = std::move(panel); }
  void SetPagePanel(MapListPanel panel) { m_pagePanel = std::move(panel); }
  void SetPageOnExtScreen(bool on) { m_bPageOnExtScreen = on; }
  // The main window's talk, sound and broadcast states, for the video pop-up.
  void SetVideoHost(const AlarmHost& host);
  // The confirmation asked before a point is moved or a map with points is
  // deleted: true for OK. The default is the desktop's warning box.
  void SetConfirm(std::function<bool(const QString&)> confirm) { m_confirm = std::move(confirm); }
  // Runs the context menu at a screen point; the chosen action or null. The
  // default pops the menu up and waits for the choice.
  void SetMenuRunner(std::function<QAction*(QMenu&, QPoint)> run) { m_runMenu = std::move(run); }

  // Entry points of the other windows.
  void ShowMap(const char* mapName);
  void SetDeviceAlarm(const char* devName, int state);
  void AddDevicePoint(int screenX, int screenY, const DevInfo* dev);
  void RemoveDevicePoint(const char* devName);
  // A device renamed on the device page keeps its point (saved at once).
  void RenameDevicePoint(const char* devName, const char* newName);
  void SetCursorMode(int mode);
  void AddMap(const char* name, const char* picture);
  void LoadMapFiles();
  // The points follow the device list (a device list written in place of one
  // that could not be read) and are saved when one changed; the files not
  // written (none: all were, or nothing changed).
  std::vector<std::string> FollowDeviceList();
  void SaveMapFiles();
  // Where the page lays the window out; a move elsewhere is undone.
  void SetPlaceRect(const QRect& rect);

  // Mouse handlers (client coordinates).
  void OnLButtonDown(QPoint p);
  void OnLButtonUp();
  void OnMouseMove(QPoint p);
  void OnRButtonDown(QPoint p);
  void OnMouseLeave();
  void OnMenuCommand(int id);

  // What the window holds.
  const CMapStore& Store() const { return m_store; }
  const std::string& CurrentMap() const { return m_szCurMap; }
  const std::string& SelectedDevice() const { return m_szSelDevice; }
  const std::string& InfoText() const { return m_strInfo; }
  const std::string& PicturePath() const { return m_strPicture; }
  const CMapPicture& Picture() const { return m_picture; }
  QRect PictureRect() const;  // where the picture is drawn
  int CursorMode() const { return m_nCursorMode; }
  int AddMode() const { return m_nAddMode; }
  bool IsPanning() const { return m_bPanning; }
  CAddMapDlg* AddMapDlg() const { return m_pAddMapDlg.get(); }
  CMapVideodlg* VideoDlg() const { return m_pMapVideoDlg.get(); }
  CResMsgDlg* MsgDlg() const { return m_pMsgDlg.get(); }

  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  struct Label {
    QString text;
    QSize size;
  };
  const std::vector<Label>& Labels();
  const QImage& BaseLayer();
  void DrawLinksAndNames(QPainter& painter, const QRect& clip);
  static void DrawIcon(QPainter& painter, const QImage& icon, POINT at, const QRect& clip);
  const MapListPanel& PanelOfPage() const { return m_bPageOnExtScreen ? m_pagePanel : m_mainPanel; }
  void SelectInBothPanels(const std::string& map);
  bool ViewAtRest() const;
  void ZoomIn();
  void ZoomOut();
  void PlaceVideoDlg();
  void OpenAddMapDlg(int mode);
  void DeleteShownMap();
  void DeleteSelectedDevice();
  void UpdateCursor(QPoint p);
  const QCursor& ModeCursor() const;
  bool HitsAnything(QPoint p) const;
  // A place of the shown map (a point, a sub-map's link) where the window
  // shows it now: scaled from the size the map's places are measured in.
  POINT Shown(POINT stored) const;
  // A point of the window measured for `map`; a map without a place size
  // takes the window's size now as its own.
  POINT Measured(QPoint client, const std::string& map);

  CMapStore m_store;
  std::vector<std::string> m_unsaved;  // the files the last save could not write
  CMapPicture m_picture;
  CCriticalSection m_csMap;  // taken by ShowMap
  std::unique_ptr<CResMsgDlg> m_pMsgDlg;
  std::unique_ptr<CAddMapDlg> m_pAddMapDlg;
  std::unique_ptr<CMapVideodlg> m_pMapVideoDlg;
  MapListPanel m_mainPanel;
  MapListPanel m_pagePanel;
  bool m_bPageOnExtScreen = false;
  std::function<bool(const QString&)> m_confirm;
  std::function<QAction*(QMenu&, QPoint)> m_runMenu;

  std::string m_strPicture;   // picture path of the shown map
  std::string m_szCurMap;     // the shown map; empty when none
  std::string m_szSelDevice;  // the device of the point under the last right click
  std::string m_strInfo;      // properties text of the last right click
  QPoint m_ptMenu;            // screen point of the last right click
  int m_nAddMode = 0;         // 0 the add-map dialog adds a map, 1 a sub-map of the shown map
  int m_nCursorMode = kModePointer;
  bool m_bModeChosen = false;  // a mode was chosen once: its cursor is shown
  QRect m_rcPicture;           // where the picture is drawn (empty: the client area)
  bool m_bPanning = false;
  QPoint m_ptLast;  // the pointer at the last move while panning
  QRect m_rcPlace;
  bool m_bInit = false;

  QImage m_iconLink;
  QImage m_iconCamera;
  QImage m_iconAlarm;
  QCursor m_cursors[4];  // arrow, zoom in, zoom out, move

  // The map at rest without its icons, and what it was drawn from.
  struct BaseKey {
    uint64_t picture = 0;
    uint64_t points = 0;
    QSize size;
    std::string map;
    bool noPicture = true;
    bool operator==(const BaseKey&) const = default;
  };
  QImage m_base;
  BaseKey m_baseKey;
  // Icons asked to be repainted since the last repaint; -1: the whole window.
  static constexpr int kIconUpdatesApart = 32;
  int m_nIconUpdates = 0;
  // The names of the shown map's points, measured once for its points.
  std::vector<Label> m_labels;
  uint64_t m_labelsGeneration = ~0ULL;
  std::string m_labelsMap;
};
