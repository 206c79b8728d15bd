/*
 * Turns the canvas window's Qt events into the board's calls and carries out what the board asks
 * of its host. Presses, moves and releases reach the board in widget pixels, while dropped devices
 * come in screen coordinates and are mapped first. The canvas rectangle may arrive before
 * OnInitDialog: it is stored and passed on once the wall is loaded, so the cells are built only
 * after LoadTVWall.
 */
#include "alarm_map_wall/tvwall/tv_wall_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "alarm_map_wall/tvwall/play_list.h"
#include "alarm_map_wall/tvwall/tv_wall_paint.h"
#include "core/config_files/save_failure.h"
#include "core/message_box/res_msg_dlg.h"
#include "platform/language/string_table.h"

// The board holds this dialog as its host from construction on, but the message box is made only
// in OnInitDialog, so the host methods that use it check it for null.
CTVWallDlg::CTVWallDlg(QWidget* parent, CTVWallBoard::PlanSource plans, CTVWallBoard::Sender sender)
    : CDialog(IDD, parent), m_board(static_cast<CTVWallBoardHost&>(*this), std::move(sender), std::move(plans)) {}

CTVWallDlg::~CTVWallDlg() = default;

LONG CTVWallDlg::SendToDecoder(DevInfo& decoder, LONG code, const std::string& text) {
  return SendDecoderMessage(decoder, code, text);
}

BOOL CTVWallDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_board.LoadTVWall();
  // Made hidden here; until then ShowMessage and ShowSaveFailed show nothing.
  m_pMsgDlg = new CResMsgDlg(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);
  m_pMsgDlg->hide();
  setMouseTracking(true);  // a drawing follows the pointer; without a drawing moves are ignored
  m_bInit = TRUE;
  // A rectangle given before initialisation was only stored; it reaches the board now, after the
  // wall is loaded.
  if (m_bHasCanvasRect) SetCanvasRect(m_rcCanvas.left, m_rcCanvas.top, m_rcCanvas.right, m_rcCanvas.bottom);
  return TRUE;
}

void CTVWallDlg::SetPatrolPictureSetters(PictureSetter selection, PictureSetter main) {
  m_selectionPicture = std::move(selection);
  m_mainPicture = std::move(main);
}

void CTVWallDlg::SetCanvasRect(int left, int top, int right, int bottom) {
  m_rcCanvas = RECT{left, top, right, bottom};
  m_bHasCanvasRect = true;
  // Before OnInitDialog only the rectangle is kept. Example: (225, 40, 1280, 800) gives the board
  // a 1055 x 760 canvas.
  if (!m_bInit) return;
  m_board.SetCanvasSize(right - left, bottom - top);
}

// Dropped devices carry screen coordinates; mapFromGlobal turns them into this widget's pixels,
// which are the board's canvas pixels.
POINT CTVWallDlg::FromScreen(int x, int y) const {
  const QPoint local = mapFromGlobal(QPoint(x, y));
  return POINT{local.x(), local.y()};
}

void CTVWallDlg::BindDecoder(int x, int y, DevInfo* decoder) { m_board.BindDecoder(FromScreen(x, y), decoder); }

void CTVWallDlg::OnDecodeStreaming(int x, int y, DevInfo* camera) { m_board.DecodeStreaming(FromScreen(x, y), camera); }

void CTVWallDlg::paintEvent(QPaintEvent* event) {
  CDialog::paintEvent(event);
  QPainter painter(this);
  // A dialog's own light face under the wall, so the black grid shows on any page picture.
  painter.fillRect(rect(), QColor(240, 240, 240));
  PaintTVWall(painter, m_board, m_board.Width(), m_board.Height());
}

void CTVWallDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) m_board.LButtonDown(POINT{at.x(), at.y()});
  if (event->button() == Qt::RightButton) m_board.RButtonDown(POINT{at.x(), at.y()});
  event->accept();
}

void CTVWallDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  m_board.MouseMove(POINT{at.x(), at.y()});
  event->accept();
}

void CTVWallDlg::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Only the left button's release ends a gesture; deleting happens on the right button's press,
  // so its release is ignored.
  if (event->button() == Qt::LeftButton) m_board.LButtonUp(POINT{at.x(), at.y()});
  event->accept();
}

// Only SetCanvasRect places the canvas: a move from elsewhere is taken back.
void CTVWallDlg::moveEvent(QMoveEvent* event) {
  CDialog::moveEvent(event);
  KeepPlace();
}

void CTVWallDlg::KeepPlace() {
  // Does nothing until the dialog is initialised and has a rectangle; setGeometry runs only when
  // the place differs, so the move it causes ends here without another call.
  if (!m_bInit || !m_bHasCanvasRect) return;
  const QRect place(m_rcCanvas.left, m_rcCanvas.top, m_rcCanvas.right - m_rcCanvas.left,
                    m_rcCanvas.bottom - m_rcCanvas.top);
  if (geometry() != place) setGeometry(place);
}

void CTVWallDlg::Repaint() { update(); }

void CTVWallDlg::SetSizeAllCursor(bool on) { setCursor(on ? Qt::SizeAllCursor : Qt::ArrowCursor); }

void CTVWallDlg::SelectionPatrolPicture(UINT picture) {
  if (m_selectionPicture) m_selectionPicture(picture);
}

void CTVWallDlg::MainPatrolPicture(UINT picture) {
  if (m_mainPicture) m_mainPicture(picture);
}

void CTVWallDlg::ShowMessage(UINT stringId) {
  // Shows nothing before OnInitDialog has made the box.
  if (m_pMsgDlg != nullptr) m_pMsgDlg->ShowMsg(LoadStringW(stringId).toStdWString(), 2);
}

void CTVWallDlg::ShowSaveFailed(const std::string& path) {
  if (m_pMsgDlg != nullptr) m_pMsgDlg->ShowMsg(SaveFailedText(path), 2);
}
