// Harlen's main configuration window shown in a widget of a host, as Vemo
// shows it, against the fake NVR; the messages it says are answered and kept.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <string>

#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/harlen_api.h"
#include "support/modal_answerer.h"

// The names of save-all's sections in its messages, in its order.
inline const QString kEverySection =
    QStringLiteral("通道配置、网络参数、DDNS、NTP、邮件、管理平台、系统参数、用户信息、常规配置、报警联动");

class EmbeddedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.resize(900, 700);
    host.show();
  }
  void TearDown() override {
    HL_Release();
    g_bHarlenInited = false;
    CDlgMain::SetReplyWaits(0, 0);
  }

  // Shown in `parent` (the host's widget when none is given) and connected to the NVR.
  bool Show(const FakeNvrProcess& nvr, QWidget* parent = nullptr) {
    const std::string address = "127.0.0.1";
    return HL_ShowConfigByVemo(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(nvr.Port()),
                               parent != nullptr ? parent : &host) == 1;
  }
  void ClickOk() {
    auto* ok = qobject_cast<QAbstractButton*>(g_pDlgMain->GetDlgItem(IDOK));
    ASSERT_NE(ok, nullptr);
    ok->click();
  }
  bool MessagesArrived(int count) {
    return WaitFor([&] { return answerer.Messages().size() >= count; });
  }

  char user[6] = "admin";
  QWidget host;
  ModalAnswerer answerer;
};
