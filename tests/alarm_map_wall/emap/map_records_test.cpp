// The e-map's record files against an independent writer (python's struct,
// from the file layout): the program writes the same bytes, reads what that
// writer wrote, and takes damaged files without reading past a field or
// giving up the records it can use.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "alarm_map_wall/emap/map_records.h"
#include "alarm_map_wall/emap/map_store.h"
#include "common/file_bytes.h"
#include "core/config_files/save_failure.h"
#include "core/config_files/store_problems.h"
#include "core/text/fixed_text.h"
#include "map_test_env.h"
#include "platform/files/paths.h"

namespace {

class MapRecordsTest : public MapTest {
 protected:
  // The program folder in the program's own (ANSI) form.
  std::string Program() const { return paths::ProgramFolder(); }
  std::string Read(const std::string& path) const { return ReadBytes(path); }
};

// Maps and points with Chinese names, a sub-map's link, an alarm look and
// negative positions: the program's files equal the independent writer's.
TEST_F(MapRecordsTest, FilesWrittenAreByteForByteThoseOfTheLayout) {
  const std::string floor = Gbk("一楼");
  const std::string store = Gbk("仓库");
  const std::string gate = Gbk("大门摄像机");
  AddDevice(gate.c_str());
  AddDevice("Dock");
  CMapStore maps;
  ASSERT_TRUE(maps.AddMap(floor, "/srv/maps/floor1.jpg", 0, "", POINT{}));
  ASSERT_TRUE(maps.AddMap(store, "D:\\Maps\\store.jpg", 1, floor, POINT{412, 97}));
  ASSERT_TRUE(maps.PlacePoint(floor, gate, POINT{120, 300}));
  ASSERT_TRUE(maps.PlacePoint(store, "Dock", POINT{-5, 2147483647}));
  ASSERT_TRUE(maps.SetAlarm(gate, floor, 1));  // saved while its alarm blinks
  maps.Save(Program());
  EXPECT_EQ(maps.FindPoint(gate)->nAlarm, 1) << "the window goes on showing the alarm";

  WriteWithPython("map 0 " + Hex(floor) + " " + Hex("/srv/maps/floor1.jpg") + " - 0 0\n" + "map 1 " + Hex(store) + " " +
                      Hex("D:\\Maps\\store.jpg") + " " + Hex(floor) + " 412 97\n" + "point " + Hex(floor) + " " +
                      Hex(gate) + " 0 120 300\n" + "point " + Hex(store) + " " + Hex("Dock") + " 0 -5 2147483647\n",
                  File("maps.ref"), File("points.ref"));
  const std::string written = Read(MapInfoFile());
  EXPECT_EQ(written.size(), 2 * kMapInfoSize);
  EXPECT_TRUE(written == Read(File("maps.ref"))) << "the map records differ from the layout's";
  EXPECT_EQ(Read(MapDevInfoFile()).size(), 2 * kMapDevInfoSize);
  EXPECT_TRUE(Read(MapDevInfoFile()) == Read(File("points.ref"))) << "the point records differ from the layout's";

  // Loaded again (after a restart no alarm blinks) and saved: the same bytes.
  CMapStore again;
  again.Load(Program());
  ASSERT_EQ(again.Maps().size(), 2u);
  EXPECT_EQ(FieldText(again.Maps()[1].szParent), floor);
  EXPECT_EQ(again.Maps()[1].x, 412);
  ASSERT_NE(again.FindPoint(gate), nullptr);
  EXPECT_EQ(again.FindPoint(gate)->nAlarm, 0);
  again.Save(Program());
  EXPECT_TRUE(Read(MapInfoFile()) == Read(File("maps.ref")));
  EXPECT_TRUE(Read(MapDevInfoFile()) == Read(File("points.ref")));
}

// Files of the independent writer load as written; a part of a record at the
// end is left out, as is a record that cannot be used, each with a log line.
// A record of bytes the program never writes (a text without its zero, a map
// type other than 0 or 1: a damaged file) is left out too, and the file as it
// was is kept aside, told for the user; the next save writes the rest.
TEST_F(MapRecordsTest, FilesOfTheLayoutLoadAndTheirBadPartsAreLeftOut) {
  LogCapture log(Folder());
  ClearStoreProblems();
  AddDevice("Gate");
  const std::string full(1024, 'M');   // a name filling its field, without a zero
  const std::string ff(1024, '\xFF');  // a field full of 0xFF
  WriteWithPython("map 0 " + Hex("Site") + " " + Hex("/maps/site.jpg") + " - 0 0\n" + "map 1 " + Hex(full) + " " +
                      Hex("/maps/full.jpg") + " " + Hex("Site") + " 30 40\n" + "map 0 - " + Hex("/maps/none.jpg") +
                      " - 0 0\n" +                                                          // no name
                      "map 0 " + Hex("Site") + " " + Hex("/maps/again.jpg") + " - 0 0\n" +  // a second "Site"
                      "map 1 " + Hex("Annex") + " " + Hex("/maps/annex.jpg") + " " + Hex("Site") + " 30 40\n" +
                      "map 7 " + Hex("Odd") + " - - -1 -1\n",
                  MapInfoFile(), MapDevInfoFile());
  WriteWithPython("point " + Hex("Site") + " " + Hex("Gate") + " 5 10 20\n" + "point " + Hex("Site") + " " +
                      Hex(std::string(256, 'D')) + " 5 10 20\n" + "point - " + Hex("Gate") + " 0 1 1\n" +  // no map
                      "point " + Hex("Site") + " - 0 1 1\n" +                                              // no device
                      "point " + Hex(ff) + " " + Hex("Gate") + " -1 0 0\n",
                  File("unused.dll"), MapDevInfoFile());
  {  // 100 stray bytes after the maps
    std::string maps = Read(MapInfoFile());
    WriteBytes(MapInfoFile(), maps + std::string(100, '\x5A'));
  }
  const std::string mapsAsWritten = Read(MapInfoFile());
  const std::string pointsAsWritten = Read(MapDevInfoFile());
  CMapStore store;
  store.Load(Program());
  ASSERT_EQ(store.Maps().size(), 2u);
  EXPECT_EQ(FieldText(store.Maps()[0].szPicture), "/maps/site.jpg");
  EXPECT_EQ(FieldText(store.Maps()[1].szName), "Annex");
  EXPECT_EQ(store.SubMapsOf("Site").size(), 1u);
  ASSERT_EQ(store.Points().size(), 1u);
  EXPECT_EQ(FieldText(store.Points()[0].szDevName), "Gate");
  EXPECT_EQ(store.Points()[0].nAlarm, 5);
  EXPECT_EQ(log.Count("partial record"), 1);
  EXPECT_EQ(log.Count("without a name"), 1);
  EXPECT_EQ(log.Count("second map named \"Site\""), 1);
  EXPECT_EQ(log.Count("without a map or device name"), 2);
  // Each damaged file told, with its copy as it was.
  const std::vector<ConfigFileProblem> told = TakeStoreProblems();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].kind, ConfigFileProblem::kPartlyRead);
  EXPECT_EQ(told[0].leftOut, 3) << "two records and the stray bytes";
  EXPECT_TRUE(Read(paths::NativePath(told[0].copy)) == mapsAsWritten);
  EXPECT_EQ(told[1].leftOut, 2);
  EXPECT_TRUE(Read(paths::NativePath(told[1].copy)) == pointsAsWritten);

  // What loads is saved again whole; read again, nothing more is told.
  store.Save(Program());
  CMapStore again;
  again.Load(Program());
  EXPECT_EQ(Read(MapInfoFile()).size(), 2 * kMapInfoSize);
  EXPECT_EQ(again.Points().size(), 1u);
  EXPECT_TRUE(TakeStoreProblems().empty());
}

// The place sizes: written as the layout gives them (before the maps and
// points), loaded back; a size of no map listed, not above zero or given
// twice is left out with a log line; deleting its map takes a size along.
TEST_F(MapRecordsTest, PlaceSizesAreKeptBesideTheMaps) {
  CMapStore store;
  ASSERT_TRUE(store.AddMap("Site", "/maps/site.jpg", 0, "", POINT{}));
  ASSERT_TRUE(store.AddMap("Yard", "/maps/yard.jpg", 0, "", POINT{}));
  store.EnsurePlaceSize("Yard", SIZE{1920, 1080});
  store.EnsurePlaceSize("Site", SIZE{1366, 768});
  EXPECT_TRUE(store.Save(Program()).empty());
  WriteWithPython("size " + Hex("Yard") + " 1920 1080\nsize " + Hex("Site") + " 1366 768\n", File("maps.ref"),
                  File("points.ref"), File("sizes.ref"));
  EXPECT_TRUE(Read(MapSizeInfoFile()) == Read(File("sizes.ref"))) << "the size records differ from the layout's";

  WriteWithPython("size " + Hex("Yard") + " 1920 1080\n" + "size " + Hex("Nowhere") + " 800 600\n" + "size " +
                      Hex("Site") + " 0 768\n" + "size " + Hex("Yard") + " 640 480\n",
                  File("maps.ref"), File("points.ref"), MapSizeInfoFile());
  LogCapture log(Folder());
  CMapStore again;
  again.Load(Program());
  ASSERT_EQ(again.PlaceSizes().size(), 1u);
  EXPECT_EQ(again.PlaceSize("Yard").cx, 1920);
  EXPECT_EQ(again.PlaceSize("Site").cx, 0);
  EXPECT_EQ(log.Count("a place size of"), 3);

  ASSERT_TRUE(again.DeleteMap("Yard", nullptr));
  EXPECT_TRUE(again.Save(Program()).empty());
  EXPECT_EQ(Read(MapSizeInfoFile()).size(), 0u) << "the size went with its map";
}

// Files of any size, missing files, a folder where a file should be.
TEST_F(MapRecordsTest, OddFilesGiveTheirWholeRecordsOrNone) {
  AddDevice("A");
  MapInfo map;
  CopyFixedText(map.szName, "A");
  MapDevInfo point;
  CopyFixedText(point.szMapName, "A");
  CopyFixedText(point.szDevName, "A");
  std::string mapRecord(kMapInfoSize, '\0');
  std::string pointRecord(kMapDevInfoSize, '\0');
  EncodeMapInfo(map, reinterpret_cast<unsigned char*>(mapRecord.data()));
  EncodeMapDevInfo(point, reinterpret_cast<unsigned char*>(pointRecord.data()));
  // `bytes` of records one after another, the last one cut off.
  const auto records = [](const std::string& record, size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += record;
    return text.substr(0, bytes);
  };
  const struct {
    const char* name;
    size_t mapBytes;
    size_t pointBytes;
    size_t maps;
    size_t points;
  } cases[] = {
      {"empty files", 0, 0, 0, 0},
      {"one byte short of a record", kMapInfoSize - 1, kMapDevInfoSize - 1, 0, 0},
      {"two maps and 100 bytes", 2 * kMapInfoSize + 100, 3 * kMapDevInfoSize + 1, 2, 3},
      {"a record and a byte", kMapInfoSize + 1, kMapDevInfoSize + 1291, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(MapInfoFile(), records(mapRecord, c.mapBytes));
    WriteBytes(MapDevInfoFile(), records(pointRecord, c.pointBytes));
    CMapStore store;
    store.Load(Program());
    // All maps have one name: the first stays, the others are second ones.
    EXPECT_EQ(store.Maps().size(), std::min<size_t>(c.maps, 1));
    EXPECT_EQ(store.Points().size(), c.points);
  }
  std::filesystem::remove(MapInfoFile());
  std::filesystem::remove(MapDevInfoFile());
  std::filesystem::create_directory(MapInfoFile());
  CMapStore store;
  store.Load(Program());
  EXPECT_TRUE(store.Maps().empty());
  EXPECT_TRUE(store.Points().empty());
}

// Bytes the program never wrote in place of the files (random bytes, a
// file of another kind), and a file it cannot read: nothing of them is taken
// for a map or a point, the user is told, and what could not be read is not
// written over (a map added is kept in memory, not in that file).
TEST_F(MapRecordsTest, RandomBytesAndUnreadableFilesAreToldAndNotWrittenOver) {
  ClearStoreProblems();
  const std::string random = RandomBytes(3 * kMapInfoSize + 7, 90);
  WriteBytes(MapInfoFile(), random);
  WriteBytes(MapDevInfoFile(), random.substr(0, 2 * kMapDevInfoSize));
  CMapStore store;
  store.Load(Program());
  EXPECT_TRUE(store.Maps().empty());
  EXPECT_TRUE(store.Points().empty());
  std::vector<ConfigFileProblem> told = TakeStoreProblems();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].kind, ConfigFileProblem::kPartlyRead);
  EXPECT_EQ(told[0].leftOut, 4);
  EXPECT_TRUE(Read(paths::NativePath(told[0].copy)) == random);

  // A folder in the points' place: told once, left, and not written over.
  std::filesystem::remove(MapDevInfoFile());
  std::filesystem::create_directory(MapDevInfoFile());
  store.Load(Program());
  store.Load(Program());
  told = TakeStoreProblems();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, ConfigFileProblem::kUnreadable);
  EXPECT_EQ(told[0].entry, fileapi::EntryKind::kFolder);
  ASSERT_TRUE(store.AddMap("Site", "/maps/site.jpg", 0, "", POINT{}));
  const std::vector<std::string> failed = store.Save(Program());
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(paths::NativePath(failed[0]), MapDevInfoFile());
  EXPECT_TRUE(std::filesystem::is_directory(MapDevInfoFile()));
  EXPECT_EQ(QString::fromStdWString(SaveFailedText(failed[0])),
            "Not saved: the file MapData/MapDevInfo.dll could not be read when Vemo started, and it is kept as it is. "
            "The change is kept until Vemo ends.");
  ClearStoreProblems();
}

// Without a "MapData" folder nothing is written (the folder is not made; the
// save says both files were not), and the next start shows no maps.
TEST_F(MapRecordsTest, WithoutTheFolderNothingIsWrittenAndNothingLoads) {
  std::filesystem::remove_all(File("MapData"));
  CMapStore store;
  ASSERT_TRUE(store.AddMap("Site", "/maps/site.jpg", 0, "", POINT{}));
  ASSERT_TRUE(store.PlacePoint("Site", "Gate", POINT{1, 2}));
  EXPECT_EQ(store.Save(Program()).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(File("MapData")));
  CMapStore next;
  next.Load(Program());
  EXPECT_TRUE(next.Maps().empty());
  EXPECT_TRUE(next.Points().empty());
}

}  // namespace
