/*
 * Ends a started program with SIGTERM; if it outlasts the limit, the test fails and the program is
 * killed, and otherwise exit code 0 is expected.
 */
#include "common/program_end.h"

#include <gtest/gtest.h>

#include <QProcess>

void EndProgram(QProcess& program, int limitMs) {
  // A program that has already ended is not checked.
  if (program.state() == QProcess::NotRunning) return;
  program.terminate();
  if (!program.waitForFinished(limitMs)) {
    ADD_FAILURE() << "the program did not end within " << limitMs / 1000 << " s of the request to end; killed";
    program.kill();
    program.waitForFinished(10000);
    return;
  }
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program ended by a signal";
  EXPECT_EQ(program.exitCode(), 0) << "the program's exit code";
}
