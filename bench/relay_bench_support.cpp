/*
 * Shared helpers for the relay benchmark runs. Pulls opens N Streva streams and pumps the Qt loop
 * until their media parameters arrive through its Sink. Start then runs one reader thread per
 * stream, handing each frame to a callback until Stop. Window installs itself as the message
 * window of an engine, or of the default engine through Pelk_*, and answers peer checks.
 * ScratchFolder and InFolder give each run its own configuration folder.
 */
#include "relay_bench_support.h"

#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace relaybench {

const char kDigest[] = "E10ADC3949BA59ABBE56E057F20F883E";

void Pump(QApplication& app, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    app.processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

long Pulls::Sink::MediaRecv(long id, long type, const BYTE* data, long length) {
  if (type != kMediaTypeParam || length != sizeof(MediaParamBlock)) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  // Only an id not seen before raises params, so params reaches n only once n distinct streams
  // have reported. A repeated block just overwrites the stored one.
  if (!blocks.count(id)) ++params;
  std::memcpy(&blocks[id], data, sizeof(MediaParamBlock));
  return 0;
}

Pulls::Pulls(QApplication& app, const std::string& url, int n) {
  streva_.Advise(&sink_);
  for (int i = 0; i < n; ++i) ids_.push_back(streva_.OpenStream(url, "", "", TRUE));
  // Waits at most 30 s; streams whose parameters have not come by then are not counted by Opened.
  QElapsedTimer wait;
  wait.start();
  while (sink_.params < n && wait.elapsed() < 30000) Pump(app, 50);
}

Pulls::~Pulls() {
  Stop();
  streva_.StopAll();
}

const MediaParamBlock& Pulls::Block(int i) { return sink_.blocks[ids_[static_cast<size_t>(i)]]; }

void Pulls::Start(Each each) {
  for (size_t i = 0; i < ids_.size(); ++i) {
    pumps_.emplace_back([this, i, each] {
      const long id = ids_[i];
      streva_.RegisterReader(id, id);
      // Length is reset on every pass because ReadVideo writes the frame length back into it.
      std::vector<BYTE> buffer(1 << 20);
      BYTE header[16];
      while (run_) {
        long length = static_cast<long>(buffer.size());
        long headerLength = 16;
        // A failed or empty read sleeps 5 ms instead of spinning, then tries again while run_
        // holds.
        if (streva_.ReadVideo(id, id, buffer.data(), &length, header, &headerLength) != 0 || length < 1) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        each(static_cast<int>(i), buffer.data(), length, header);
      }
      streva_.UnregisterReader(id, id);
    });
  }
}

void Pulls::Stop() {
  run_ = false;
  // The destructor calls Stop before StopAll, so each thread unregisters its reader while its
  // stream is still open. Clearing pumps_ lets a second Stop join nothing.
  for (auto& t : pumps_) t.join();
  pumps_.clear();
}

Window::Window(pelk::Engine* engine) : CWnd(this), engine_(engine) {
  if (engine_) {
    engine_->SetMsgWnd(GetSafeHwnd());
  } else {
    Pelk_SetMsgWnd(GetSafeHwnd());
  }
}

Window::~Window() {
  if (engine_) {
    engine_->SetMsgWnd(nullptr);
  } else {
    Pelk_SetMsgWnd(nullptr);
  }
}

LRESULT Window::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_RELAY_CHECK_USER) {
    // Answers 0 when the verifier matches kDigest, 1 otherwise.
    return Pelk_CheckPassword(reinterpret_cast<const PelkPasswordVerifier*>(lParam), kDigest) ? 0 : 1;
  }
  // A handler that returns true keeps the record at wParam; otherwise it is deleted below.
  if (handler && handler(msg, wParam, lParam)) return 0;
  if (engine_) {
    engine_->Records().Delete(reinterpret_cast<void*>(wParam), PELK_DELETE_RECORD);
  } else {
    Pelk_Delete(reinterpret_cast<void*>(wParam), PELK_DELETE_RECORD);
  }
  return 0;
}

pelk::EngineOptions InFolder(const std::string& folder) {
  pelk::EngineOptions options;
  options.configFolder = folder;
  return options;
}

ScratchFolder::ScratchFolder() {
  char path[] = "/tmp/relay-bench-XXXXXX";
  // mkdtemp replaces the X's in place; on failure path_ stays empty and the destructor removes
  // nothing.
  if (mkdtemp(path)) path_ = path;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace relaybench
