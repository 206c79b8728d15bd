#include "core/logs/client_log.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "core/logs/client_log_testing.h"
#include "core/logs/library_log.h"
#include "core/logs/log_line_queue.h"
#include "core/logs/log_output.h"
#include "core/text/fixed_text.h"
#include "platform/text/bounded_xml.h"
#include "platform/text/printable_text.h"

char g_szCurUser[256] = "";

namespace {

constexpr unsigned kLogMask = 0xFF;
constexpr size_t kBufferSize = 5120;  // message buffer and line buffer

// First 19 characters of the C library's asctime text, always with English
// names: "Www Mmm dd hh:mm:ss" (day right-aligned in two characters).
void FormatStamp(const struct tm& t, char (&out)[32]) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = (t.tm_wday >= 0 && t.tm_wday < 7) ? kDays[t.tm_wday] : "???";
  const char* month = (t.tm_mon >= 0 && t.tm_mon < 12) ? kMonths[t.tm_mon] : "???";
  snprintf(out, sizeof out, "%.3s %.3s%3d %.2d:%.2d:%.2d", day, month, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// The line's prefix "[Vemo2]:<stamp>  " for the present second. Each thread
// keeps its last one: a burst of lines converts the time once a second.
size_t LinePrefix(char* out) {
  thread_local time_t cachedSecond = -1;
  thread_local char cached[48];
  thread_local size_t cachedLength = 0;
  const time_t now = time(nullptr);
  if (now != cachedSecond) {
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    FormatStamp(local, stamp);
    cachedLength = static_cast<size_t>(snprintf(cached, sizeof cached, "[Vemo2]:%.19s  ", stamp));
    cachedSecond = now;
  }
  memcpy(out, cached, cachedLength);
  return cachedLength;
}

// Builds the line into `line` and returns its length (without the zero).
size_t FormatLine(char (&line)[kBufferSize], const char* format, va_list args) {
  char message[kBufferSize];
  int n = vsnprintf(message, sizeof message, format, args);
  if (n < 0) message[0] = '\0';
  // The line format writes the message with "%s": it ends at a zero byte.
  // Texts from outside (a peer's user name, a path) may hold line breaks: as
  // escapes they can neither end this line nor forge another.
  const std::string text = PrintableText(std::string_view(message, strnlen(message, sizeof message - 1)));
  const size_t messageLength = text.size();

  const size_t prefix = LinePrefix(line);
  const size_t room = sizeof line - prefix - 2;  // "\n" and zero
  const size_t take = messageLength <= room ? messageLength : GbkPrefixLength(text.data(), messageLength, room);
  size_t length = prefix;
  memcpy(line + length, text.data(), take);
  length += take;
  line[length++] = '\n';
  line[length] = '\0';
  return length;
}

size_t FormatLineF(char (&line)[kBufferSize], const char* format, ...) __attribute__((format(printf, 2, 3)));
size_t FormatLineF(char (&line)[kBufferSize], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t length = FormatLine(line, format, args);
  va_end(args);
  return length;
}

// The client log: callers put finished lines into the queue; the log thread
// takes them out in batches and writes and sends them. Without a log thread
// (in a forked child, after exit began) callers write their lines themselves.
class ClientLog {
 public:
  static ClientLog& Instance() {
    // Never destroyed: lines may still come while the program's statics go.
    static ClientLog* log = Create();
    return *log;
  }
  // Null until the first use (for a fault handler, which must not create it).
  static ClientLog* Existing() { return existing_.load(); }

  void Log(const char* line, size_t length) {
    StartThreadOnce();
    if (!queue_.Push(line, length)) return;  // counted as lost; reported when there is room
    if (!threadRunning_.load(std::memory_order_acquire)) {
      DrainHere();
    } else if (writerSleeping_.load()) {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      wake_.notify_one();
    }
  }

  // Waits until every line queued before the call is written and sent.
  void Flush() {
    StartThreadOnce();
    const unsigned long long target = queue_.Pushed();
    if (threadRunning_.load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> lock(wakeMutex_);
      wake_.notify_one();
      done_.wait(lock, [&] { return handled_ >= target || !threadRunning_.load(); });
      if (handled_ >= target) return;
    }
    DrainHere();
  }

  // Runs `fn` on the output with every earlier line written.
  template <class Fn>
  auto WithOutput(Fn fn) {
    Flush();
    std::lock_guard<std::mutex> lock(outputMutex_);
    return fn(output_);
  }

  unsigned long long Lost() const { return queue_.Lost(); }
  unsigned long long NotSent() const { return notSent_.load(); }

  void PauseForTest(bool paused) {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    pausedForTest_ = paused;
    wake_.notify_one();
  }

  // Fault handler: stops the writing and puts the lines not yet written into
  // the file and the datagrams, handing each to `copy` as well.
  size_t DrainAtFault(void (*copy)(const char*, size_t, void*), void* context) {
    steps_.TakeOver();
    size_t kept = 0;
    auto out = [&](const LogLineQueue::Lines& lines, size_t fileFrom, size_t sentFrom) {
      size_t offset = 0;
      for (size_t i = 0; i < lines.count; ++i) {
        const char* line = lines.bytes + offset;
        const size_t length = lines.lengths[i];
        offset += length;
        if (i < fileFrom && i < sentFrom) continue;
        output_.WriteAtFault(line, length, i >= fileFrom, i >= sentFrom);
        if (copy) copy(line, length, context);
        ++kept;
      }
    };
    out(queue_.TakenAtFault(), fileDone_.load(), sentDone_.load());
    out(queue_.QueuedAtFault(), 0, 0);
    return kept;
  }

 private:
  ClientLog() : output_(steps_) {}

  static ClientLog* Create() {
    auto* log = new ClientLog;
    pthread_atfork([] { Instance().BeforeFork(); }, [] { Instance().AfterForkInParent(); },
                   [] { Instance().AfterForkInChild(); });
    existing_.store(log);
    return log;
  }

  void StartThreadOnce() {
    std::call_once(started_, [this] {
      thread_ = new std::thread([this] { Run(); });
      threadRunning_.store(true, std::memory_order_release);
      std::atexit([] { Instance().Stop(); });
    });
  }

  // At exit: the thread writes everything queued and ends; later lines are
  // written by their callers.
  void Stop() {
    if (!threadRunning_.load() || !thread_) return;
    {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      stopping_ = true;
      pausedForTest_ = false;
      wake_.notify_one();
    }
    thread_->join();
    delete thread_;
    thread_ = nullptr;
    {
      // Under the lock: a flush that has just found the thread running is
      // already waiting when it is told, and does not miss the news.
      std::lock_guard<std::mutex> lock(wakeMutex_);
      threadRunning_.store(false);
    }
    done_.notify_all();
    DrainHere();
  }

  bool HasWork(unsigned long long taken) const {
    return queue_.Pushed() != taken || queue_.Lost() != lostReported_.load();
  }

  void Run() {
    unsigned long long taken = 0;
    bool worked = false;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(wakeMutex_);
        // After a batch, a short nap lets the next lines gather without their
        // callers having to wake this thread line by line.
        if (worked && !HasWork(taken) && !stopping_) wake_.wait_for(lock, std::chrono::milliseconds(2));
        for (;;) {
          // Set before the queue is looked at: a caller that queues after the
          // look sees the flag and wakes this thread.
          writerSleeping_.store(true);
          const bool work = HasWork(taken);
          if (work ? !pausedForTest_ : stopping_) break;
          wake_.wait(lock);
        }
        writerSleeping_.store(false);
        if (!HasWork(taken)) return;  // stopping, and all is written
      }
      unsigned long long handled;
      {
        std::lock_guard<std::mutex> lock(outputMutex_);
        handled = Drain();
      }
      taken += handled;
      worked = handled > 0;
      {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        handled_ += handled;
      }
      done_.notify_all();
    }
  }

  void DrainHere() {
    unsigned long long handled;
    {
      std::lock_guard<std::mutex> lock(outputMutex_);
      handled = Drain();
    }
    std::lock_guard<std::mutex> lock(wakeMutex_);
    handled_ += handled;
  }

  // Writes and sends what is queued, then the count of lost lines when it
  // grew. outputMutex_ held. Returns the lines taken from the queue.
  unsigned long long Drain() {
    steps_.Begin();
    const LogLineQueue::Lines lines = queue_.Take();
    fileDone_.store(0);
    sentDone_.store(0);
    steps_.End();
    output_.Write(lines, fileDone_);
    SendUnlessBehind(lines);
    const unsigned long long lost = queue_.Lost();
    if (lost != lostReported_.load()) {
      Report("WriteLog: the log queue was full, %llu lines were not logged", lost - lostReported_.load());
      lostReported_.store(lost);
    }
    const unsigned long long notSent = notSent_.load();
    if (notSent != notSentReported_) {
      Report("WriteLog: the log fell behind, %llu lines were not sent as datagrams", notSent - notSentReported_);
      notSentReported_ = notSent;
    }
    return lines.count;
  }

  // Datagrams cost the log thread far more than the file. When callers queue
  // lines faster than it can send them, the file comes first: the rest of the
  // batch is not sent (and counted) rather than lines lost to a full queue.
  void SendUnlessBehind(const LogLineQueue::Lines& lines) {
    constexpr size_t kChunk = 512;
    while (sentDone_.load() < lines.count) {
      if (queue_.QueuedBytes() > LogLineQueue::kBufferBytes / 2) {
        notSent_.fetch_add(lines.count - sentDone_.load());
        sentDone_.store(lines.count);
        return;
      }
      output_.Send(lines, sentDone_, sentDone_.load() + kChunk);
    }
  }

  // One line of the log's own, written and sent at once.
  void Report(const char* format, unsigned long long count) {
    char line[kBufferSize];
    const auto length = static_cast<uint32_t>(FormatLineF(line, format, count));
    const LogLineQueue::Lines report{line, &length, 1};
    std::atomic<size_t> fileDone{0}, sentDone{0};
    output_.Write(report, fileDone);
    output_.Send(report, sentDone, 1);
  }

  void BeforeFork() {
    outputMutex_.lock();
    queue_.Lock().lock();
    wakeMutex_.lock();
  }
  void AfterForkInParent() {
    wakeMutex_.unlock();
    queue_.Lock().unlock();
    outputMutex_.unlock();
  }
  // The child has no log thread: its callers write their lines themselves.
  void AfterForkInChild() {
    thread_ = nullptr;  // the parent's thread, not the child's to join
    threadRunning_.store(false);
    writerSleeping_.store(false);
    wakeMutex_.unlock();
    queue_.Lock().unlock();
    outputMutex_.unlock();
  }

  static inline std::atomic<ClientLog*> existing_{nullptr};

  LogLineQueue queue_;
  LogSteps steps_;
  std::once_flag started_;
  std::thread* thread_ = nullptr;
  std::atomic<bool> threadRunning_{false};

  std::mutex wakeMutex_;  // guards the next four and handled_
  std::condition_variable wake_;
  std::condition_variable done_;
  std::atomic<bool> writerSleeping_{false};
  bool stopping_ = false;
  bool pausedForTest_ = false;
  unsigned long long handled_ = 0;  // lines taken out of the queue and written

  std::mutex outputMutex_;  // the output and the progress below
  LogOutput output_;
  std::atomic<unsigned long long> lostReported_{0};
  std::atomic<unsigned long long> notSent_{0};
  unsigned long long notSentReported_ = 0;
  std::atomic<size_t> fileDone_{0};  // lines of the last batch in the file
  std::atomic<size_t> sentDone_{0};  // and sent
};

}  // namespace

void WriteLog(unsigned levelMask, const char* format, ...) {
  if ((levelMask & kLogMask) == 0) return;
  char line[kBufferSize];
  va_list args;
  va_start(args, format);
  const size_t length = FormatLine(line, format, args);
  va_end(args);
  ClientLog::Instance().Log(line, length);
}

namespace {

// XML texts refused by the bounded parse of outside text are logged here.
void LogRefusedXml(const char* line) { WriteLog(6, "%s", line); }
[[maybe_unused]] const bool g_refusedXmlLogged = (SetXmlRefusalLog(&LogRefusedXml), true);
// The libraries that log through Qt's categories (Harlen) log here too.
[[maybe_unused]] const bool g_libraryLogRouted = (InstallLibraryLog(), true);

}  // namespace

void FlushLog() { ClientLog::Instance().Flush(); }

unsigned long long LogLinesLost() { return ClientLog::Instance().Lost(); }

unsigned long long LogLinesNotSent() { return ClientLog::Instance().NotSent(); }

int OpenLogFile(const char* path) {
  // Lines logged before the file opens go out as datagrams only.
  return ClientLog::Instance().WithOutput([path](LogOutput& output) { return output.OpenFile(path); });
}

int CloseLogFile() {
  // Every line logged before the close is in the file.
  return ClientLog::Instance().WithOutput([](LogOutput& output) { return output.CloseFile(); });
}

void RollLogFile() {
  ClientLog::Instance().WithOutput([](LogOutput& output) { output.RollFile(); });
}

size_t WriteQueuedLogLinesAtFault(void (*copy)(const char* line, size_t length, void* context), void* context) {
  ClientLog* log = ClientLog::Existing();
  return log ? log->DrainAtFault(copy, context) : 0;
}

void SetLogDatagramPortForTest(uint16_t port) {
  ClientLog::Instance().WithOutput([port](LogOutput& output) { output.SetPort(port); });
}

long LogFileSizeForTest() {
  return ClientLog::Instance().WithOutput([](LogOutput& output) { return output.FileSize(); });
}

void PauseLogThreadForTest(bool paused) { ClientLog::Instance().PauseForTest(paused); }
