// What the stream benchmarks measure beside their own code: CPU time of this
// process and of child processes, and N ffmpeg processes decoding a stream.
#pragma once

#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

namespace benchref {

double CpuSecondsSelf();
// CPU seconds of the calling thread (the UI thread's own share of the work).
double CpuSecondsThisThread();
double CpuSecondsOf(pid_t pid);

// Runs `ffmpeg <input options> -rtsp_transport tcp -i url <output options> -f null -`
// n times at once (started 100 ms apart: the RTSP test server takes clients
// better one by one); CPU per stream in percent of one core. *framesPerStream
// (if given): the frames each decoded per second; on a busy machine the server
// may send fewer than the stream's rate.
// *endedEarly (if given): how many processes had ended before the measurement
// was over (their figure is missing: the result is too low).
double FfmpegCpuPerStream(const std::string& url, int n, int seconds, double* framesPerStream = nullptr,
                          const std::vector<std::string>& inputOptions = {},
                          const std::vector<std::string>& outputOptions = {}, int* endedEarly = nullptr);

// Runs n ffmpeg processes at once, process i with arguments(i) (without the
// program name); their CPU per stream over `seconds` after a 4 s warm-up, in
// percent of one core. *framesPerStream (if given): the frames each one passed
// on per second meanwhile; *endedEarly (if given): how many had ended before
// the measurement was over (failed to start, or their input ended): their
// figure is missing.
double FfmpegProcessesCpuPerStream(int n, int seconds, const std::function<std::vector<std::string>(int)>& arguments,
                                   double* framesPerStream = nullptr, int* endedEarly = nullptr);

// Runs n ffmpeg processes at once, process i with arguments(i), each to its end:
// the CPU seconds they used in all; *wallSeconds (if given) until the last
// ended; *failed (if given): how many did not end with exit code 0.
double FfmpegProcessesCpuToEnd(int n, const std::function<std::vector<std::string>(int)>& arguments,
                               double* wallSeconds = nullptr, int* failed = nullptr);

// Starts `ffmpeg <inputOptions> -rtsp_transport tcp -i url` decoding one
// picture to its standard output and times, from the start of the process,
// when the first byte of the decoded picture arrives: milliseconds, or -1 when
// none came within `limitMs` (*why says what went wrong).
double FfmpegFirstPictureMs(const std::string& url, const std::vector<std::string>& inputOptions, int limitMs,
                            std::string* why = nullptr);

// `n` such processes started together (as a console starting several panes
// at once): each one's first picture, or empty when one gave none.
std::vector<double> FfmpegFirstPicturesMs(const std::string& url, const std::vector<std::string>& inputOptions, int n,
                                          int limitMs, std::string* why = nullptr);

// The same for a picture ffmpeg makes itself (no network, no probing): what
// starting the process alone costs, to read the figure above against.
double FfmpegStartMs();

}  // namespace benchref
