/*
 * Opens n Streva streams and keeps each one's media parameters in ParamSink, indexed by its
 * position in ids. Pumps the Qt loop while waiting, and reports when the RTSP test server has
 * died.
 */
#include "stream_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <string>

#include "rtsp_test_server.h"

namespace benchref {

long ParamSink::MediaRecv(long id, long type, const BYTE* data, long length) {
  if (type != kMediaTypeParam || length != sizeof(MediaParamBlock)) return 0;
  // A block is copied to every index whose id matches; an id not in the list stores nothing.
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == id) std::memcpy(&blocks[i], data, sizeof(MediaParamBlock));
  }
  // Counts every parameter event, not distinct streams, so a stream that reports twice also counts
  // twice.
  ++params;
  return 0;
}

bool ServerStillRunning(RtspTestServer& server, const char* during) {
  std::string how;
  if (server.Running(&how)) return true;
  std::fprintf(stderr, "the RTSP test server died (%s) during %s: no figure is printed\n", how.c_str(), during);
  return false;
}

void PumpEvents(QApplication& app, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    app.processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

void OpenStreams(QApplication& app, CStrevaCtrl& streva, ParamSink& sink, const std::string& url, int n) {
  streva.Advise(&sink);
  // Blocks are sized before any stream opens, so MediaRecv can write by index.
  sink.blocks.resize(n);
  for (int i = 0; i < n; ++i) sink.ids.push_back(streva.OpenStream(url, "", "", TRUE));
  QElapsedTimer wait;
  wait.start();
  while (sink.params < n && wait.elapsed() < 30000) PumpEvents(app, 50);
}

}  // namespace benchref
