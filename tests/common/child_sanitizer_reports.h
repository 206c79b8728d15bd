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
// options were read at its start and stay.
void SendChildSanitizerReportsTo(const std::string& folder);

// Prints every report found in `folder` to the standard error; their number.
int PrintChildSanitizerReports(const std::string& folder);
