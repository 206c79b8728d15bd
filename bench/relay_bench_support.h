// What the relay benchmark's runs share: the Qt loop pumped from the main
// thread, N Streva pulls read by pump threads as a stream object reads them,
// and a relay instance's message window that checks peers.
#pragma once

#include <QApplication>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pelk/pelk.h"
#include "pelk/pelk_engine.h"
#include "platform/windows/wnd.h"
#include "streva/streva_ctrl.h"

namespace relaybench {

// The password digest every instance of the benchmark logs in with (user "admin").
extern const char kDigest[];

// Runs the event loop for `ms`.
void Pump(QApplication& app, int ms);

// The pulls of N streams, and one pump thread per stream that reads every
// video frame and hands it to `each` (stream index, data, length, header).
class Pulls {
 public:
  using Each = std::function<void(int index, const BYTE* data, long length, const BYTE* header)>;
  Pulls(QApplication& app, const std::string& url, int n);
  ~Pulls();
  const MediaParamBlock& Block(int i);
  // How many of the streams opened (their media parameters came).
  int Opened() const { return sink_.params; }
  void Start(Each each);
  void Stop();

 private:
  struct Sink : IStrevaEvents {
    std::atomic<int> params{0};
    std::map<long, MediaParamBlock> blocks;
    std::mutex mutex;
    long MediaRecv(long id, long type, const BYTE* data, long length) override;
    long OnVideoFrame(long, const BYTE*, long, const BYTE*, long) override { return 0; }
    long OnAudioFrame(long, const BYTE*, long, const BYTE*, long) override { return 0; }
  };
  CStrevaCtrl streva_;
  Sink sink_;
  std::vector<long> ids_;
  std::vector<std::thread> pumps_;
  std::atomic<bool> run_{true};
};

// A relay instance's message window: it checks peers (user "admin", kDigest),
// hands every other message to `handler` (when set) and gives back the
// records of those it did not take.
class Window : public QWidget, public CWnd {
 public:
  explicit Window(pelk::Engine* engine);  // null: the process's default engine (Pelk_*)
  ~Window() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam)> handler;

 private:
  pelk::Engine* engine_;
};

// An instance's options: its TLS identity and known servers in `folder`.
pelk::EngineOptions InFolder(const std::string& folder);

// A scratch folder of the run, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The runs besides the streams of relay_bench.cpp.
int RunFrameDelay(QApplication& app, int seconds, const std::string& audio, bool program);
int RunHandshakeFlood(QApplication& app, int seconds, double rate);

}  // namespace relaybench
