#include "live/streams/video_lost_mark.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "platform/language/string_table.h"

namespace {

constexpr UINT kVideoLostText = 438;  // "Video Lost"

}  // namespace

CVideoLostMark::CVideoLostMark(QWidget* view, bool overLastPicture, const QString& text)
    : QWidget(view), m_bOverLastPicture(overLastPicture), m_text(text.isEmpty() ? LoadStringW(kVideoLostText) : text) {
  if (m_text.isEmpty()) m_text = QStringLiteral("Video Lost");
  setObjectName(QStringLiteral("videoLostMark"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(view->rect());
  view->installEventFilter(this);
  show();
  raise();
}

void CVideoLostMark::SetOverLastPicture(bool on) {
  if (m_bOverLastPicture == on) return;
  m_bOverLastPicture = on;
  update();
}

bool CVideoLostMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
    } else if (event->type() == QEvent::ChildAdded) {
      // A player made on the view after the mark would stand above it.
      raise();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CVideoLostMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_bOverLastPicture) painter.fillRect(rect(), Qt::black);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(std::max(10, std::min(height() / 8, 24)));
  // A longer word (why the video is not shown) takes a smaller font and wraps
  // over up to three lines of the band.
  const bool wraps = QFontMetrics(font).horizontalAdvance(m_text) > width();
  if (wraps) font.setPixelSize(std::max(9, std::min(height() / 12, 16)));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int lines = wraps ? 3 : 1;
  const int bandHeight = std::min(height(), metrics.height() * (lines + 1));
  const QRect band(0, (height() - bandHeight) / 2, width(), bandHeight);
  painter.fillRect(band, QColor(0, 0, 0, 170));
  painter.setPen(Qt::white);
  painter.drawText(band.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}
