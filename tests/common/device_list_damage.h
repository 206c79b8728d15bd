// The damage the tests do to a device list ("DevInfo.xml") that a start
// cannot read: one record's element broken, the list otherwise whole.
#pragma once

#include <filesystem>
#include <string>

// The device list `file` with the closing tag of the device Yard's name
// written wrong ("</DevNam>" in place of "</DevName>"), written over the
// file; `damaged` (when given) gets its bytes. A list that names no Yard, or
// a file that cannot be written, fails the test (fatally: call it inside
// ASSERT_NO_FATAL_FAILURE).
void DamageDeviceList(const std::filesystem::path& file, std::string* damaged = nullptr);
