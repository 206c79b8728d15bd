// Where the client log's lines go: the file "clientlog.txt" (rolled over at
// 10485760 bytes) and one UDP datagram per line to 127.0.0.1 port 3000.
//
// The log thread writes through here; so does a caller while no log thread
// runs (after a fork, at exit). Each write or send is one step (LogSteps): a
// fault handler stops the thread between two steps and writes what is left.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/logs/log_line_queue.h"

// The points between two writes or sends where the writing thread can be
// stopped for good by a fault handler.
class LogSteps {
 public:
  // Before a write or send; a thread that finds a fault handler in charge
  // stops here for good (the process is ending).
  void Begin();
  void End() { busy_.store(false); }

  // For the fault handler: no step starts after this, and a step that another
  // thread is in is waited for (up to a second).
  void TakeOver();

 private:
  std::atomic<bool> busy_{false};
  std::atomic<pid_t> busyThread_{0};
  std::atomic<bool> takenOver_{false};
};

class LogOutput {
 public:
  explicit LogOutput(LogSteps& steps);
  LogOutput(const LogOutput&) = delete;
  LogOutput& operator=(const LogOutput&) = delete;

  // The program's OpenLogFile, CloseLogFile and RollLogFile (client_log.h).
  int OpenFile(const char* path);
  int CloseFile();
  void RollFile();
  long FileSize() const { return fileSize_; }

  // Lines from `done` on (up to `end`) into the file / as datagrams; `done`
  // counts the lines through as each step ends.
  void Write(const LogLineQueue::Lines& lines, std::atomic<size_t>& done);
  void Send(const LogLineQueue::Lines& lines, std::atomic<size_t>& done, size_t end);

  // Datagrams to this port of the target from now on.
  void SetPort(uint16_t port);

  // A datagram the target refused says that nobody listens there: the kernel
  // would only throw the next ones away, at a cost, so none are sent for this
  // long (a log viewer that starts listening misses at most that much).
  static constexpr int kRefusedPauseMs = 50;

  // For a fault handler: the line goes to the file and the socket as they are,
  // with plain system calls (no lock, no allocation).
  void WriteAtFault(const char* line, size_t length, bool toFile, bool toSocket);

 private:
  void RollOver();
  int Socket();
  static int ConnectedSocket(const sockaddr_in& to);
  void CloseSocket();
  std::string FilePath() const;

  LogSteps& steps_;
  bool fileOpen_ = false;  // from OpenFile to CloseFile, also while a roll-over found no new file
  FILE* file_ = nullptr;
  std::atomic<int> fileFd_{-1};
  long fileSize_ = 0;
  std::string folder_;    // with a trailing separator
  char target_[32] = "";  // nothing sets it: the target is 127.0.0.1
  sockaddr_in to_{};      // the target's address and port, 3000
  std::atomic<int> socket_{-1};
  std::chrono::steady_clock::time_point refusedUntil_{};
};
