/*
 * Drives the lock steps through the X session. The lock button's point comes from the main layout
 * and the toolbar's button set. OpenUnlock clicks that point and waits for the prompt. Each typing
 * step clicks a box, types, and waits until typing is done before the next key.
 */
#include "lock_road_steps.h"

#include "common/wait_for.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "shell/main_window/main_layout.h"

QPoint LockRoadTest::LockButton() {
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  vtb::CToolbarButtonSet buttons;
  buttons.ShowPlaybackButtons(false);
  buttons.ShowLiveButtons(false, false, 0);
  const RECT toolbar = layout.VideoToolbar();
  return QPoint(toolbar.left + buttons.X(vtb::IDC_LOCK) + vtb::CToolbarButtonSet::kSize / 2,
                toolbar.top + vtb::CToolbarButtonSet::kTop + vtb::CToolbarButtonSet::kSize / 2);
}

uint32_t LockRoadTest::OpenUnlock() {
  x_->Click(LockButton());
  uint32_t unlock = 0;
  // Polls until UnlockWindow finds the prompt, so unlock is still 0 when the wait gives up.
  WaitFor([&] { return (unlock = UnlockWindow()) != 0; });
  return unlock;
}

void LockRoadTest::TypePassword(uint32_t window, const char* password) {
  x_->Click(x_->Geometry(window).topLeft() + ControlRect(130, 1003).center());
  x_->StartTyping(password, 30);
  ASSERT_TRUE(WaitFor([&] { return x_->TypingDone(); }));
  x_->Key("Return");
}

void LockRoadTest::TypeInto(QPoint box, const char* text) {
  x_->Click(box);
  // Selecting all first makes the typed text replace what the box held.
  x_->Key("ctrl+a");
  x_->StartTyping(text, 30);
  ASSERT_TRUE(WaitFor([&] { return x_->TypingDone(); }));
}

uint32_t LockRoadTest::MessageBox() const {
  return x_->FindShownWhere("Vemo", [](const QRect& at) { return at.width() < 600 && at.height() < 300; });
}

void LockRoadTest::AnswerMessageBox(UINT textId, const char* what) {
  uint32_t box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = MessageBox()) != 0; })) << what;
  x_->Click(MessageBoxOk(box, textId));
  // The box gone shows its OK closed it.
  ASSERT_TRUE(WaitFor([&] { return MessageBox() == 0; })) << what << ": its OK closes it";
}
