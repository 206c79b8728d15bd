#include "rtsp_test_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "common/peer_lifetime.h"

RtspTestServer::~RtspTestServer() { Stop(); }

bool RtspTestServer::Start(const std::string& script, int port, bool shared) { return Start(script, port, shared, {}); }

bool RtspTestServer::Start(const std::string& script, int port, bool shared, const std::vector<std::string>& options) {
  Stop();
  port_ = port;
  std::vector<std::string> args = {"python3", script, std::to_string(port_)};
  if (shared) args.push_back("--shared");
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    DieWithParentInChild(parent);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv("/usr/bin/python3", argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (pid_ < 0) {
    close(pipeFds[0]);
    return false;
  }
  ended_ = "running";
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerStartMs);
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{pipeFds[0], POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char buffer[256];
    ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
    if (got <= 0) break;
    output.append(buffer, got);
    size_t at = output.find("READY");
    ready = at != std::string::npos && output.find('\n', at) != std::string::npos;
  }
  close(pipeFds[0]);  // the server prints nothing more
  if (ready) {
    // "READY <port>" up to the end of its line.
    size_t at = output.find("READY") + 5;
    port_ = std::atoi(output.c_str() + at);
    ready = port_ > 0 && output.find('\n', at) != std::string::npos;
  }
  if (!ready) Stop();
  return ready;
}

bool RtspTestServer::Running(std::string* how) {
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    ended_ = WIFSIGNALED(status)
                 ? "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")"
                 : "exit code " + std::to_string(WEXITSTATUS(status));
  }
  if (pid_ > 0) return true;
  if (how) *how = ended_;
  return false;
}

void RtspTestServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  ended_ = "stopped";
}

void RtspTestServer::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void RtspTestServer::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void RtspTestServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGCONT);  // a paused server takes its SIGTERM only when it runs
  kill(pid_, SIGTERM);
  for (int i = 0; i < 40; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      ended_ = "stopped";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Kill();
}

std::string RtspTestServer::Url(const std::string& path) const {
  return "rtsp://127.0.0.1:" + std::to_string(port_) + path;
}
