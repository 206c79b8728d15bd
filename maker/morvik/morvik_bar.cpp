/*
 * Builds the bar as one row of flat buttons, a position slider and a time label, and turns every
 * press into a command and value for the onCommand callback. Slow and fast read the player's
 * current speed through the speed callback and send the next factor from it. The slider's range
 * and value hold the piece's length and position in seconds, and the time label is always rebuilt
 * from those two. As a result, every call that sets them (SetRange, SetPosition, Reset, ShowEnd)
 * also refreshes the text. Releasing a dragged slider sends a seek.
 */
#include "morvik/morvik_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "morvik/morvik.h"

namespace {

// Doubles a factor from 2 upward and wraps at the top: 2 gives 4, 16 gives 32, 32 gives 2, and
// anything under 2 (such as 1 for normal speed) gives 2.
LONG NextFactor(LONG factor) { return factor >= 32 || factor < 2 ? 2 : factor * 2; }

// "mm:ss", or "h:mm:ss" from an hour on.
QString Clock(int seconds) {
  // Negative seconds show as 00:00. For example 125 gives "02:05" and 3725 gives "1:02:05".
  seconds = std::max(0, seconds);
  if (seconds >= 3600) return QString::asprintf("%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return QString::asprintf("%02d:%02d", seconds / 60, seconds % 60);
}

}  // namespace

MorvikBar::MorvikBar(QWidget* parent, std::function<void(LONG, LONG)> onCommand, std::function<LONG()> speed)
    : QWidget(parent), onCommand_(std::move(onCommand)), speed_(std::move(speed)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(214, 218, 222));
  pal.setColor(QPalette::ButtonText, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::black);  // the time, on the light bar
  setPalette(pal);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(1);
  QStyle* s = style();
  AddButton(kMorvikCmdContinue, s->standardIcon(QStyle::SP_MediaPlay), QString());
  AddButton(kMorvikCmdPause, s->standardIcon(QStyle::SP_MediaPause), QString());
  AddButton(kMorvikCmdStop, s->standardIcon(QStyle::SP_MediaStop), QString());
  AddButton(kMorvikCmdSlow, s->standardIcon(QStyle::SP_MediaSeekBackward), QString());
  // AddButton sets text only when the icon is null, so this button shows "1x" where the others
  // show icons.
  speedButton_ = AddButton(kMorvikCmdNormal, QIcon(), QStringLiteral("1x"));
  // Wide enough for the slowest speed's text.
  speedButton_->setFixedWidth(
      std::max(kHeight - 2, speedButton_->fontMetrics().horizontalAdvance(QStringLiteral("1/32x")) + 8));
  AddButton(kMorvikCmdFast, s->standardIcon(QStyle::SP_MediaSeekForward), QString());
  AddButton(kMorvikCmdPrev, s->standardIcon(QStyle::SP_MediaSkipBackward), QString());
  AddButton(kMorvikCmdNext, s->standardIcon(QStyle::SP_MediaSkipForward), QString());
  slider_ = new QSlider(Qt::Horizontal, this);
  // The slider starts at 0 to 0, showing "00:00 / 00:00", until SetRange gives the piece's length.
  slider_->setRange(0, 0);
  slider_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(slider_, 1);
  time_ = new QLabel(this);
  time_->setMinimumWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("0:00:00 / 0:00:00")) + 6);
  time_->setAlignment(Qt::AlignCenter);
  layout->addWidget(time_);
  ShowTime();
  AddButton(kSnapshot, s->standardIcon(QStyle::SP_DialogSaveButton), QString());
  // sliderReleased fires once when the user lets go, so a single seek goes out with the final
  // second rather than one seek per step of the drag.
  QObject::connect(slider_, &QSlider::sliderReleased, this, [this] { onCommand_(kMorvikCmdSeek, slider_->value()); });
  // The time follows the handle while it is dragged, also in a paused
  // player, which sends no positions to move it.
  QObject::connect(slider_, &QSlider::valueChanged, this, [this] { ShowTime(); });
}

QToolButton* MorvikBar::AddButton(LONG command, const QIcon& icon, const QString& text) {
  auto* button = new QToolButton(this);
  // Each button is named "morvik" plus its command number, for example "morvik3" for stop, so it
  // can be found by name.
  button->setObjectName(QStringLiteral("morvik%1").arg(command));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(kHeight - 2, kHeight - 2);
  if (icon.isNull()) {
    button->setText(text);
  } else {
    button->setIcon(icon);
  }
  // This relies on the layout set in the constructor, so buttons can only be added after it
  // exists; they appear left to right in the order they are added.
  static_cast<QHBoxLayout*>(layout())->addWidget(button);
  QObject::connect(button, &QToolButton::clicked, this, [this, command] { Clicked(command); });
  return button;
}

void MorvikBar::Clicked(LONG command) {
  // The steps go on from the speed the player plays at now: a player that was
  // stopped, or opened a new replay, is back at normal speed.
  const LONG speed = speed_ ? speed_() : 1;
  LONG value = 0;
  if (command == kMorvikCmdSlow) {
    // Speed is -N when slowed by N. At 1/4 speed (-4) slow sends 8, but at 4x fast (4) slow sends
    // 2, because only a slowed speed is stepped on. Commands other than slow and fast send 0.
    value = NextFactor(speed < -1 ? -speed : 1);
  } else if (command == kMorvikCmdFast) {
    value = NextFactor(speed > 1 ? speed : 1);
  }
  onCommand_(command, value);
}

void MorvikBar::Press(LONG command) { Clicked(command); }

void MorvikBar::SetRange(int seconds) {
  // A negative length is kept at 0. setRange also pulls the current value into the new range.
  if (slider_->maximum() != seconds) slider_->setRange(0, seconds > 0 ? seconds : 0);
  ShowTime();
}

void MorvikBar::SetPosition(int second) {
  // While the user holds the handle, positions from the player do not move it, so the label keeps
  // showing the second under the handle.
  if (!slider_->isSliderDown()) slider_->setValue(second);
  ShowTime();
}

void MorvikBar::SetSpeed(LONG factor, bool slow) {
  // Any factor of 1 or less, including 0, shows as normal speed.
  if (factor <= 1) {
    speedButton_->setText(QStringLiteral("1x"));
  } else {
    speedButton_->setText(slow ? QStringLiteral("1/%1x").arg(factor) : QStringLiteral("%1x").arg(factor));
  }
}

void MorvikBar::Reset() {
  SetSpeed(1, false);
  slider_->setRange(0, 0);
  slider_->setValue(0);
  ShowTime();
}

void MorvikBar::ShowEnd(int seconds) {
  SetSpeed(1, false);
  slider_->setRange(0, seconds > 0 ? seconds : 0);
  // Putting the handle at the maximum makes the label read "length / length".
  slider_->setValue(slider_->maximum());
  ShowTime();
}

QString MorvikBar::SpeedText() const { return speedButton_->text(); }

QString MorvikBar::TimeText() const { return time_->text(); }

void MorvikBar::ShowTime() {
  time_->setText(Clock(slider_->value()) + QStringLiteral(" / ") + Clock(slider_->maximum()));
}

int MorvikBar::Position() const { return slider_->value(); }

int MorvikBar::Range() const { return slider_->maximum(); }
