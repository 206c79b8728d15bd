// Harlen's stand-alone main window against one fake NVR: opened (the whole
// configuration loaded into the pages), saved with OK (which closes it once
// the NVR took every section) and opened again.
#pragma once

#include <string>

#include "common/wait_for.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/harlen_api.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/sections/section_rules.h"
#include "pages/page_fixture.h"

class StandAloneWindow {
 public:
  explicit StandAloneWindow(int port) {
    const std::string address = "127.0.0.1";
    inited_ =
        HL_Init(user_, const_cast<char*>(address.c_str()), static_cast<unsigned short>(port), nullptr, nullptr) == 1;
  }
  ~StandAloneWindow() {
    HL_Release();
    g_bHarlenInited = false;
  }
  StandAloneWindow(const StandAloneWindow&) = delete;
  StandAloneWindow& operator=(const StandAloneWindow&) = delete;

  // Shown, with the whole configuration loaded into the pages.
  bool Open() {
    ClearRecord(g_ChannelCfg);
    if (!inited_ || HL_Harlen() != 1) return false;
    const bool loaded = WaitFor([] { return g_pDlgMain->LoadedSections().Has(NVR_SECTION_ALARMLINKAGE); });
    Settle();
    return loaded;
  }
  template <class Page>
  Page* PageOf(int tab) {
    g_pDlgMain->GetTab()->setCurrentIndex(tab);
    return dynamic_cast<Page*>(g_pDlgMain->GetPage(tab));
  }
  // OK: true once the window closed, the NVR having taken every section.
  bool Save() {
    Click(g_pDlgMain, IDOK);
    return WaitFor([] { return !g_pDlgMain->isVisible(); });
  }

 private:
  char user_[6] = "admin";
  bool inited_ = false;
};
