/*
 * Tests of CSearchRecDlg: creating it under a main widget makes it a hidden child, each posted
 * device message has its text freed through the release callback, the window count accepts only 1,
 * 2 or 4, and the chosen device is copied into the page.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstring>

#include "core/devices/dev_info.h"
#include "live/live_messages.h"
#include "platform/windows/post_message.h"
#include "records/search/search_rec_dlg.h"

namespace {
// Counts calls of CountRelease, which also deletes the buffer it was given.
int g_released = 0;
void CountRelease(LPARAM p) {
  ++g_released;
  delete[] reinterpret_cast<char*>(p);
}
}  // namespace

TEST(SearchRecDlg, IsAHiddenChildOfTheMainWindow) {
  QWidget main;
  CSearchRecDlg dlg(&main);
  ASSERT_TRUE(dlg.Create(CSearchRecDlg::IDD, &main));
  EXPECT_EQ(dlg.parentWidget(), &main);
  EXPECT_FALSE(dlg.isWindow());
  EXPECT_FALSE(dlg.isVisible());
}

TEST(SearchRecDlg, FreesTheTextOfEachDeviceMessage) {
  CSearchRecDlg dlg;
  g_released = 0;
  const UINT messages[] = {WM_REMOTE_RECFILE_RESPONSE, WM_NVR_RECDAY_RESPONSE, WM_FILE_TRANSFER_EVENT};
  for (UINT msg : messages) {
    // Each of the three messages carries an eight-byte zeroed buffer; once events are processed,
    // the page must have released all three.
    ASSERT_TRUE(PostMessage(dlg.GetSafeHwnd(), msg, 1, reinterpret_cast<LPARAM>(new char[8]{}), CountRelease));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(g_released, 3);
}

TEST(SearchRecDlg, WindowCountKeepsOnlyOneTwoOrFour) {
  CSearchRecDlg dlg;
  // Values other than 1, 2 or 4 keep the count already set: 3 after 1 stays 1, 0 after 2 stays 2,
  // 5 after 4 stays 4.
  const struct { int set, expected; } cases[] = {{1, 1}, {3, 1}, {2, 2}, {0, 2}, {4, 4}, {5, 4}};
  for (const auto& c : cases) {
    dlg.SetWindowCount(c.set);
    EXPECT_EQ(dlg.GetWindowCount(), c.expected) << c.set;
    // The current window index must stay below the count after every change.
    EXPECT_LT(dlg.GetCurWnd(), dlg.GetWindowCount());
  }
}

TEST(SearchRecDlg, RefusesNoDevice) {
  CSearchRecDlg dlg;
  DevInfo dev;
  std::strcpy(dev.DevName, "cam");
  EXPECT_FALSE(dlg.SetSearchDevInfo(nullptr));
  EXPECT_TRUE(dlg.SetSearchDevInfo(&dev));
  EXPECT_STREQ(dlg.GetSearchDevInfo().DevName, "cam");  // the page keeps its own copy
}
