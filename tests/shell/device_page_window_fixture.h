// The configuration manager's device page in a running main window, for the
// tests that add devices there as a person does: shown as its button shows
// it, typed into, its messages read, the trees and saved files looked at.
#pragma once

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>

#include "common/wait_for.h"
#include "core/dev_info_store.h"
#include "core/res_msg_dlg.h"
#include "maker/gimbro/gimbro_link.h"
#include "platform/file_api.h"
#include "platform/window_text.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/cfg_manager_dlg.h"
#include "shell/page_dlg.h"
#include "tests/shell/main_window_fixture.h"

class DevicePageWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(UseEnglishTexts());
    ASSERT_NE(LoadDevInfo(), 0);  // the default file, with the group "Default"
    ASSERT_EQ(LoadDevInfo(), 0);
    const std::string vss(kVssInfoEmpty);
    fileapi::WriteWhole(folder_.File("Config/VssInfo.xml"), vss.data(), vss.size());
  }
  void TearDown() override {
    dlg_.reset();
    g_lstVssInfo.clear();
    GimbroTimingsForNewLinks() = GimbroTimings();
    MainWindowTest::TearDown();
  }

  // The device page of the configuration manager, shown as its button shows it.
  CSettingDevInfoDlg* ShowDevicePage(CVistarelDlg& dlg) {
    dlg.m_pPageDlg->OnBnClickedConfig();
    dlg.ShowCfgPage(0);
    QCoreApplication::processEvents();
    return dlg.m_pCfgManagerDlg->GetDevInfoDlg();
  }
  static void Type(CSettingDevInfoDlg* page, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(page->GetDlgItem(id));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  static std::string PageMessage(CSettingDevInfoDlg* page) {
    CResMsgDlg* box = page->GetMsgDlg();
    return box->isVisible() ? GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)).toStdString() : "";
  }
  static QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->text(0) == text) return *it;
    return nullptr;
  }
  std::string ConfigText(const char* name) {
    std::string text;
    fileapi::ReadWhole(folder_.File(std::string("Config/") + name), text);
    return text;
  }
};

