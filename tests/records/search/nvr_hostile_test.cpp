// An NVR whose replay media parameters nest 60,000 elements deep: the text is
// refused before it is parsed, with a line in the log, and the page plays the
// NVR's files as before.
#include <gtest/gtest.h>

#include <string>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/logs/client_log.h"
#include "nvr_page_fixture.h"
#include "records/playback/play_back_toll_bar.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

TEST_F(NvrPageTest, ReplayParametersNestedTooDeepAreRefused) {
  TempFolder logFolder;
  ASSERT_EQ(OpenLogFile(logFolder.File("test.log").c_str()), 0);
  const std::string file = Record(1, "Schedule", 8, 0, 0, 4, true);
  ASSERT_TRUE(SearchNvr(ch1_, 1));
  ASSERT_EQ(device_->Command("mediaparam " + std::to_string(GIMBRO_MEDIA_NVR_REPLAY) +
                             " <MEDIA_PARAM VideoParam=\"AAECAwQFBgcICQoLDA0ODw==\" VideoSeconds=\"4\">{nest 60000}"),
            "OK 1");
  const auto logged = [&] {
    FlushLog();
    const std::string log = ReadFile(logFolder.File("test.log"));
    return log.find("XML from an NVR's replay media parameters refused: nested deeper than") != std::string::npos;
  };
  EXPECT_TRUE(WaitFor(logged));

  // The page plays the NVR's file as ever.
  page_->GetResultList()->SetAllItemStates(RLS_SELECTED, RLS_UNSELECTED);
  page_->GetResultList()->SetItemStates(0, RLS_SELECTED);
  page_->OnDblClkResultList();
  EXPECT_EQ(device_->Take("REPLAY_FILE "), "REPLAY_FILE " + file);
  EXPECT_TRUE(WaitFor([&] { return page_->GetPlayer(0)->HasPicture(); }));
  CloseLogFile();
}

}  // namespace
