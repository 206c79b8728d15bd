// A program that logs with its log thread held, so that every line is still
// queued, and then ends: by returning from main or by a fault. The client
// log's tests run it to see that no queued line is lost either way.
//   client_log_child <folder> <datagram port> exit|crash <lines>
// The log file is <folder>/clientlog.txt, the crash report <folder>/vemo.RPT.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/logs/client_log.h"
#include "core/logs/client_log_testing.h"
#include "core/logs/crash_report.h"
#include "core/logs/crash_report_testing.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string folder = argv[1];
  SetCrashReportProgramForTest(folder + "/vemo");
  CExceptionReporter::Install();
  SetLogDatagramPortForTest(static_cast<uint16_t>(std::atoi(argv[2])));
  std::string logPath = folder + "/clientlog.txt";
  for (char& c : logPath) {
    if (c == '/') c = '\\';  // the program's path form
  }
  if (OpenLogFile(logPath.c_str()) != 0) return 3;
  PauseLogThreadForTest(true);
  const int lines = std::atoi(argv[4]);
  for (int i = 0; i < lines; ++i) WriteLog(6, "child line %d", i);
  if (std::strcmp(argv[3], "crash") == 0) *static_cast<volatile int*>(nullptr) = 1;
  return 0;  // the log thread is still held: the exit must write the lines
}
