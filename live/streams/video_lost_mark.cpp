#include "live/streams/video_lost_mark.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "platform/string_table.h"

namespace {

constexpr UINT kVideoLostText = 438;  // "Video Lost"

}  // namespace

CVideoLostMark::CVideoLostMark(QWidget* view, bool overLastPicture)
    : QWidget(view), m_bOverLastPicture(overLastPicture), m_text(LoadStringW(kVideoLostText)) {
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
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int bandHeight = std::min(height(), metrics.height() * 2);
  const QRect band(0, (height() - bandHeight) / 2, width(), bandHeight);
  painter.fillRect(band, QColor(0, 0, 0, 170));
  painter.setPen(Qt::white);
  painter.drawText(band, Qt::AlignCenter, metrics.elidedText(m_text, Qt::ElideRight, width()));
}
