/*
 * Exercises LoadTVWallFile and SaveTVWallFile against the fixture files through the shared test
 * environment. A first load, with no file there, writes the default file but returns an 8 x 8
 * wall; the 10 x 10 grid that file holds is only read on the next load. A save writes names, and a
 * load turns those names back into records of the device list, or into null when no record has
 * that name. The remaining tests cover damaged files, which are renamed aside with ".bad"; grid
 * sizes that are clamped or replaced by the default, with a log line; and monitors that are
 * dropped or repaired on load.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "alarm_map_wall/tvwall/tv_wall_file.h"
#include "core/stores/dev_info_store.h"
#include "tv_wall_test_env.h"

namespace {

class TVWallFileTest : public TVWallTest {
 protected:
  // Loads the file as it is now.
  TVWallFileContent Load(bool* loaded = nullptr) const {
    TVWallFileContent content;
    const bool ok = LoadTVWallFile(WallFile(), content);
    if (loaded != nullptr) *loaded = ok;
    return content;
  }

  // Names are copied from the records because the file stores names, not pointers; a monitor built
  // without them would load back with null references.
  static MonitorInfo Monitor(int nBegin, int nEnd, RECT rect, int status, DevInfo* decoder = nullptr,
                             DevInfo* camera = nullptr) {
    MonitorInfo m;
    m.nBegin = nBegin;
    m.nEnd = nEnd;
    m.SetRect(rect);
    m.Status = status;
    m.pDecoder = decoder;
    m.pDevice = camera;
    if (decoder != nullptr) m.strDecName = decoder->DevName;
    if (camera != nullptr) m.strDevName = camera->DevName;
    return m;
  }

  // A 10 x 10 wall of three monitors: playing, free, patrolling (a camera with a Chinese name).
  TVWallFileContent ThreeMonitors() {
    // Gbk gives the name in the file's gb2312 encoding, so the fixture's bytes match.
    DevInfo& gate = AddCamera(Gbk("大门").c_str());
    DevInfo& decoderA = AddDecoder("Decoder A");
    DevInfo& decoderB = AddDecoder("Decoder B");
    TVWallFileContent content;
    content.nRows = 10;
    content.nCols = 10;
    // Cell numbers count down each column first: on 10 rows, cell 11 is column 1, row 1, so the
    // first monitor covers a 2 x 2 block.
    content.monitors = {Monitor(0, 11, RECT{0, 0, 200, 150}, MONITOR_PLAYING, &decoderA, &gate),
                        Monitor(55, 55, RECT{500, 375, 600, 450}, MONITOR_FREE),
                        Monitor(22, 24, RECT{200, 150, 300, 375}, MONITOR_PATROL, &decoderB)};
    return content;
  }
};

TEST_F(TVWallFileTest, FirstStartWritesTheDefaultAndKeepsEightByEightUntilTheNextStart) {
  bool loaded = true;
  const TVWallFileContent first = Load(&loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(first.nRows, 8);
  EXPECT_EQ(first.nCols, 8);
  EXPECT_TRUE(first.monitors.empty());
  EXPECT_EQ(ReadBytes(WallFile()), Fixture("TVWall_default.xml"));
  const TVWallFileContent next = Load(&loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(next.nRows, 10);
  EXPECT_EQ(next.nCols, 10);
  EXPECT_TRUE(next.monitors.empty());
}

TEST_F(TVWallFileTest, MonitorsAreSavedAndLoadedBackByteForByte) {
  // The save below only writes into a file it can load, so the default file is created first.
  Load();  // the default file
  const TVWallFileContent wall = ThreeMonitors();
  ASSERT_TRUE(SaveTVWallFile(WallFile(), wall));
  EXPECT_EQ(ReadBytes(WallFile()), Fixture("TVWall_monitors.xml"));

  // Rewriting the fixture makes the load read exactly the expected bytes. The three records added
  // by ThreeMonitors are still in the device list, so the pointers resolve to the same records.
  WriteBytes(WallFile(), Fixture("TVWall_monitors.xml"));
  const TVWallFileContent back = Load();
  EXPECT_EQ(back.nRows, 10);
  EXPECT_EQ(back.nCols, 10);
  ASSERT_EQ(back.monitors.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const MonitorInfo& a = wall.monitors[i];
    const MonitorInfo& b = back.monitors[i];
    EXPECT_EQ(b.nBegin, a.nBegin);
    EXPECT_EQ(b.nEnd, a.nEnd);
    EXPECT_EQ(b.Rect(), a.Rect());
    EXPECT_EQ(b.Status, a.Status);
    EXPECT_EQ(b.pDecoder, a.pDecoder) << i;  // the records of the device list
    EXPECT_EQ(b.pDevice, a.pDevice) << i;
  }
  // A second save of what was loaded must give the same bytes, so nothing is lost or reordered in
  // a round trip.
  ASSERT_TRUE(SaveTVWallFile(WallFile(), back));
  EXPECT_EQ(ReadBytes(WallFile()), Fixture("TVWall_monitors.xml"));
}

TEST_F(TVWallFileTest, AWallWithoutMonitorsHasNoMonitorList) {
  WriteBytes(WallFile(), Fixture("TVWall_monitors.xml"));
  TVWallFileContent content = Load();
  content.monitors.clear();
  content.nRows = 3;
  ASSERT_TRUE(SaveTVWallFile(WallFile(), content));
  const std::string saved = ReadBytes(WallFile());
  EXPECT_EQ(saved.find("MonitorList"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<TVWallX>3</TVWallX>"), std::string::npos) << saved;
  const TVWallFileContent back = Load();
  EXPECT_EQ(back.nRows, 3);
  EXPECT_TRUE(back.monitors.empty());
}

TEST_F(TVWallFileTest, NamesOfNoDeviceLeaveTheReferencesEmpty) {
  // ThreeMonitors is not called here, so no name in the fixture matches a record, and every
  // reference stays null.
  WriteBytes(WallFile(), Fixture("TVWall_monitors.xml"));  // its devices are not in the list
  const TVWallFileContent back = Load();
  ASSERT_EQ(back.monitors.size(), 3u);
  for (const MonitorInfo& m : back.monitors) {
    EXPECT_EQ(m.pDecoder, nullptr);
    EXPECT_EQ(m.pDevice, nullptr);
  }
  EXPECT_EQ(back.monitors[0].Status, MONITOR_PLAYING);  // drawn as stored, without names
}

TEST_F(TVWallFileTest, ADamagedFileIsKeptAsideAndTheDefaultTakesItsPlace) {
  // The text breaks off inside a tag, so it cannot be parsed.
  const std::string damaged = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<TVWallInfo>\n<TVWallX>4</TVWa";
  WriteBytes(WallFile(), damaged);
  bool loaded = true;
  const TVWallFileContent content = Load(&loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(content.nRows, 8);
  EXPECT_EQ(content.nCols, 8);
  EXPECT_EQ(ReadBytes(WallFile()), Fixture("TVWall_default.xml"));
  EXPECT_EQ(ReadBytes(WallFile() + ".bad"), damaged);
}

TEST_F(TVWallFileTest, GridSizesAreHeldAndBadMonitorsLeftOutWithALogLine) {
  LogCapture log(Folder());
  const struct {
    const char* x;
    const char* y;
    int rows;
    int cols;
  } sizes[] = {{"0", "21", 1, 20}, {"-5", "", 1, 8}, {"abc", "20", 8, 20}, {"", "3", 8, 3}};
  for (const auto& s : sizes) {
    WriteBytes(WallFile(), std::string("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<TVWallInfo><TVWallX>") + s.x +
                               "</TVWallX><TVWallY>" + s.y + "</TVWallY></TVWallInfo>");
    const TVWallFileContent content = Load();
    EXPECT_EQ(content.nRows, s.rows) << s.x;
    EXPECT_EQ(content.nCols, s.cols) << s.y;
  }
  // Each of the four X values needs a log line. Of the Y values, only "21" and the empty one do,
  // which gives 2.
  EXPECT_EQ(log.Count("TVWallX"), 4);
  EXPECT_EQ(log.Count("TVWallY"), 2);

  // A 4 x 4 wall (cells 0-15): the second monitor lies partly outside, the
  // third runs up a column, the fourth overlaps the first, the fifth has a
  // state no monitor has; the monitor list may stand before the grid size.
  auto monitor = [](int b, int e, int status) {
    return "<Monitor><nBegin>" + std::to_string(b) + "</nBegin><nEnd>" + std::to_string(e) + "</nEnd><Status>" +
           std::to_string(status) + "</Status><Unknown>1</Unknown></Monitor>";
  };
  // With a grid of 4, cell n is column n / 4 and row n % 4. So (2, 4) ends on row 0 above its
  // start at row 2, and (5, 9) shares cell 5 with the 2 x 2 block (0, 5). Both (14, 19) and (2, 4)
  // are logged as outside. The state-9 monitor is kept but made free. Unknown elements are
  // skipped.
  WriteBytes(WallFile(), "<TVWallInfo><MonitorList>" + monitor(0, 5, 1) + monitor(14, 19, 1) + monitor(2, 4, 2) +
                             monitor(5, 9, 2) + monitor(10, 15, 9) +
                             "</MonitorList><TVWallX>4</TVWallX>"
                             "<TVWallY>4</TVWallY></TVWallInfo>");
  const TVWallFileContent content = Load();
  ASSERT_EQ(content.monitors.size(), 2u);
  EXPECT_EQ(content.monitors[0].nEnd, 5);
  EXPECT_EQ(content.monitors[1].nBegin, 10);
  EXPECT_EQ(content.monitors[1].Status, MONITOR_FREE);
  EXPECT_EQ(log.Count("outside the 4 x 4 wall"), 2);
  EXPECT_EQ(log.Count("overlaps"), 1);
  EXPECT_EQ(log.Count("has state 9"), 1);
}

TEST_F(TVWallFileTest, NothingIsWrittenIntoAFileThatCannotBeLoadedOrHasNoRoot) {
  TVWallFileContent content;
  // With no file, SaveTVWallFile fails and creates nothing.
  EXPECT_FALSE(SaveTVWallFile(WallFile(), content));  // no file
  EXPECT_FALSE(std::filesystem::exists(WallFile()));
  // A declaration with no root element is also refused, and the file is left exactly as it was.
  WriteBytes(WallFile(), "<?xml version=\"1.0\" ?>\n");
  EXPECT_FALSE(SaveTVWallFile(WallFile(), content));
  EXPECT_EQ(ReadBytes(WallFile()), "<?xml version=\"1.0\" ?>\n");
}

}  // namespace
