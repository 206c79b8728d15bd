// The main window as the viewing side of a relay pair: English texts, and the
// relay servers it logged in to forgotten after each test (the window goes
// first, so that nothing of it still reads them).
#pragma once

#include "main_window_fixture.h"
#include "relay/login/vss_info.h"

class RelayViewerWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(UseEnglishTexts());
  }
  void TearDown() override {
    dlg_.reset();
    g_lstVssInfo.clear();
    MainWindowTest::TearDown();
  }
};
