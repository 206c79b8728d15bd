/*
 * Runs a Python script as the cloud server peer of a test, with its error output forwarded and its
 * life tied to the test's. The constructor waits for a "READY <port>" line on standard output and
 * takes the port from it; if the start or that line fails, the port is left unset. The destructor
 * kills the script if it still runs. Requests reads back the script's request file as a series of
 * records, each a decimal length line followed by that many bytes.
 */
#include "cloud_server_process.h"

#include <QFile>

#include "common/held_port.h"
#include "common/peer_lifetime.h"

CloudServerProcess::CloudServerProcess(const char* mode, const std::string& deviceAnswer) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  DieWithParent(process_);
  QStringList arguments{QStringLiteral(VEMO_TEST_PEERS_DIR "/cloud_server.py"), QString::fromLatin1(mode),
                        QString::fromStdString(folder_.File("requests.log"))};
  if (!deviceAnswer.empty()) arguments << QString::fromStdString(deviceAnswer);
  process_.start(QStringLiteral("/usr/bin/python3"), arguments);
  if (!process_.waitForStarted(kPeerStartMs)) return;
  QByteArray line;
  while (!line.contains('\n') && process_.waitForReadyRead(kPeerStartMs)) line += process_.readAllStandardOutput();
  const QList<QByteArray> words = line.trimmed().split(' ');
  if (words.size() == 2 && words[0] == "READY") port_ = words[1].toInt();
}

CloudServerProcess::~CloudServerProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(10000);
  }
}

std::vector<std::string> CloudServerProcess::Requests() const {
  QFile file(QString::fromStdString(folder_.File("requests.log")));
  std::vector<std::string> requests;
  if (!file.open(QIODevice::ReadOnly)) return requests;
  const QByteArray all = file.readAll();
  qsizetype at = 0;
  while (at < all.size()) {
    const qsizetype newline = all.indexOf('\n', at);
    if (newline < 0) break;
    // For "5\nhello3\nabc", this reads length 5 and takes "hello"; the next record starts right
    // after it and gives "abc".
    const qsizetype length = all.mid(at, newline - at).toLongLong();
    requests.push_back(all.mid(newline + 1, length).toStdString());
    at = newline + 1 + length;
  }
  return requests;
}

int ClosedPort() {
  // Held for the whole test program: a port learnt and freed again may be
  // given to another program's server before the test connects to it.
  static const HeldPort held;
  return held.Port();
}
