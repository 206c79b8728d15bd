// A web page of the embedded browser whose script dialogs (alert, confirm,
// prompt) go through the lock gate (platform/input_lock/lock_gate.h) as the program's
// messages do: one that a page opens while the console is locked, or while
// another message stands, shows at the unlock and at its turn, and the page's
// script gets its answer then; while it shows, other messages wait for it. A
// page whose view went meanwhile gets the answer of a closed dialog (no,
// nothing typed).
//
// `WebPage` is QWebEnginePage or a class of it; the program that uses this
// links the web engine, the platform layer does not.
#pragma once

#include <QString>
#include <QUrl>

#include "platform/input_lock/lock_gate.h"

template <class WebPage>
class CGatedWebPage : public WebPage {
 public:
  using WebPage::WebPage;

 protected:
  void javaScriptAlert(const QUrl& origin, const QString& text) override {
    if (!lockgate::WaitForTurn(this)) return;
    const lockgate::Standing standing(this);
    WebPage::javaScriptAlert(origin, text);
  }
  bool javaScriptConfirm(const QUrl& origin, const QString& text) override {
    if (!lockgate::WaitForTurn(this)) return false;
    const lockgate::Standing standing(this);
    return WebPage::javaScriptConfirm(origin, text);
  }
  bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) override {
    if (!lockgate::WaitForTurn(this)) return false;
    const lockgate::Standing standing(this);
    return WebPage::javaScriptPrompt(origin, text, value, result);
  }
};
