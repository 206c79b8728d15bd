// CTVWallBoard: what the TV-wall canvas does, apart from its window. It keeps
// the grid, the cells, the monitors and the selection, takes the mouse
// gestures and the devices dropped on the canvas (in canvas pixels), sends
// play lists to decoders, and saves "TVWall.xml" after every change it makes
// itself. The canvas window (tv_wall_dlg.h) feeds it and draws it.
//
// Gestures:
//  - drawing: left button down in a free cell, move to the bottom-right cell,
//    release: a monitor of those cells (state 1). Moving into a monitor, up or
//    left of the start cell, or over a monitor ends the drawing; a release
//    without a move adds nothing.
//  - selecting and moving: left button down in a monitor selects it; releasing
//    it in another monitor swaps their places (each keeps its decoder, camera
//    and state).
//  - deleting: right button in a monitor removes it (nothing is sent).
//
// Monitors' rectangles follow the canvas: a new canvas size recomputes them,
// and the selection with them, from their cells.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "alarm_map_wall/tvwall/tv_wall_file.h"
#include "alarm_map_wall/tvwall/tv_wall_model.h"
#include "live/patrol/patrol_info.h"
#include "platform/win_types.h"

// What the board asks of the window around it.
class CTVWallBoardHost {
 public:
  virtual ~CTVWallBoardHost() = default;
  virtual void Repaint() = 0;
  // The four-way arrow (true) or the arrow (false).
  virtual void SetSizeAllCursor(bool on) = 0;
  // The patrol button's picture (type "PNG" 238 running, 240 idle): on the
  // page's own toolbar while the page is on an extension monitor, else on the
  // main window's (SelectionPatrolPicture); on the main window's always (MainPatrolPicture).
  virtual void SelectionPatrolPicture(UINT picture) = 0;
  virtual void MainPatrolPicture(UINT picture) = 0;
  // A message of the string table in the canvas's message box (OK only).
  virtual void ShowMessage(UINT stringId) = 0;
  // The same box: the file could not be written (save_failure.h).
  virtual void ShowSaveFailed(const std::string& path) = 0;
};

class CTVWallBoard {
 public:
  // Sends a device message to a decoder: (decoder, code, text) -> the control's result.
  using Sender = std::function<LONG(DevInfo& decoder, LONG code, const std::string& text)>;
  // The patrol plans of the patrol settings, asked afresh at every patrol.
  using PlanSource = std::function<std::vector<PatrolPlan>()>;

  static constexpr UINT kPicPatrolRunning = 238;
  static constexpr UINT kPicPatrolIdle = 240;
  static constexpr UINT kStrPatrolEmpty = 920;  // "The decoder patrol is empty,please config at first!"
  static constexpr UINT kStrBindFirst = 921;    // "Please bind decoder for the monitor at first!"

  CTVWallBoard(CTVWallBoardHost& host, Sender sender, PlanSource plans);
  // A wall whose last save failed is written once more; a file that still
  // cannot be written is left for the exit to name.
  ~CTVWallBoard();

  // "TVWall.xml" (TVWallFilePath() unless set before Load).
  void SetFilePath(std::string path) { m_strPath = std::move(path); }
  void LoadTVWall();
  // Writes the file; a failure is said, and the wall stays in memory to be
  // written with the next save.
  void SaveTVWall();

  // A new canvas size: the cells are rebuilt, the monitors and the selection
  // follow; a gesture in progress ends.
  void SetCanvasSize(int width, int height);
  bool HasCanvas() const { return m_bHasCanvas; }
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }

  // The layout dialog's grid: held to 1..20.
  int TVWallX() const { return m_nTVWallX; }
  int TVWallY() const { return m_nTVWallY; }
  void SetTVWallX(int rows);
  void SetTVWallY(int cols);
  // Every monitor goes, the cells follow the grid; saved.
  void ApplyLayout();

  // Mouse, in canvas pixels.
  void LButtonDown(POINT pt);
  void MouseMove(POINT pt);
  void LButtonUp(POINT pt);
  void EndDrawMonitor();
  void RButtonDown(POINT pt);

  // Devices dropped at a canvas point.
  void BindDecoder(POINT pt, DevInfo* decoder);
  void DecodeStreaming(POINT pt, DevInfo* camera);
  // The patrol button: 0 when a message was sent, -1 otherwise.
  int OnPatrol();
  // The first monitor whose decoder has the given decoder's DevName: FALSE when
  // none; with reset it goes back to state 1 without decoder and camera. Not saved.
  BOOL UnbindDecoder(const DevInfo* decoder, BOOL reset);
  // What a removed camera's leaving did to a decoder that showed it.
  struct DecoderStop {
    std::string decoder;  // the decoder's DevName
    std::string camera;   // the camera's DevName
    bool patrol = false;  // its patrol showed the camera (else the camera alone)
    bool told = false;    // the decoder was told to stop; else it may still show the camera
    bool operator==(const DecoderStop&) const = default;
  };
  // A camera leaves every monitor that showed it (a device with that DevId
  // is removed; its records are still in the device list): a decoder that
  // plays it, alone or in its patrol, is told to stop (the monitor keeps its
  // decoder), and the wall is saved without it. Each decoder stopped is in
  // the result, with whether it could be told (it is not registered, or
  // cannot be reached).
  std::vector<DecoderStop> UnbindDevice(const char* devId);
  // A device record was changed (a new name, address or password): the
  // monitors of the record as it was hold it as it is now - a decoder that
  // plays it, alone or in its patrol (whose plans name it anew already), gets
  // its play list again - and the wall is saved.
  void FollowChangedDevice(const std::string& oldName, DevInfo* changed);

  bool IsAreaFree(const RECT& area) const;

  const std::vector<MonitorInfo>& Cells() const { return m_cells; }
  const std::vector<MonitorInfo>& Monitors() const { return m_monitors; }
  // The selected monitor's rectangle; empty when none is selected.
  RECT Selection() const;
  bool IsDrawing() const { return m_bDrawing; }
  bool IsMoving() const { return m_bMoving; }
  // The rubber band while drawing.
  const RECT& Band() const { return m_rcBand; }
  // A monitor's decoder and camera while their records are still in the device list.
  DevInfo* DecoderOf(const MonitorInfo& monitor) const;
  DevInfo* CameraOf(const MonitorInfo& monitor) const;

 private:
  TVWallFileContent Content() const;
  int MonitorAt(POINT pt) const;  // index of the monitor under the point, or -1
  MonitorInfo* SelectedMonitor();
  void RemoveMonitor(int index);
  void EndDrawing();
  void RebuildCells();
  void FitMonitorsToCells();
  // True when the message was handed to the decoder's connection.
  bool Send(MonitorInfo& monitor, DevInfo& decoder, LONG code, const std::string& text);
  void Changed();  // repaint and save

  CTVWallBoardHost& m_host;
  Sender m_send;
  PlanSource m_plans;
  std::string m_strPath;
  bool m_bUnsaved = false;  // the last save could not write the file
  int m_nTVWallX = kTVWallStartLines;
  int m_nTVWallY = kTVWallStartLines;
  bool m_bHasCanvas = false;
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::vector<MonitorInfo> m_cells;
  std::vector<MonitorInfo> m_monitors;
  int m_nSelected = -1;  // index of the selected monitor
  bool m_bDrawing = false;
  RECT m_rcBand{};
  int m_nBandFirst = 0;
  int m_nBandLast = 0;
  bool m_bMoving = false;
  int m_nMoving = -1;  // index of the monitor being moved
};
