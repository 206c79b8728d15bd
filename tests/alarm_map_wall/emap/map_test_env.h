// The e-map tests' surroundings: the alarm tests' program folder (templates,
// English texts, device lists reset) with a "MapData" folder holding the
// map window's icons and an "Images" folder with its cursors; the python
// writer of the record files; pictures made by ImageMagick.
#pragma once

#include <string>

#include "tests/alarm_map_wall/alarm/alarm_test_env.h"

class MapTest : public AlarmTest {
 protected:
  void SetUp() override;

  // A file of the program folder's "MapData" (native path).
  std::string MapData(const std::string& name) const { return File("MapData/" + name); }
  std::string MapInfoFile() const { return MapData("MapInfo.dll"); }
  std::string MapDevInfoFile() const { return MapData("MapDevInfo.dll"); }
  std::string MapSizeInfoFile() const { return MapData("MapSizeInfo.dll"); }

  // Runs tests/alarm_map_wall/emap/map_records_writer.py with the description
  // (its records one a line, see the script) into the native paths (the
  // place sizes only when a path is given).
  static void WriteWithPython(const std::string& description, const std::string& mapsPath,
                              const std::string& pointsPath, const std::string& sizesPath = std::string());
  // The hexadecimal form of bytes the writer takes ("-" for none).
  static std::string Hex(const std::string& bytes);
  // A JPG picture of that size in the program folder, made by ImageMagick (native path).
  std::string MakeJpg(const std::string& name, int width, int height) const;
};
