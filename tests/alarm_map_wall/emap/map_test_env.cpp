/*
 * Prepares the e-map tests' folder and wraps external tools: SetUp copies the map window's icons
 * and cursors, WriteWithPython pipes a description to a python script that writes the record
 * files, Hex renders bytes for that description, and MakeJpg draws pictures with ImageMagick's
 * convert.
 */
#include "map_test_env.h"

#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "platform/files/paths.h"

void MapTest::SetUp() {
  // Read before AlarmTest::SetUp runs, so the icons and cursors come from the program folder as it
  // stands before the base fixture.
  const std::string bin = paths::NativePath(paths::ProgramFolder());
  AlarmTest::SetUp();
  namespace fs = std::filesystem;
  fs::create_directories(File("MapData"));
  fs::create_directories(File("Images"));
  for (const char* icon : {"Point.png", "camera.png", "camera_alarm.png"})
    fs::copy_file(bin + "MapData/" + icon, MapData(icon));
  for (const char* cursor : {"aero_arrow.cur", "big.cur", "small.cur", "hand.cur"})
    fs::copy_file(bin + "Images/" + cursor, File(std::string("Images/") + cursor));
}

void MapTest::WriteWithPython(const std::string& description, const std::string& mapsPath,
                              const std::string& pointsPath, const std::string& sizesPath) {
  QProcess writer;
  QStringList arguments{QString(VEMO_TEST_SOURCE_DIR) + "/alarm_map_wall/emap/map_records_writer.py",
                        QString::fromStdString(mapsPath), QString::fromStdString(pointsPath)};
  if (!sizesPath.empty()) arguments << QString::fromStdString(sizesPath);
  writer.start("python3", arguments);
  // A failed ASSERT here leaves only this helper; the calling test goes on unless it checks
  // HasFatalFailure.
  ASSERT_TRUE(writer.waitForStarted(30000));
  writer.write(description.data(), static_cast<qint64>(description.size()));
  writer.closeWriteChannel();
  ASSERT_TRUE(writer.waitForFinished(60000));
  ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
}

// Two lowercase digits a byte, high half first: the byte 65 gives "41".
std::string MapTest::Hex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

std::string MapTest::MakeJpg(const std::string& name, int width, int height) const {
  const std::string path = File(name);
  QProcess convert;
  convert.start("convert", {"-size", QString("%1x%2").arg(width).arg(height), "gradient:#3060a0-#f0f0e0",
                            QString::fromStdString(path)});
  // A failure or a run past the limit is recorded but not fatal, and the path is returned anyway.
  if (!convert.waitForFinished(120000) || convert.exitCode() != 0) ADD_FAILURE() << "convert failed for " << path;
  return path;
}
