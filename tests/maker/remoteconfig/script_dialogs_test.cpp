// The alert of a device's web page under a locked console: it waits for the
// unlock (the page's script with it), then shows, and the script goes on
// once it is answered.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "common/wait_for.h"
#include "platform/input_lock/gated_web_page.h"
#include "platform/input_lock/input_lock.h"
#include "platform/input_lock/lock_gate.h"
#include "support/modal_answerer.h"

TEST(ScriptDialogs, AnAlertUnderTheLockShowsAfterTheUnlockAndThePageGoesOnThen) {
  QWebEngineView view;
  auto* page = new CGatedWebPage<QWebEnginePage>(&view);
  view.setPage(page);
  view.resize(300, 200);
  view.show();
  bool loaded = false;
  QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
  page->setHtml(QStringLiteral("<html><head><title>before</title></head><body>device</body></html>"));
  ASSERT_TRUE(WaitFor([&] { return loaded; }, 60000));

  CInputLock lock;
  lock.Engage();
  ModalAnswerer answerer;  // the user, who answers what shows
  QString titleWhileWaiting;
  int answeredWhileLocked = -1;
  QTimer unlock;  // the unlock, once the alert waits for it
  QObject::connect(&unlock, &QTimer::timeout, [&] {
    if (!lock.IsEngaged() || lockgate::WaitingBoxes() != 1) return;
    titleWhileWaiting = page->title();
    answeredWhileLocked = answerer.Answered();
    lock.Release();
  });
  unlock.start(10);
  page->runJavaScript(QStringLiteral("alert('The device restarts'); document.title = 'answered';"));
  ASSERT_TRUE(WaitFor([&] { return page->title() == QLatin1String("answered"); }, 60000));
  EXPECT_EQ(titleWhileWaiting, QLatin1String("before")) << "the page's script waited with its alert";
  EXPECT_EQ(answeredWhileLocked, 0) << "the alert showed on the locked console";
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("The device restarts")});
}
