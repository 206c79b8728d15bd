// CTVWallDlg: the canvas of the TV-wall page. It shows the wall's grid and
// monitors (tv_wall_paint.h) and hands the mouse and the devices dropped on
// it to the wall's logic (tv_wall_board.h); the page places it with
// SetCanvasRect and forwards the main window's calls to it.
#pragma once

#include <functional>
#include <memory>

#include "alarm_map_wall/tvwall/tv_wall_board.h"
#include "platform/dialogs/dialog.h"

class CResMsgDlg;

class CTVWallDlg : public CDialog, private CTVWallBoardHost {
 public:
  enum { IDD = 235 };
  // Sets the patrol button's picture on a toolbar.
  using PictureSetter = std::function<void(UINT picture)>;

  // `plans`: the patrol plans of the patrol settings; `sender` carries the
  // messages to the decoders (through each decoder's device-messaging control).
  explicit CTVWallDlg(QWidget* parent, CTVWallBoard::PlanSource plans = {},
                      CTVWallBoard::Sender sender = SendToDecoder);
  ~CTVWallDlg() override;

  BOOL OnInitDialog() override;
  // Enter and Escape are swallowed.
  void OnOK() override {}
  void OnCancel() override {}

  // The patrol button of the toolbar that shows the selection's patrol (the
  // page's own on an extension monitor, else the main window's), and that of
  // the main window.
  void SetPatrolPictureSetters(PictureSetter selection, PictureSetter main);

  // The canvas's place in the page (client coordinates); the cells follow its size.
  void SetCanvasRect(int left, int top, int right, int bottom);
  RECT GetCanvasRect() const { return m_rcCanvas; }

  // A decoder or a camera dropped at the screen point (x, y).
  void BindDecoder(int x, int y, DevInfo* decoder);
  void OnDecodeStreaming(int x, int y, DevInfo* camera);
  int OnPatrol() { return m_board.OnPatrol(); }
  BOOL UnbindDecoder(const DevInfo* decoder, BOOL reset) { return m_board.UnbindDecoder(decoder, reset); }
  std::vector<CTVWallBoard::DecoderStop> UnbindDevice(const char* devId) { return m_board.UnbindDevice(devId); }
  void FollowChangedDevice(const std::string& oldName, DevInfo* changed) {
    m_board.FollowChangedDevice(oldName, changed);
  }
  // The left button went up on the main window while the TV wall was shown.
  void EndDrawMonitor() { m_board.EndDrawMonitor(); }

  // The layout dialog sets the grid, then applies it.
  int GetTVWallX() const { return m_board.TVWallX(); }
  int GetTVWallY() const { return m_board.TVWallY(); }
  void SetTVWallX(int rows) { m_board.SetTVWallX(rows); }
  void SetTVWallY(int cols) { m_board.SetTVWallY(cols); }
  void ApplyLayout() { m_board.ApplyLayout(); }

  void LoadTVWall() { m_board.LoadTVWall(); }
  void SaveTVWall() { m_board.SaveTVWall(); }
  static DevInfo* FindDevice(const char* name) { return FindDeviceByName(name); }
  BOOL IsAreaFree(int left, int top, int right, int bottom) const {
    return m_board.IsAreaFree(RECT{left, top, right, bottom});
  }

  CTVWallBoard& Board() { return m_board; }
  const CTVWallBoard& Board() const { return m_board; }
  CResMsgDlg* MsgDlg() const { return m_pMsgDlg; }

  static LONG SendToDecoder(DevInfo& decoder, LONG code, const std::string& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // CTVWallBoardHost
  void Repaint() override;
  void SetSizeAllCursor(bool on) override;
  void SelectionPatrolPicture(UINT picture) override;
  void MainPatrolPicture(UINT picture) override;
  void ShowMessage(UINT stringId) override;
  void ShowSaveFailed(const std::string& path) override;

  POINT FromScreen(int x, int y) const;
  void KeepPlace();

  CTVWallBoard m_board;
  CResMsgDlg* m_pMsgDlg = nullptr;
  PictureSetter m_selectionPicture;
  PictureSetter m_mainPicture;
  RECT m_rcCanvas{};
  bool m_bHasCanvasRect = false;
  BOOL m_bInit = FALSE;
};
