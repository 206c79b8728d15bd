/*
 * Runs the Python fake NVR as a child process and learns its listening port from the "READY
 * <port>" line it prints first. After that, each Command writes one line to its standard input and
 * reads one answer line back. Take, Count and Section build on Command and keep only what follows
 * "OK ". Stop, which the destructor also calls, closes the input and waits, killing the process if
 * it does not end.
 */
#include "fake_nvr_process.h"

#include "common/file_bytes.h"
#include "common/peer_lifetime.h"

FakeNvrProcess::FakeNvrProcess(int port, const QStringList& arguments) {
  QStringList args{QStringLiteral(VEMO_TEST_PEERS_DIR "/fake_nvr.py"), QStringLiteral("--port"), QString::number(port)};
  args += arguments;
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  DieWithParent(process_);
  process_.start(QStringLiteral("/usr/bin/python3"), args);
  // If the process does not start, or prints no full line within kPeerStartMs, port_ stays 0 and
  // Ready() reports false.
  if (!process_.waitForStarted(kPeerStartMs)) return;
  while (!process_.canReadLine()) {
    if (!process_.waitForReadyRead(kPeerStartMs)) return;
  }
  const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
  // "READY 40123" sets port_ to 40123; a line of any other shape leaves it at 0.
  if (words.size() == 2 && words[0] == "READY") port_ = words[1].toInt();
}

FakeNvrProcess::~FakeNvrProcess() { Stop(); }

void FakeNvrProcess::Stop() {
  // Cleared first, so Ready() is false after Stop even when the process had already ended.
  port_ = 0;
  if (process_.state() == QProcess::NotRunning) return;
  process_.closeWriteChannel();  // the NVR ends with its input
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

std::string FakeNvrProcess::Command(const std::string& line, int timeoutMs) {
  if (process_.state() != QProcess::Running) return "ERR not running";
  process_.write(QByteArray::fromStdString(line + "\n"));
  process_.waitForBytesWritten(timeoutMs);
  while (!process_.canReadLine()) {
    // Each wait may take up to timeoutMs, so a reply that arrives in pieces can take longer than
    // timeoutMs in all.
    if (!process_.waitForReadyRead(timeoutMs)) return "ERR no answer";
  }
  return process_.readLine().trimmed().toStdString();
}

std::string FakeNvrProcess::Take(const std::string& prefix, double seconds) {
  const std::string answer =
      Command("take " + std::to_string(seconds) + " " + prefix, static_cast<int>(seconds * 1000) + 10000);
  // rfind at position 0 is a prefix test: "OK abc" gives "abc", and anything else gives "".
  return answer.rfind("OK ", 0) == 0 ? answer.substr(3) : std::string();
}

int FakeNvrProcess::Count(const std::string& prefix) {
  const std::string answer = Command("count " + prefix);
  // -1 means the answer did not start with "OK ", so it is never a real count.
  return answer.rfind("OK ", 0) == 0 ? std::stoi(answer.substr(3)) : -1;
}

std::string FakeNvrProcess::Section(int section) {
  const std::string answer = Command("get " + std::to_string(section));
  // The NVR answers with the section's bytes as hex, which are decoded back into raw bytes here.
  return answer.rfind("OK ", 0) == 0 ? QByteArray::fromHex(QByteArray::fromStdString(answer.substr(3))).toStdString()
                                     : std::string();
}

std::string NvrFixturePath(const std::string& name) { return VEMO_TEST_PEERS_DIR "/nvr_fixtures/" + name; }

std::string ReadNvrFixture(const std::string& name) { return ReadFile(NvrFixturePath(name)); }
