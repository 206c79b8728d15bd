// In a sanitizer build, the processes that a test starts (the program under
// test, helper programs, its own binary again) run with the test's sanitizer
// options and suppressions, which they inherit from its environment; what
// they report goes into a folder of the test process instead of their
// output, and the test process fails when it finds anything there at its end.
// So a finding in a child fails its test, whether or not the test looks at
// how the child ended (a child may be ended by the test, or keep running).
#pragma once

#include <string>

// Sends the reports of every process started from now on to `folder`; call it
// before any thread starts (it changes the environment). This process's own
// options were read at its start and stay. The folder is made as
// MakeChildSanitizerReportFolder makes it.
void SendChildSanitizerReportsTo(const std::string& folder);

// Makes `folder` a place where any process reports, whatever user it runs as
// (a test runs the program as a user without rights to its files): writable
// for every user, with the sticky bit as /tmp has it, and its parent folder
// (a scratch folder of the test process) passable for every user, not
// readable.
void MakeChildSanitizerReportFolder(const std::string& folder);

// Prints every report found in `folder` to the standard error; their number.
// A file that holds only warnings which report nothing (LeakSanitizer's
// "Running thread ... was not suspended. False leaks are possible.", said when
// a process ends while one of its threads cannot be stopped for the leak
// check) is printed as a note and counts as no report: the check it warns
// about still ran, and any leak it found is a report of its own in the file.
int PrintChildSanitizerReports(const std::string& folder);

// The text of a report file without its warnings that report nothing (see
// above); empty when nothing else is in it.
std::string WithoutNonReportWarnings(const std::string& report);
