/*
 * Measures ffmpeg child processes as reference figures: CPU per stream while pulling a stream,
 * total CPU of runs to completion, and milliseconds until the first output byte. Each function
 * forks ffmpeg through execvp and later terminates and reaps the children itself. For CPU, it
 * reads each child's /proc stat before and after a fixed sleep. Frame counts come from per-process
 * progress files in a mkdtemp folder, which is removed at the end. Per-stream CPU is returned as
 * percent of one core, averaged over the streams and the measured seconds.
 */
#include "ffmpeg_reference.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace benchref {

// Covers only this process's own threads (RUSAGE_SELF), not its children, in seconds of user plus
// system time.
double CpuSecondsSelf() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double CpuSecondsThisThread() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Parsing starts after the last ')' because the command name may hold spaces or parentheses.
// substr(close + 2) begins at field 3, so utime is field 14 and stime 15, both in clock ticks. For
// example, 250 + 50 ticks at 100 ticks per second gives 3.0 s. An unreadable file yields 0.
double CpuSecondsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

namespace {

struct FfmpegPull {
  std::string url;
  std::vector<std::string> inputOptions;
  std::vector<std::string> outputOptions;
};

// ffmpeg writes its progress ("frame=N" every half second) to `progress`.
pid_t StartFfmpeg(const FfmpegPull& pull, const std::string& progress) {
  // -progress writes key=value blocks every 0.5 s. "-f null -" decodes and discards the output.
  // Caller input options go before -i so they apply to the input.
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-stats_period", "0.5", "-progress", progress};
  args.insert(args.end(), pull.inputOptions.begin(), pull.inputOptions.end());
  for (const char* arg : {"-rtsp_transport", "tcp", "-i"}) args.push_back(arg);
  args.push_back(pull.url);
  args.insert(args.end(), pull.outputOptions.begin(), pull.outputOptions.end());
  for (const char* arg : {"-f", "null", "-"}) args.push_back(arg);
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp("ffmpeg", argv.data());
    // _exit keeps a failed exec from returning into the benchmark or flushing the parent's copied
    // stdio buffers; 127 is the shell's code for a missing program.
    _exit(127);
  }
  return pid;
}

// waitpid with WNOHANG returns 0 while the child runs. Once it has exited it returns the pid and
// reaps it, and it returns -1 for an unknown pid, so both of those count as ended.
bool Ended(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }

// The last frame count an ffmpeg process reported.
long long FramesIn(const std::string& progress) {
  std::ifstream file(progress);
  std::string line;
  long long frames = 0;
  while (std::getline(file, line)) {
    // Blocks are appended, so the last "frame=" line wins. rfind with position 0 is a prefix test.
    // A missing file gives 0.
    if (line.rfind("frame=", 0) == 0) frames = std::atoll(line.c_str() + 6);
  }
  return frames;
}

long long FramesOf(const std::vector<std::string>& progress) {
  long long frames = 0;
  for (const std::string& path : progress) frames += FramesIn(path);
  return frames;
}

}  // namespace

double FfmpegCpuPerStream(const std::string& url, int n, int seconds, double* framesPerStream,
                          const std::vector<std::string>& inputOptions, const std::vector<std::string>& outputOptions,
                          int* endedEarly) {
  const FfmpegPull pull{url, inputOptions, outputOptions};
  char folder[] = "/tmp/ffmpeg-reference-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  std::vector<std::string> progress;
  for (int i = 0; i < n; ++i) progress.push_back(std::string(folder) + "/" + std::to_string(i));
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    pids.push_back(StartFfmpeg(pull, progress[i]));
    // The 100 ms gap spaces out the connections to the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Open and warm up. A server still tearing down the clients of the run
  // before may refuse a few (ffmpeg then ends at once): those start again.
  for (int round = 0; round < 5; ++round) {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    int restarted = 0;
    for (size_t i = 0; i < pids.size(); ++i) {
      if (Ended(pids[i])) {
        pids[i] = StartFfmpeg(pull, progress[i]);
        ++restarted;
      }
    }
    // Up to five 4-second rounds; it stops at the first round in which no process had to be
    // restarted.
    if (restarted == 0) break;
  }
  // The baseline is taken after warm-up, so connection and start-up CPU stay out of the figure.
  double cpu0 = 0;
  for (pid_t pid : pids) cpu0 += CpuSecondsOf(pid);
  const long long frames0 = FramesOf(progress);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long long frames1 = FramesOf(progress);
  double cpu1 = 0;
  int ended = 0;
  std::vector<pid_t> running;
  for (pid_t pid : pids) {
    cpu1 += CpuSecondsOf(pid);
    // A process that has ended is reaped here, so it is left out of the SIGTERM list.
    if (Ended(pid)) {
      ++ended;
    } else {
      running.push_back(pid);
    }
  }
  if (ended > 0) std::fprintf(stderr, "%d of %d ffmpeg processes ended early: the figure is low\n", ended, n);
  if (endedEarly) *endedEarly = ended;
  for (pid_t pid : running) kill(pid, SIGTERM);
  // ffmpeg ends its input only between packets: one whose server went silent
  // would wait for ever. Whatever has not ended after 3 s is killed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Polls every 20 ms, dropping each child that waitpid has reaped, until all are gone or the 3 s
  // deadline forces SIGKILL and a blocking wait.
  while (!running.empty()) {
    std::vector<pid_t> still;
    for (pid_t pid : running) {
      if (waitpid(pid, nullptr, WNOHANG) == 0) still.push_back(pid);
    }
    running.swap(still);
    if (running.empty()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      for (pid_t pid : running) kill(pid, SIGKILL);
      for (pid_t pid : running) waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const std::string& path : progress) std::remove(path.c_str());
  rmdir(folder);
  // For example, 1000 frames gained in 10 s over 4 streams gives 25 frames per second per stream.
  // For CPU, 8 s gained gives 20, meaning 20 % of a core per stream.
  if (framesPerStream) *framesPerStream = double(frames1 - frames0) / seconds / n;
  return (cpu1 - cpu0) / seconds / n * 100.0;
}

namespace {

pid_t StartFfmpegWith(std::vector<std::string> args) {
  // Unlike StartFfmpeg, the caller supplies every argument; only the program name is prepended.
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp("ffmpeg", argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

double FfmpegProcessesCpuPerStream(int n, int seconds, const std::function<std::vector<std::string>(int)>& arguments,
                                   double* framesPerStream, int* endedEarly) {
  // Each process reports its frame count to a file of its own.
  char folder[] = "/tmp/ffmpeg-reference-XXXXXX";
  // Frames are counted only when the caller asks for them and the folder exists. Otherwise
  // progress stays empty and FramesOf returns 0 for both samples.
  const bool counted = framesPerStream != nullptr && mkdtemp(folder) != nullptr;
  std::vector<std::string> progress;
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> args = arguments(i);
    if (counted) {
      progress.push_back(std::string(folder) + "/" + std::to_string(i));
      // Inserted at the front so they come before the caller's inputs, as global options.
      args.insert(args.begin(), {"-stats_period", "0.5", "-progress", progress.back()});
    }
    pids.push_back(StartFfmpegWith(args));
  }
  // A single fixed warm-up with no restarts; processes that end early are only counted.
  std::this_thread::sleep_for(std::chrono::seconds(4));  // open and warm up
  double cpu0 = 0;
  for (pid_t pid : pids) cpu0 += CpuSecondsOf(pid);
  const long long frames0 = FramesOf(progress);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long long frames1 = FramesOf(progress);
  double cpu1 = 0;
  for (pid_t pid : pids) cpu1 += CpuSecondsOf(pid);
  int ended = 0;
  for (pid_t pid : pids) {
    if (Ended(pid)) {
      ++ended;
      continue;
    }
    // Each running process is asked to stop and then waited for without a time limit.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (endedEarly) *endedEarly = ended;
  for (const std::string& path : progress) std::remove(path.c_str());
  if (counted) {
    rmdir(folder);
    *framesPerStream = double(frames1 - frames0) / seconds / n;
  }
  return (cpu1 - cpu0) / seconds / n * 100.0;
}

// wait4 returns the rusage of that one child, so the result is the total CPU seconds of all runs,
// not a percentage. A nonzero exit or a signal counts as a failure, but its CPU is still added.
double FfmpegProcessesCpuToEnd(int n, const std::function<std::vector<std::string>(int)>& arguments,
                               double* wallSeconds, int* failed) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) pids.push_back(StartFfmpegWith(arguments(i)));
  double cpu = 0;
  int failures = 0;
  for (pid_t pid : pids) {
    rusage usage{};
    int status = 0;
    if (wait4(pid, &status, 0, &usage) != pid) {
      ++failures;
      continue;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    cpu += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  if (failures > 0) std::fprintf(stderr, "%d of %d ffmpeg processes failed\n", failures, n);
  if (failed) *failed = failures;
  if (wallSeconds) *wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return cpu;
}

namespace {

// Runs `n` ffmpeg processes with `args` (without the program name) at once,
// each writing to a pipe of its own; the milliseconds from the start to each
// one's first byte there (empty when one gave none: *why says why).
std::vector<double> FirstBytesMs(const std::vector<std::string>& args, int n, int limitMs, std::string* why) {
  std::vector<int> pipes;
  std::vector<pid_t> pids;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) break;
    pid_t pid = fork();
    if (pid == 0) {
      // The pipe's write end becomes stdout. dup2 clears close-on-exec on fd 1 while the original
      // descriptors close at exec.
      dup2(out[1], 1);
      std::vector<std::string> all = {"ffmpeg", "-nostdin", "-v", "error"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& arg : all) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execvp("ffmpeg", argv.data());
      _exit(127);
    }
    // The parent closes its write end so that a read sees end of file once the child exits.
    close(out[1]);
    pipes.push_back(out[0]);
    pids.push_back(pid);
  }
  std::vector<double> ms(pipes.size(), -1);
  size_t left = pipes.size();
  while (left > 0) {
    const auto waited = std::chrono::steady_clock::now() - start;
    // The poll timeout is recomputed each pass from the single overall limit counted from the
    // start.
    const int remaining =
        limitMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    if (remaining <= 0) {
      if (why) *why = "no picture within " + std::to_string(limitMs) + " ms";
      break;
    }
    std::vector<pollfd> readable;
    for (size_t i = 0; i < pipes.size(); ++i) {
      if (ms[i] < 0) readable.push_back({pipes[i], POLLIN, 0});
    }
    // A timeout or error just loops again; the next pass then finds no time remaining.
    if (poll(readable.data(), readable.size(), remaining) <= 0) continue;
    for (const pollfd& p : readable) {
      if (p.revents == 0) continue;
      // The pipe's index is recovered by searching for its descriptor, since readable holds only
      // the pipes still waiting.
      const size_t i = static_cast<size_t>(std::find(pipes.begin(), pipes.end(), p.fd) - pipes.begin());
      char byte = 0;
      // End of file means that ffmpeg exited without output. A single such child ends the wait for
      // all of them.
      if (read(p.fd, &byte, 1) != 1) {
        if (why) *why = "ffmpeg ended without a picture";
        left = 0;
        break;
      }
      ms[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      --left;
    }
  }
  // Every child is killed regardless of outcome, since only the first byte is measured.
  for (size_t i = 0; i < pipes.size(); ++i) {
    close(pipes[i]);
    kill(pids[i], SIGKILL);
    waitpid(pids[i], nullptr, 0);
  }
  if (pipes.size() < static_cast<size_t>(n) && why) *why = "ffmpeg could not be started";
  for (double each : ms) {
    // Any child without a time, or any that could not be started, makes the whole result empty.
    if (each < 0 || pipes.size() < static_cast<size_t>(n)) return {};
  }
  return ms;
}

std::vector<std::string> FirstPictureArguments(const std::string& url, const std::vector<std::string>& inputOptions) {
  std::vector<std::string> args = inputOptions;
  for (const char* arg : {"-rtsp_transport", "tcp", "-i"}) args.push_back(arg);
  args.push_back(url);
  // No audio and one raw yuv420p frame to stdout, so the first byte arrives about when the first
  // picture is decoded.
  for (const char* arg : {"-an", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"})
    args.push_back(arg);
  return args;
}

}  // namespace

double FfmpegFirstPictureMs(const std::string& url, const std::vector<std::string>& inputOptions, int limitMs,
                            std::string* why) {
  const std::vector<double> ms = FirstBytesMs(FirstPictureArguments(url, inputOptions), 1, limitMs, why);
  // -1 stands for no picture; *why holds the reason when given.
  return ms.empty() ? -1 : ms[0];
}

std::vector<double> FfmpegFirstPicturesMs(const std::string& url, const std::vector<std::string>& inputOptions, int n,
                                          int limitMs, std::string* why) {
  return FirstBytesMs(FirstPictureArguments(url, inputOptions), n, limitMs, why);
}

double FfmpegStartMs() {
  // A generated black 16x16 source with no network, so this times ffmpeg's own start-up until its
  // first output, within 10 s.
  const std::vector<double> ms = FirstBytesMs(
      {"-f", "lavfi", "-i", "color=c=black:s=16x16", "-frames:v", "1", "-f", "rawvideo", "pipe:1"}, 1, 10000, nullptr);
  return ms.empty() ? -1 : ms[0];
}

}  // namespace benchref
