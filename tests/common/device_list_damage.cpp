/*
 * Breaks the first Yard name's closing tag in place, one byte shorter, and writes the file back; a
 * missing Yard or a failed write stops the test.
 */
#include "common/device_list_damage.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/file_bytes.h"

void DamageDeviceList(const std::filesystem::path& file, std::string* damaged) {
  const std::string yard = "<DevName>Yard</DevName>";
  std::string bytes = ReadFile(file);
  const size_t at = bytes.find(yard);
  ASSERT_NE(at, std::string::npos) << file << " names no device Yard";
  bytes.replace(at, yard.size(), "<DevName>Yard</DevNam>");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // Checked after close, so that a failed final flush also fails the test.
  ASSERT_TRUE(out) << file << " could not be written";
  if (damaged != nullptr) *damaged = bytes;
}
