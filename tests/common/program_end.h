// How a test ends a program it started and left running (the program under
// test, a second instance of it): it asks the program to end (SIGTERM), as the
// system does at shutdown, and waits until it has. The program then ends as
// after its own exit (platform/desktop/end_request.h): its exit runs, and in a
// sanitizer build the leak check with it, which a kill (SIGKILL) would skip.
// The road tests end the program this way, before their X server and their
// peers go.
#pragma once

class QProcess;

// How long a program may take to end once asked (a loaded machine, a sanitizer build).
constexpr int kProgramEndMs = 120000;

// Asks `program` to end, when it runs, and waits until it has. The test fails
// when the program does not end by itself within `limitMs` (it is then
// killed), or ends otherwise than with exit code 0.
void EndProgram(QProcess& program, int limitMs = kProgramEndMs);
