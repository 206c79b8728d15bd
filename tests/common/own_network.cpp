#include "common/own_network.h"

#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "common/peer_lifetime.h"

namespace {

constexpr char kInsideVariable[] = "VEMO_TEST_OWN_NETWORK";
constexpr char kReady[] = "OWN-NETWORK-READY";

// Runs the current test inside a new namespace; records its outcome.
void RunInside() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
  const QString adapter = QString::fromLatin1(ownnet::kAdapter);
  // The namespace starts with its loopback down and no other adapter. The
  // adapter is one end of a veth pair (kernels without the dummy adapter
  // have it), both ends up.
  const QString setUp = QStringLiteral(
                            "ip link set lo up && ip link add %1 type veth peer name %1p && "
                            "ip addr add %2/24 dev %1 && ip link set %1p up && ip link set %1 up && "
                            "echo %3 && exec \"$@\"")
                            .arg(adapter, QString::fromLatin1(ownnet::kAddress), QString::fromLatin1(kReady));
  QStringList arguments{QStringLiteral("--net")};
  if (geteuid() != 0) arguments << QStringLiteral("--map-root-user");
  arguments << QStringLiteral("--") << QStringLiteral("/bin/sh") << QStringLiteral("-c") << setUp
            << QStringLiteral("sh") << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() << filter;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
  // "ip" lies in /usr/sbin, which not every user's search path holds.
  environment.insert(QStringLiteral("PATH"),
                     environment.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin:/sbin"));
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  DieWithParent(run);  // the namespace ends with the run, also when this process is ended
  run.start(QStringLiteral("unshare"), arguments);
  if (!run.waitForStarted(30000)) {
    GTEST_SKIP() << "a network namespace of its own cannot be made here: unshare does not start ("
                 << run.errorString().toStdString() << ")";
  }
  run.waitForFinished(-1);
  const std::string output = run.readAll().toStdString();
  // The inner run's lines, as the test's own.
  std::fwrite(output.data(), 1, output.size(), stdout);
  std::fflush(stdout);
  if (output.find(kReady) == std::string::npos) {
    GTEST_SKIP() << "a network namespace of its own cannot be made here (it needs root or user namespaces): " << output;
  }
  const bool normal = run.exitStatus() == QProcess::NormalExit;
  if (normal && run.exitCode() == 0 && output.find("[  SKIPPED ] 1 test") != std::string::npos) {
    // gtest writes "<file>:<line>: Skipped", the reason, then "[  SKIPPED ]".
    const size_t from = output.find("Skipped\n");
    const size_t to = output.find("[  SKIPPED ]");
    const std::string reason = from < to ? output.substr(from + 8, to - from - 8) : std::string();
    GTEST_SKIP() << "skipped in its own network: " << reason;
  }
  if (!normal || run.exitCode() != 0 || output.find("[  PASSED  ] 1 test") == std::string::npos) {
    ADD_FAILURE() << "the test failed in its own network (" << (normal ? "exit code " : "signal ") << run.exitCode()
                  << "); its output is above";
  }
}

}  // namespace

bool InOwnNetwork() {
  if (std::getenv(kInsideVariable) != nullptr) return true;
  RunInside();
  return false;
}
