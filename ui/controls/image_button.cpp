/*
 * CImageButton is a push button drawn from pictures: a standard face, an optional alternate face
 * used for toggling, and an optional caption on top. BuildBitmaps composes the faces on a copy of
 * the parent's pixels into normal, pressed, hover and disabled images. paintEvent picks one of
 * them by disabled state, current face, pressed state and hover. Every change that affects those
 * images clears m_bHaveBitmaps, so the next paint rebuilds them. A caption cut short by the button
 * shows whole as a tool tip when no other tip is set.
 */
#include "ui/controls/image_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "platform/text/codepage.h"
#include "ui/controls/cut_text_tip.h"
#include "ui/controls/draw_text.h"
#include "ui/skin/sys_colors.h"

namespace {

// The face through a colour matrix applied to unpremultiplied colour, alpha kept.
template <class Transform>
QImage Recolored(const QImage& face, Transform transform) {
  // Non-premultiplied ARGB32 gives the transform colour channels that do not depend on alpha.
  QImage image = face.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = transform(line[x]);
  }
  return image;
}

// Adding 0.5 rounds the value before truncation. For example, 254.6 gives 255 and -3 gives 0.
int Clamp255(double v) { return static_cast<int>(std::clamp(v + 0.5, 0.0, 255.0)); }

QRgb Brighter(QRgb c) {
  // Red, green and blue times 1.05, plus 0.05 of full scale.
  auto f = [](int v) { return Clamp255(v * 1.05 + 0.05 * 255); };
  // For example, channel 200 gives 200*1.05+12.75 = 222.75, which rounds to 223; channels from 231
  // upward clamp to 255.
  return qRgba(f(qRed(c)), f(qGreen(c)), f(qBlue(c)), qAlpha(c));
}

QRgb Greyed(QRgb c) {
  // With these weights, pure red (255,0,0) becomes grey 77.
  int grey = Clamp255(0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c));
  return qRgba(grey, grey, grey, qAlpha(c));
}

QImage Compose(const QImage& background, const QImage& face, QPoint at) {
  QImage picture = background;
  if (!face.isNull()) {
    QPainter painter(&picture);
    painter.drawImage(at, face);
  }
  return picture;
}

// A caption's face stretched to the button: its corners stay as they are,
// its edges and middle stretch, so a face made for a short caption takes a
// longer one inside its frame.
QImage Fitted(const QImage& face, QSize size) {
  // The face is returned unchanged when there is no face, it already has the right size, or the
  // target is empty.
  if (face.isNull() || face.size() == size || size.isEmpty()) return face;
  // Corners are at most 4 px and stay under half of each side, so the three bands never overlap. A
  // 6×20 face gets a border of 2, and a face 2 px wide gets 0 and is stretched whole.
  const int border = std::max(0, std::min({4, face.width() / 2 - 1, face.height() / 2 - 1}));
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const int fw = face.width(), fh = face.height(), w = size.width(), h = size.height();
  // For example, a border of 4, a face 40 wide and a target 100 wide give 0,4,36,40 and
  // 0,4,96,100, so the middle 32 px stretch to 92.
  const int xs[2][4] = {{0, border, fw - border, fw}, {0, border, w - border, w}};
  const int ys[2][4] = {{0, border, fh - border, fh}, {0, border, h - border, h}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QRect from(xs[0][column], ys[0][row], xs[0][column + 1] - xs[0][column], ys[0][row + 1] - ys[0][row]);
      const QRect to(xs[1][column], ys[1][row], xs[1][column + 1] - xs[1][column], ys[1][row + 1] - ys[1][row]);
      // A piece is skipped when it is empty, as happens when the border is 0 or the target is
      // narrower than twice the border.
      if (!from.isEmpty() && !to.isEmpty()) painter.drawImage(to, face, from);
    }
  }
  return out;
}

}  // namespace

CImageButton::CImageButton(QWidget* parent) : QPushButton(parent) {
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

CImageButton::~CImageButton() = default;

BOOL CImageButton::LoadStdFace(std::unique_ptr<CPictureResource> picture, bool loaded) {
  // A picture that failed to load is dropped, which leaves no standard face.
  m_pStdImage = loaded ? std::move(picture) : nullptr;
  m_bHaveBitmaps = FALSE;
  update();
  return loaded ? TRUE : FALSE;
}

BOOL CImageButton::SetImageResource(UINT id, const char* type) {
  auto picture = std::make_unique<CPictureResource>();
  bool loaded = picture->Load(id, type);
  return LoadStdFace(std::move(picture), loaded);
}

BOOL CImageButton::SetImageResourceByName(const char* name, const char* type) {
  auto picture = std::make_unique<CPictureResource>();
  bool loaded = picture->Load(name, type);
  return LoadStdFace(std::move(picture), loaded);
}

BOOL CImageButton::SetAltImageResource(UINT id, const char* type) {
  auto picture = std::make_unique<CPictureResource>();
  // After a failed load the button has no alternate face, so SetButtonMode(1), toggling and
  // paintEvent all behave as if none were loaded.
  if (!picture->Load(id, type)) {
    m_pAltImage.reset();
    m_bHaveAltImage = FALSE;
    return FALSE;
  }
  m_pAltImage = std::move(picture);
  m_bHaveAltImage = TRUE;
  m_bHaveBitmaps = FALSE;
  update();
  return TRUE;
}

void CImageButton::SetButtonMode(int mode) {
  // Mode 2 disables the button, mode 0 picks the standard face, and mode 1 picks the alternate
  // face if one is loaded; any other mode only re-enables the button.
  m_bDisabled = mode == 2 ? TRUE : FALSE;
  if (mode == 0) m_nCurType = 0;
  if (mode == 1 && m_bHaveAltImage) m_nCurType = 1;
  update();
}

// Toggling can only be turned on once an alternate face is loaded.
void CImageButton::EnableToggle(BOOL enable) { m_bIsToggle = enable && m_bHaveAltImage ? TRUE : FALSE; }

void CImageButton::OnClicked() {
  if (m_bIsToggle && m_bHaveAltImage && !m_bDisabled) {
    m_nCurType = m_nCurType ? 0 : 1;
    update();
  }
}

void CImageButton::SetCaptionW(const CStringW& caption) {
  m_strCaption = caption;
  const BOOL hasCaption = caption.empty() ? FALSE : TRUE;
  // Having a caption decides whether faces are stretched to the button, so only a switch between
  // captioned and uncaptioned forces a rebuild.
  if (hasCaption != m_bHasCaption) m_bHaveBitmaps = FALSE;  // a captioned face covers the button
  m_bHasCaption = hasCaption;
  update();
}

// This is only stored; the caption that gets drawn comes from SetCaptionW.
void CImageButton::SetCaptionA(const CString& caption) { m_strCaptionA = caption; }

void CImageButton::SetTextColor(COLORREF colour) {
  m_crText = colour;
  // Setting the hover colour itself pins it, so enter and leave stop changing it. Any other colour
  // lasts only until the next hover.
  m_bColorPinned = colour == kHoverTextColor ? TRUE : FALSE;
  update();
}

void CImageButton::SetToolTipText(const CString& text, BOOL activate) {
  SetToolTipTextW(codepage::GbkToWide(text), activate);
}

void CImageButton::SetToolTipTextW(const CStringW& text, BOOL activate) {
  // The tip shows after the automatic delay and stays ten times as long.
  m_strToolTip = QString::fromStdWString(text);
  setToolTipDuration(10 * 2000);
  // When activate is false the Qt tip stays empty, so event() falls back to the cut-caption tip.
  setToolTip(activate ? m_strToolTip : QString());
}

void CImageButton::SetBackgroundDC(const QImage& parentPixels) {
  if (parentPixels.isNull()) return;
  // The copy takes the part of the parent's image under the button's geometry, given in parent
  // coordinates.
  m_background = parentPixels.copy(geometry()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  m_bHaveBitmaps = FALSE;
  update();
}

void CImageButton::BuildBitmaps() {
  QImage background = m_background;
  // A background of another size is drawn at the top-left of a transparent canvas that has the
  // button's size.
  if (background.size() != size()) {
    background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::transparent);  // the parent shows through
    if (!m_background.isNull()) {
      QPainter painter(&background);
      painter.drawImage(0, 0, m_background);
    }
  }
  // A face under a caption covers the whole button; a picture button keeps its picture's size.
  auto face = [this](const QImage& picture) { return m_bHasCaption ? Fitted(picture, size()) : picture; };
  QImage std = face(m_pStdImage ? m_pStdImage->Bitmap() : QImage());
  m_stdNormal = Compose(background, std, QPoint(0, 0));
  // The pressed face is shifted one pixel right and down.
  m_stdPressed = Compose(background, std, QPoint(1, 1));
  // Without a face, the hover and disabled images show only the background.
  m_stdHover = Compose(background, std.isNull() ? std : Recolored(std, Brighter), QPoint(0, 0));
  m_disabled = Compose(background, std.isNull() ? std : Recolored(std, Greyed), QPoint(0, 0));
  QImage alt = face(m_pAltImage ? m_pAltImage->Bitmap() : QImage());
  // Without an alternate face the alt images are not rebuilt. paintEvent picks them only while
  // m_bHaveAltImage is set.
  if (!alt.isNull()) {
    m_altNormal = Compose(background, alt, QPoint(0, 0));
    m_altPressed = Compose(background, alt, QPoint(1, 1));
    m_altHover = Compose(background, Recolored(alt, Brighter), QPoint(0, 0));
  }
  m_bHaveBitmaps = TRUE;
}

void CImageButton::paintEvent(QPaintEvent*) {
  // The images are built lazily here, so each setter only needs to clear m_bHaveBitmaps.
  if (!m_bHaveBitmaps) BuildBitmaps();
  const QImage* picture;
  // The disabled state wins over every other state and has no alternate version.
  if (m_bDisabled) {
    picture = &m_disabled;
  } else {
    bool alt = m_nCurType == 1 && m_bHaveAltImage;
    if (isDown()) {
      picture = alt ? &m_altPressed : &m_stdPressed;
    } else if (m_bIsHovering) {
      picture = alt ? &m_altHover : &m_stdHover;
    } else {
      picture = alt ? &m_altNormal : &m_stdNormal;
    }
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(0, 0, *picture);
  if (m_bHasCaption) {
    painter.setPen(ToQColor(m_crText));
    // The caption stays kCaptionMargin from each side, on one centred line, and is cut with an
    // ellipsis when it is too long.
    DrawTextW(painter, QString::fromStdWString(m_strCaption), rect().adjusted(kCaptionMargin, 0, -kCaptionMargin, 0),
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
}

void CImageButton::enterEvent(QEnterEvent* event) {
  m_bIsHovering = TRUE;
  // Unless the colour is pinned, hover shows kHoverTextColor, and leaving the button sets the
  // colour back to 0.
  if (!m_bColorPinned) m_crText = kHoverTextColor;
  update();
  QPushButton::enterEvent(event);
}

void CImageButton::leaveEvent(QEvent* event) {
  m_bIsHovering = FALSE;
  if (!m_bColorPinned) m_crText = 0;
  update();
  QPushButton::leaveEvent(event);
}

void CImageButton::resizeEvent(QResizeEvent* event) {
  // The composed images have the button's size, so a resize forces a rebuild.
  m_bHaveBitmaps = FALSE;
  QPushButton::resizeEvent(event);
}

QString CImageButton::CutCaptionTip() const {
  if (!m_bHasCaption) return QString();
  QString caption = QString::fromStdWString(m_strCaption);
  const QString whole = caption;
  // Ampersands are mnemonic markers in DrawTextW, so they are removed before measuring; the tip
  // keeps them.
  caption.remove(QLatin1Char('&'));
  // The tip is returned only when the caption is wider than the room between the two caption
  // margins, the same room paintEvent draws it in.
  return QFontMetrics(font()).horizontalAdvance(caption) > width() - 2 * kCaptionMargin ? whole : QString();
}

bool CImageButton::event(QEvent* event) {
  // A tip set through setToolTip takes precedence; the cut caption answers the event only when
  // there is none.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) return ShowCutTextTip(event, CutCaptionTip(), this);
  return QPushButton::event(event);
}
