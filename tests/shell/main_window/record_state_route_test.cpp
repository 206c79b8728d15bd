// A recording that the record-scheme page stops takes the recording thread's
// route: the relay peers hear of the stop, with the device's key and channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <QLabel>

#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/app_data.h"
#include "core/stores/rec_scheme.h"
#include "pelk/pelk_testing.h"
#include "records/recording/rec_scheme_manager.h"
#include "settings/record/setting_record_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/main_window_fixture.h"
#include "tests/shell/dev_records.h"

TEST_F(MainWindowTest, ARecordingThePageStopsIsReportedToTheRelayPeers) {
  std::ofstream(folder_.File("Config/RecInfo.xml")) << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo />";
  g_lstDevInfo = {Dev("C1", "Gate", 1, "Hall", 1)};
  DevInfo& gate = g_lstDevInfo.front();
  RecSchemeInfo* night = NewScheme("Night", 1, TimeOfDay::FromHms(1, 0, 0), TimeOfDay::FromHms(2, 0, 0));
  night->lstDev.push_back(gate);
  g_lstRecSchemeInfo.push_back(night);
  ASSERT_TRUE(UseEnglishTexts());
  CVistarelDlg& dlg = Open();
  // The recording thread is stopped, so only the page stops the recording; the
  // default scheme the page made at its creation (with every channel, the whole
  // week) is taken away, so Modify meets no time conflict.
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  dlg.m_pRecSchemeManager->StopThread();
  {
    CsLock lock(&g_csAppData);
    for (RecSchemeInfo* scheme : g_lstRecSchemeInfo)
      if (scheme != night) delete scheme;
    g_lstRecSchemeInfo = {night};
  }
  gate.bRecording = 1;
  CopyFixedText(gate.RecSchemeName, "Night");
  CSettingRecordDlg* page = dlg.m_pCfgManagerDlg->GetRecordDlg();
  ASSERT_NE(page, nullptr);
  page->ShowSchemeInfo(night);
  PelkTestReset();

  page->OnBnClickedModify();
  auto* box = page->findChild<CResMsgDlg*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text().toStdString(),
            "Modify record strategy success!");
  EXPECT_EQ(gate.bRecording, 0);
  const std::string key = std::string(dlg.AdapterAddress()) + ":10.0.0.9";
  const std::vector<PelkDeviceStateReport> reports = PelkTestDeviceStates();
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [&](const PelkDeviceStateReport& r) { return r.deviceKey == key && r.state == 3; }),
            1)
      << "reports: " << reports.size();
}
