// Test hooks of the configuration files. The program never calls these.
#pragma once

#include <functional>
#include <string>

// Called after each file of the program's own data was written whole
// (WriteProgramFile), with its path; null: none. A test that stops the
// program's work between two writes throws from it.
void SetProgramFileWrittenForTest(std::function<void(const std::string& path)> written);
