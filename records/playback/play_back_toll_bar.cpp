/*
 * Draws a playback time line as one row per channel: a name column on the left and a day of
 * recorded minutes on the right, at one of three scales. SetRow stores a channel in m_rows under
 * its row number. PaintRow writes the row's one-pixel-a-minute image into the shared m_rowsImage
 * band and its name into m_namesImage. OnSize rebuilds those images and the scale strips, then
 * repaints every set row. Changes only call Redraw, which marks m_base dirty; the next paint
 * composes it from the names, the corner time, the rows resampled to the scale (cached by
 * ScaledKey), the scale strip and the clicked time, and then draws the cursors over it. Clicks and
 * slider moves change the view and post messages to the owner window.
 */
#include "records/playback/play_back_toll_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text/fixed_text.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/post_message.h"
#include "platform/windows/window_registry.h"
#include "records/playback/time_bar_geometry.h"
#include "records/playback/time_bar_images.h"
#include "ui/controls/cut_text_tip.h"
#include "ui/skin/skin_slider.h"
#include "ui/skin/skin_static.h"

using namespace timebar;

namespace {

constexpr UINT kLabelTexts[3] = {1092, 1093, 1094};  // "H", "M", "S"
constexpr UINT kRowText = 42004;                     // "CH:%d"
constexpr long kLabelLine = 13;                      // a line of the clicked row's label
// Texts of the name column start 2 pixels right of its left edge (a glyph's
// bearing reaches left of where it is drawn) and end 2 pixels before its border.
constexpr long kTextLeft = 2;
constexpr long kTextWidth = kNameWidth - 4 - kTextLeft;
constexpr int kLabelX[3] = {12, 30, 48};
// The labels are as high as their font's lines (16 pixels with the fallback
// fonts of Linux), two pixels higher than the corner's glyphs end, so that no
// letter is clipped; they end above the names column.
constexpr int kLabelY = 14;
// Width and height of each scale label's rectangle, placed at kLabelX and kLabelY by OnSize.
constexpr int kLabelSize[2] = {12, 16};
constexpr int kCornerX = 12;
constexpr int kCornerY = 1;
// The corner's Arial 16 is a cell height; its glyphs are 12 pixels, so that
// "00:00:00" fits the 50-pixel corner.
constexpr long kCornerFontHeight = 12;
constexpr long kCornerWidth = 50;
constexpr QRgb kBackground = qRgb(248, 255, 248);

// Letters of 11 pixels, whose lines are at most 16 pixels high.
QFont LabelFont(bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  font.setWeight(bold ? QFont::Black : QFont::Normal);
  return font;
}

// Draws a whole bar image at (x, y), or its part from column srcX, `width` wide.
void Put(QPainter& painter, CRasterImage& image, long x, long y, long srcX = 0, long width = -1) {
  // A negative width means up to the image's right edge, and a larger width is cut to that edge:
  // for an image 100 wide and srcX 30, width becomes 70; nothing is drawn when no column remains.
  if (!image.IsValid()) return;
  const long h = static_cast<long>(image.GetHeight());
  if (width < 0) width = static_cast<long>(image.GetWidth()) - srcX;
  width = std::min(width, static_cast<long>(image.GetWidth()) - srcX);
  if (width <= 0) return;
  image.DrawTransparent(&painter, x, y, width, h, srcX, 0, width, h);
}

}  // namespace

PlayBackChannel::PlayBackChannel() = default;

CPlayBackTollBar::CPlayBackTollBar(HWND owner, QWidget* parent) : CDialog(IDD, parent), m_hOwner(owner) {}

CPlayBackTollBar::~CPlayBackTollBar() = default;

BOOL CPlayBackTollBar::OnInitDialog() {
  CDialog::OnInitDialog();
  const int ids[3] = {IDC_LABEL_H, IDC_LABEL_M, IDC_LABEL_S};
  for (int i = 0; i < 3; ++i) {
    m_pLabels[i] = ReplaceDlgItem(ids[i], new CSkinStatic(this));
    m_pLabels[i]->setText(LoadStringW(kLabelTexts[i]));
    m_pLabels[i]->setAlignment(Qt::AlignCenter);
    // A click on a label reaches the bar, which switches the scale.
    m_pLabels[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  m_pSlider = ReplaceDlgItem(IDC_SLIDER, new CSkinSlider(this));
  m_pSlider->setRange(0, kDaySeconds);
  QObject::connect(m_pSlider, &QAbstractSlider::actionTriggered, this, [this](int action) { OnSliderAction(action); });
  // The labels must exist before MarkScaleLabel can give the current scale's label its bold font.
  MarkScaleLabel();
  m_bInited = true;
  // resizeEvent ignores sizes until m_bInited is set, so the first layout is made here.
  OnSize(width(), height());
  return TRUE;
}

const PlayBackChannel* CPlayBackTollBar::GetRow(int row) const {
  auto it = m_rows.find(row);
  // ClearRow keeps an entry in the map with nRow -1, so a row counts as set only while its nRow
  // equals its key.
  return it != m_rows.end() && it->second.nRow == row ? &it->second : nullptr;
}

bool CPlayBackTollBar::IsSet(int row) const { return GetRow(row) != nullptr; }

// --- rows ---

int CPlayBackTollBar::SetRow(const char* dayMap, const char* name, int row) {
  if (row < 0) return -1;
  // A row whose band would start at or below the rows image's bottom is refused before the row
  // count is checked, so such a row gives -2 even when -3 would also hold.
  if (row * kRowHeight >= static_cast<int>(m_rowsImage.GetHeight())) return -2;
  if (row >= m_nRowCount) return -3;
  PlayBackChannel& channel = m_rows[row];
  // The image is made once per entry and kept through ClearRow; if CreateBarImage fails it is
  // dropped, and the row still gets its name but no bar.
  if (!channel.image) {
    channel.image = std::make_unique<CRasterImage>();
    if (!CreateBarImage(*channel.image, kDayMinutes, kRowImageHeight)) channel.image.reset();
  }
  std::memset(channel.szDayMap, 0, sizeof(channel.szDayMap));
  // At most kDayMinutes bytes are copied after the clear, so a shorter map leaves the rest of the
  // day as zero bytes and a longer one is cut at the day's end.
  if (dayMap) std::memcpy(channel.szDayMap, dayMap, strnlen(dayMap, kDayMinutes));
  if (name) {
    CopyFixedText(channel.szName, name);
  } else {
    // Row 3 without a name is shown as "video3".
    std::snprintf(channel.szName, sizeof(channel.szName), "video%d", row);
  }
  channel.nRow = row;
  PaintRow(channel);
  Redraw();
  return 0;
}

void CPlayBackTollBar::PaintRow(PlayBackChannel& channel) {
  const int row = channel.nRow;
  if (channel.image) {
    PaintDayMap(*channel.image, channel.szDayMap, strnlen(channel.szDayMap, kDayMinutes));
    // Each row's band begins kRowImageTop pixels below the top of its kRowHeight slot in the rows
    // image.
    CopyRowInto(*channel.image, m_rowsImage, kRowHeight * row + kRowImageTop);
  }
  HLine(m_rowsImage, kRowHeight * (row + 1), kIndexBlack);
  // Drops the cached resampled rows, so the next composition resamples with this row's new
  // minutes.
  RowsChanged();
  WriteName(channel);
}

void CPlayBackTollBar::WriteName(const PlayBackChannel& channel) {
  const long top = kRowHeight * channel.nRow;
  m_namesImage.DrawRectangle(0, top, kNameWidth - 2, top + kRowHeight - 2, kIndexBackground, true);
  // Between the separators, clear of the column's right border; a name cut
  // short shows whole in the column's tool tip.
  const bool whole = FittedText(m_namesImage, kTextLeft, top + 2, kTextWidth, kRowHeight - 4, channel.szName, 14);
  // m_cutNames decides whether CutNameAt offers the row's whole name as a tool tip.
  if (whole) m_cutNames.erase(channel.nRow);
  else m_cutNames.insert(channel.nRow);
  // The separator below the name, as far as the column's right border.
  m_namesImage.DrawLine(0, kNameWidth - 2, top + kRowHeight, top + kRowHeight, RGBQUAD{});
}

int CPlayBackTollBar::SetRowDate(int row, int year, int month, int day) {
  auto it = m_rows.find(row);
  // A date for a row that is not set is ignored without an error; the date is only shown under the
  // name column after a click on the row.
  if (it != m_rows.end() && it->second.nRow == row) {
    it->second.nYear = static_cast<unsigned>(year);
    it->second.nMonth = static_cast<unsigned>(month);
    it->second.nDay = static_cast<unsigned>(day);
  }
  return 0;
}

int CPlayBackTollBar::ClearRow(int row) {
  auto it = m_rows.find(row);
  if (it == m_rows.end() || it->second.nRow != row) return 0;
  PlayBackChannel& channel = it->second;
  if (channel.image) {
    // The cleared bar image is copied into the band as well, so the band shows no minutes until
    // the next SetRow.
    ClearBarImage(*channel.image);
    CopyRowInto(*channel.image, m_rowsImage, kRowHeight * row + kRowImageTop);
    RowsChanged();
  }
  m_namesImage.DrawRectangle(0, kRowHeight * row, kNameWidth - 2, kRowHeight * row + 22, kIndexBackground, true);
  m_cutNames.erase(row);
  // The entry and its image stay for reuse; nRow -1 makes GetRow, drawing and RebuildRows pass
  // over it.
  channel.nRow = -1;
  channel.nCursor = -1;
  Redraw();
  return 0;
}

void CPlayBackTollBar::RebuildRows() {
  for (auto& [row, channel] : m_rows) {
    // After a shrink, rows at or beyond the new count stay in the map unpainted and return when
    // the bar grows again.
    if (channel.nRow == row && row < m_nRowCount) PaintRow(channel);
  }
  Redraw();
}

int CPlayBackTollBar::SetRowCursor(int row, int second) {
  // The range includes kDaySeconds itself, one past the day's last second.
  if (second < 0 || second > kDaySeconds) return -1;
  auto it = m_rows.find(row);
  if (it == m_rows.end() || it->second.nRow != row) return -2;
  // The old place is taken before the cursor moves, so both places can be repainted.
  const QRect before = CursorRect(row, it->second.nCursor);
  it->second.nCursor = second;
  // A dirty bar already has a full repaint pending, which draws the new cursor anyway.
  if (m_bDirty) return 0;  // the whole bar is drawn at the next paint
  // Only the line's old and new places change (a player moves its cursor
  // every second; at the day's scale that seldom moves it a pixel).
  const QRect after = CursorRect(row, second);
  // Both rectangles are empty when the cursor is out of view, and then nothing is repainted.
  if (after != before) {
    update(before);
    update(after);
  }
  return 0;
}

int CPlayBackTollBar::GetRowCursor(int row) const {
  const PlayBackChannel* channel = GetRow(row);
  return channel ? channel->nCursor : 0;
}

// --- scale and view ---

int CPlayBackTollBar::SetScale(int scale) {
  if (scale < kScaleDay || scale > kScaleSeconds) return -1;
  m_nScale = scale;
  if (scale != kScaleDay && m_pSlider) {
    // ViewFor gives the view start and slider maximum from the last clicked second and the bar
    // width; at the day scale the slider keeps its range.
    const ScaleView view = ViewFor(scale, m_nCursorTime, m_nBarWidth);
    m_nViewStart = view.viewStart;
    // Blocking signals keeps these programmatic changes from triggering OnSliderAction and its
    // notification to the owner.
    const QSignalBlocker block(m_pSlider);
    m_pSlider->setRange(0, view.sliderMax);
    m_pSlider->setValue(m_nViewStart);
  }
  MarkScaleLabel();
  Redraw();
  return 0;
}

void CPlayBackTollBar::MarkScaleLabel() {
  for (int i = 0; i < 3; ++i) {
    // Scale numbers 1 to 3 match label index plus one; only the current scale's label is bold.
    if (m_pLabels[i]) m_pLabels[i]->setFont(LabelFont(i + 1 == m_nScale));
  }
}

int CPlayBackTollBar::SetViewStart(int second) {
  // Second 0 is refused as well as anything from kDaySeconds on.
  if (second < 1 || second >= kDaySeconds) return -1;
  m_nViewStart = second;
  if (m_pSlider) {
    const QSignalBlocker block(m_pSlider);
    m_pSlider->setValue(second);
  }
  Redraw();
  return 0;
}

int CPlayBackTollBar::SetViewStartHMS(int hours, int minutes, int seconds) {
  // 1 hour, 30 minutes and 15 seconds give 5415.
  return SetViewStart(hours * 3600 + minutes * 60 + seconds);
}

void CPlayBackTollBar::OnSliderAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
    case QAbstractSlider::SliderMove: break;
    // Other slider actions, such as jumps to the minimum or maximum, leave the view as it is.
    default: return;
  }
  const bool lineDown = action == QAbstractSlider::SliderSingleStepAdd;
  m_nViewStart = ViewStartFromSlider(m_nScale, m_pSlider->sliderPosition(), lineDown);
  // At the minutes scale the thumb is set to the view start that ViewStartFromSlider computed from
  // its position.
  if (m_nScale == kScaleMinutes) m_pSlider->setSliderPosition(m_nViewStart);
  Redraw();
  PostMessage(m_hOwner, WM_TIMEBAR_NOTIFY, 0, 0);
}

// --- size ---

void CPlayBackTollBar::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  if (m_bInited) OnSize(width(), height());
}

void CPlayBackTollBar::OnSize(int cx, int cy) {
  m_nBarWidth = BarWidth(cx);
  m_nWindowHeight = cy;
  const int rowsHeight = RowsHeight(cy);
  // The minute and second strips are built on the first size only; the hour strip depends on the
  // bar width and is rebuilt on every size.
  if (!m_minuteStrip.IsValid()) {
    // The finer strips do not depend on the size: drawn once.
    BuildMinuteStrip(m_minuteStrip);
    for (int i = 0; i < 3; ++i) BuildSecondStrip(m_secondStrips[i], 8 * i);
  }
  if (m_nBarWidth > 0) {
    BuildHourStrip(m_hourStrip, m_nBarWidth);
  } else {
    m_hourStrip.Destroy();
  }
  if (m_pSlider) m_pSlider->setGeometry(kNameWidth, cy - kBottomHeight, std::max(0, m_nBarWidth), kBottomHeight);
  // Recreating the rows and names images wipes every row, so RebuildRows at the end paints the set
  // rows into them again.
  CreateBarImage(m_rowsImage, kDayMinutes, rowsHeight);
  RowsChanged();
  CreateBarImage(m_namesImage, kNameWidth, rowsHeight);
  m_nRowCount = RowCount(cy);
  VLine(m_namesImage, kNameWidth - 1, 1, rowsHeight, kIndexBlack);
  // Separators every kRowHeight pixels from 0 to the last row's bottom inclusive: three rows give
  // four lines.
  for (int y = 0; y <= kRowHeight * m_nRowCount; y += kRowHeight) {
    HLine(m_rowsImage, y, kIndexBlack);
    HLine(m_namesImage, y, kIndexBlack);
  }
  CreateBarImage(m_cornerImage, kCornerWidth, 16);
  CreateBarImage(m_clickedImage, kNameWidth, 16);
  for (int i = 0; i < 3; ++i) {
    m_labelRects[i] = QRect(kLabelX[i], kLabelY, kLabelSize[0], kLabelSize[1]);
    if (m_pLabels[i]) m_pLabels[i]->setGeometry(m_labelRects[i]);
  }
  RebuildRows();
}

// --- drawing ---

void CPlayBackTollBar::Redraw() {
  // Before OnInitDialog nothing is marked; its OnSize call ends in RebuildRows and so in Redraw.
  if (!m_bInited) return;
  // The slider's thumb shows at the scales that move through the day.
  if (m_pSlider) m_pSlider->ShowThumb(m_nScale == kScaleDay ? FALSE : TRUE);
  m_bDirty = true;
  update();
}

const QImage& CPlayBackTollBar::Canvas() {
  if (m_bDirty) Compose();
  // Cursors are painted on a copy, so m_base stays without them for later paints.
  m_canvas = m_base.copy();
  if (!m_canvas.isNull()) {
    QPainter painter(&m_canvas);
    DrawCursors(painter);
  }
  return m_canvas;
}

void CPlayBackTollBar::Compose() {
  m_bDirty = false;
  // CursorRect gives nothing until DrawRows records where this composition drew the rows.
  m_nRowsSrcX = -1;
  // The base image is reallocated only when the window's size has changed.
  if (m_base.size() != size()) m_base = QImage(size(), QImage::Format_RGB32);
  if (m_base.isNull()) return;
  m_base.fill(kBackground);
  QPainter painter(&m_base);
  ClearBarImage(m_cornerImage);
  char text[16] = "00:00:00";
  // At the finer scales the corner shows the view start as hours, minutes and seconds.
  if (m_nScale != kScaleDay) FormatHms(m_nViewStart, text);
  FittedText(m_cornerImage, 1, 0, kCornerWidth - 2, kCornerFontHeight, text, kCornerFontHeight);
  Put(painter, m_namesImage, 0, kScaleHeight);
  Put(painter, m_cornerImage, kCornerX, kCornerY);
  if (m_nBarWidth > 0 && m_rowsImage.IsValid()) {
    DrawRows(painter);
    DrawScale(painter);
  }
  Put(painter, m_clickedImage, 0, m_nWindowHeight - kBottomHeight);
}

void CPlayBackTollBar::DrawRows(QPainter& painter) {
  const long rowsHeight = static_cast<long>(m_rowsImage.GetHeight());
  long srcX = 0;
  ScaledKey key{m_nScale, 0, 0, m_nBarWidth};
  if (m_nScale != kScaleDay) {
    key.firstMinute = m_nViewStart / 60;
    // At 120 pixels a minute one extra minute is cropped, so a view that starts inside a minute
    // still fills the bar: width 600 takes 6 minutes, 720 pixels, and drawing starts at most 118
    // pixels in.
    key.minutes = m_nScale == kScaleMinutes ? m_nBarWidth / 4 : m_nBarWidth / 120 + 1;
    // At 2 pixels a second, view start 3725 gives first minute 62 and srcX 10.
    if (m_nScale == kScaleSeconds) srcX = 2 * (m_nViewStart % 60);
  }
  if (!(key == m_scaledRowsKey)) {
    // The key is cleared before building, so a build that fails is retried at the next composition
    // instead of reusing a stale image.
    m_scaledRowsKey = ScaledKey{};
    CRasterImage scaled;
    if (m_nScale == kScaleDay) {
      scaled.Copy(m_rowsImage);
      // At the day scale all 1440 minutes are squeezed into the bar's width.
      scaled.Resample(m_nBarWidth, rowsHeight, 1);
    } else {
      const long perMinute = m_nScale == kScaleMinutes ? 4 : 120;
      if (!m_rowsImage.Crop(key.firstMinute, 0, key.firstMinute + key.minutes, rowsHeight, &scaled)) return;
      scaled.Resample(static_cast<long>(scaled.GetWidth()) * perMinute, rowsHeight, 1);
    }
    if (!scaled.IsValid()) return;
    m_scaledRows = QImage(static_cast<int>(scaled.GetWidth()), static_cast<int>(rowsHeight), QImage::Format_RGB32);
    if (m_scaledRows.isNull()) return;
    QPainter into(&m_scaledRows);
    // The raster is converted to a QImage once; later compositions with the same key only draw
    // this cached image.
    Put(into, scaled, 0, 0);
    m_scaledRowsKey = key;
  }
  // The part from column srcX, as wide as the bar.
  const int width = std::min(m_nBarWidth, m_scaledRows.width() - static_cast<int>(srcX));
  if (width <= 0) return;
  painter.drawImage(QPoint(kNameWidth, kScaleHeight), m_scaledRows,
                    QRect(static_cast<int>(srcX), 0, width, m_scaledRows.height()));
  // Recorded for CursorRect, which places the cursors by the columns actually shown.
  m_nRowsSrcX = static_cast<int>(srcX);
  m_nRowsShown = width;
}

void CPlayBackTollBar::DrawCursors(QPainter& painter) const {
  // Each playing row's cursor.
  const COLORREF cursor = PaletteColour(kIndexCursor);
  const QColor colour(GetRValue(cursor), GetGValue(cursor), GetBValue(cursor));
  for (const auto& [row, channel] : m_rows) {
    if (channel.nRow != row) continue;
    const QRect line = CursorRect(row, channel.nCursor);
    if (!line.isEmpty()) painter.fillRect(line, colour);
  }
}

QRect CPlayBackTollBar::CursorRect(int row, int second) const {
  if (m_nRowsSrcX < 0 || second < 0) return QRect();
  // A line down the row's band, from the separator above to the band's last line.
  const int x = CursorX(m_nScale, second, m_nViewStart, m_nBarWidth);
  if (x < m_nRowsSrcX || x >= m_nRowsSrcX + m_nRowsShown) return QRect();
  const int top = std::max(0, kRowHeight * row - 1);
  // The line runs from the separator one pixel above the row's band to the band's last line, and
  // is clamped to the rows image.
  const int bottom = std::min(m_scaledRows.height() - 1, kRowHeight * (row + 1) - 1);
  if (bottom < top) return QRect();
  // Scaled-row columns are moved past the name column and below the scale to give window
  // coordinates.
  return QRect(kNameWidth + x - m_nRowsSrcX, kScaleHeight + top, 1, bottom - top + 1);
}

void CPlayBackTollBar::DrawScale(QPainter& painter) {
  switch (m_nScale) {
    case kScaleDay: Put(painter, m_hourStrip, kNameWidth, 0); break;
    // The minute strip has 4 pixels a minute: view start 3725 draws from column 248.
    case kScaleMinutes: Put(painter, m_minuteStrip, kNameWidth, 0, 4 * (m_nViewStart / 60), m_nBarWidth); break;
    default: {
      // A view across the end of one strip is drawn from the next as well.
      const StripSpot spot = SecondStripAt(m_nViewStart);
      const long first = std::min<long>(m_nBarWidth, kSecondStripWidth - spot.x);
      Put(painter, m_secondStrips[spot.strip], kNameWidth, 0, spot.x, first);
      // A view that reaches past the last of the three second strips draws nothing beyond it.
      if (first < m_nBarWidth && spot.strip < 2) {
        Put(painter, m_secondStrips[spot.strip + 1], kNameWidth + first, 0, 0, m_nBarWidth - first);
      }
      break;
    }
  }
}

void CPlayBackTollBar::paintEvent(QPaintEvent*) {
  if (m_bDirty) Compose();
  QPainter painter(this);
  // A window with no area leaves m_base null, and then only the background is painted.
  if (m_base.isNull()) {
    painter.fillRect(rect(), QColor(kBackground));
    return;
  }
  painter.drawImage(0, 0, m_base);
  DrawCursors(painter);
}

// --- mouse ---

bool CPlayBackTollBar::event(QEvent* event) {
  // A name the column cuts short shows whole over its row.
  if (event->type() == QEvent::ToolTip)
    return ShowCutTextTip(event, CutNameAt(static_cast<QHelpEvent*>(event)->pos()), this);
  return CDialog::event(event);
}

QString CPlayBackTollBar::CutNameAt(const QPoint& at) const {
  if (at.x() < 0 || at.x() >= kNameWidth || at.y() < kScaleHeight) return QString();
  // Rows are counted from the scale's bottom edge in steps of kRowHeight.
  const int row = (at.y() - kScaleHeight) / kRowHeight;
  const PlayBackChannel* channel = GetRow(row);
  if (channel == nullptr || m_cutNames.count(row) == 0) return QString();
  // The name runs up to its first zero byte or the array's end, converted from its code page.
  return codepage::ToQString(std::string(channel->szName, strnlen(channel->szName, sizeof(channel->szName))));
}

void CPlayBackTollBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    OnLeftButtonUp(event->position().toPoint().x(), event->position().toPoint().y());
  CDialog::mouseReleaseEvent(event);
}

void CPlayBackTollBar::OnLeftButtonUp(int x, int y) {
  // The owner is told of every left release before anything is hit-tested.
  PostMessage(m_hOwner, WM_TIMEBAR_NOTIFY, 0, 0);
  const RowHit hit = HitRow(x, y);
  // A dx below 1 lies in the name column; there a release sets no time.
  if (hit.inBand && hit.dx >= 1) {
    const int second = PointedSecond(m_nScale, hit.dx, m_nViewStart, m_nBarWidth, false);
    if (second >= 0) {
      m_nCursorTime = second;
      char text[16];
      FormatHms(second, text);
      ClearBarImage(m_clickedImage);
      // The bar's bottom 14 pixels show the picture's top: the time keeps in them.
      FittedText(m_clickedImage, kTextLeft, 1, kTextWidth, kBottomHeight - 2, text, 14);
      // Only a set row writes its channel number and date, on two kLabelLine lines at the bottom
      // of the name column.
      if (const PlayBackChannel* channel = GetRow(hit.row)) {
        // The channel and the row's day, one above the other: on one line
        // they do not fit the column in a readable size.
        char date[32];
        std::snprintf(date, sizeof(date), "%u-%02u-%02u", channel->nYear, channel->nMonth, channel->nDay);
        const long bottom = static_cast<long>(m_namesImage.GetHeight());
        m_namesImage.DrawRectangle(0, bottom - 2 * kLabelLine, kNameWidth - 2, bottom - 1, kIndexBackground, true);
        FittedText(m_namesImage, kTextLeft, bottom - 2 * kLabelLine + 1, kTextWidth, kLabelLine - 2,
                   FormatStringA(kRowText, "CH:%d", {hit.row}).c_str(), 12);
        FittedText(m_namesImage, kTextLeft, bottom - kLabelLine, kTextWidth, kLabelLine - 2, date, 12);
      }
      Redraw();
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Clicks on the labels reach the bar because the labels let mouse events through; label i
    // picks scale i + 1.
    if (m_labelRects[i].contains(x, y)) SetScale(i + 1);
  }
}

void CPlayBackTollBar::mouseDoubleClickEvent(QMouseEvent* event) {
  CDialog::mouseDoubleClickEvent(event);
  // Nothing is posted unless the owner handle still names a live window.
  if (event->button() != Qt::LeftButton || !IsWindow(m_hOwner)) return;
  const QPoint at = event->position().toPoint();
  const RowHit hit = HitRow(at.x(), at.y());
  if (!hit.inBand) return;
  // A double click on the name column sends kNameClicked instead of a second; a PointedSecond of
  // -1 sends nothing.
  const int second = hit.dx >= 1 ? PointedSecond(m_nScale, hit.dx, m_nViewStart, m_nBarWidth, true) : kNameClicked;
  if (second == -1) return;
  PostMessage(m_hOwner, WM_PLAYBACK_DBLCLICK, static_cast<WPARAM>(hit.row), static_cast<LPARAM>(second));
}
