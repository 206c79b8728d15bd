// A bounded queue of finished log lines between the threads that log and the
// one thread that writes them out.
//
// Lines are copied into one of two fixed buffers: loggers fill one while the
// writer empties the other, then the two change places. A line that does not
// fit is not queued but counted, so a logger never waits for the writer. The
// buffers never move or grow: a fault handler can read what is still queued
// without a lock or an allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class LogLineQueue {
 public:
  static constexpr size_t kBufferBytes = size_t(8) << 20;  // per buffer
  static constexpr size_t kMinLineBytes = 30;              // "[Vemo2]:", the stamp, two blanks, "\n"
  static constexpr size_t kMaxLines = kBufferBytes / kMinLineBytes;

  // Lines laid end to end in `bytes`, the length of line i in lengths[i].
  struct Lines {
    const char* bytes = nullptr;
    const uint32_t* lengths = nullptr;
    size_t count = 0;
  };

  LogLineQueue();
  ~LogLineQueue();
  LogLineQueue(const LogLineQueue&) = delete;
  LogLineQueue& operator=(const LogLineQueue&) = delete;

  // Copies the line in. False when it does not fit: the line is counted as lost.
  // The caller must not hold the queue's lock.
  bool Push(const char* line, size_t length);

  // Hands out every line queued so far and empties the queue; the lines stay
  // valid until the next call. One taker at a time.
  Lines Take();

  bool Empty() const;
  // Bytes queued since the last Take (read without the lock: a hint).
  size_t QueuedBytes() const;
  unsigned long long Pushed() const { return pushed_.load(); }  // lines queued so far
  unsigned long long Lost() const { return lost_.load(std::memory_order_relaxed); }

  // For a fault handler, without locking: the lines handed out by the last Take
  // (some may be written already) and the lines queued since.
  Lines TakenAtFault() const;
  Lines QueuedAtFault() const;

  // Held around a fork, so that the child finds the queue in one piece.
  std::mutex& Lock() { return mutex_; }

 private:
  struct Buffer {
    char* bytes = nullptr;
    uint32_t* lengths = nullptr;
    std::atomic<size_t> used{0};   // bytes
    std::atomic<size_t> count{0};  // lines, published after their bytes
  };

  static Lines LinesOf(const Buffer& buffer);

  mutable std::mutex mutex_;
  Buffer buffers_[2];
  std::atomic<int> filling_{0};  // the buffer loggers write into
  std::atomic<unsigned long long> pushed_{0};
  std::atomic<unsigned long long> lost_{0};
};
