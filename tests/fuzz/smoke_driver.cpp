// Runs a fuzz target without libFuzzer, so that every build's test run tries
// each target briefly: every seed as it is; for a target of XML texts, every
// seed with 100,000 elements opened inside its first element; then inputs
// mutated from the seeds for a bounded time. The mutations come from a fixed
// sequence, so a failure comes back on the next run; the input that failed is
// written to the file given with --crash-file before the process dies.
//
//   <target>_smoke [--seconds S] [--runs N] [--crash-file PATH] SEED_FILE_OR_FOLDER...
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                                                unsigned seed);
// Defined by the targets of XML texts (xml_depth_mutator.cpp).
extern "C" __attribute__((weak)) size_t VemoFuzzDeepInput(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t kMaxSeedSize = 8u << 20;
constexpr size_t kMaxMutatedSize = 1u << 20;
constexpr size_t kDeepRoom = 512u << 10;  // 100,000 openings of three bytes, and the seed

std::minstd_rand g_random(20261212);

const char* const kTokens[] = {"<",          ">",
                               "</",         "/>",
                               "=\"",        "\"",
                               "'",          "<a>",
                               "</a>",       "<![CDATA[",
                               "]]>",        "<!--",
                               "-->",        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                               "&#x41;",     "&amp;",
                               "\xE4",       "\xEF\xBB\xBF",
                               "\r\n",       "0",
                               "-1",         "4294967295",
                               "99999999999"};

size_t Below(size_t n) { return n == 0 ? 0 : g_random() % n; }

// The crash file, opened before the runs: a fault handler may only write.
int g_crashFd = -1;
const uint8_t* g_current = nullptr;
size_t g_currentSize = 0;

void OnFault(int signal) {
  if (g_crashFd >= 0 && g_current != nullptr) {
    size_t done = 0;
    while (done < g_currentSize) {
      const ssize_t n = ::write(g_crashFd, g_current + done, g_currentSize - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  static const char kSaid[] = "smoke: the target died on the input written to the crash file\n";
  [[maybe_unused]] const ssize_t said = ::write(2, kSaid, sizeof kSaid - 1);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void CatchFaults() {
  // Its own stack: a fault may be a stack that ran out.
  static std::vector<char> altStack(1 << 16);
  stack_t stack{};
  stack.ss_sp = altStack.data();
  stack.ss_size = altStack.size();
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = &OnFault;
  action.sa_flags = SA_ONSTACK;
  for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP}) ::sigaction(signal, &action, nullptr);
}

void Run(const std::vector<uint8_t>& input) {
  // A copy of its own, so that reading past it is not hidden by the seed's buffer.
  std::vector<uint8_t> copy(input);
  g_current = copy.data();
  g_currentSize = copy.size();
  LLVMFuzzerTestOneInput(copy.data(), copy.size());
  g_current = nullptr;
}

void ReadSeeds(const std::filesystem::path& from, std::vector<std::vector<uint8_t>>& seeds) {
  std::error_code error;
  if (std::filesystem::is_directory(from, error)) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the same order on every run
    for (const auto& file : files) ReadSeeds(file, seeds);
    return;
  }
  if (!std::filesystem::is_regular_file(from, error) || std::filesystem::file_size(from, error) > kMaxSeedSize) return;
  std::ifstream in(from, std::ios::binary);
  seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// libFuzzer's own mutation, for targets whose mutator calls it: a few random
// changes of bytes, runs and tokens.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) {
  std::vector<uint8_t> bytes(data, data + size);
  const int changes = 1 + static_cast<int>(Below(4));
  for (int i = 0; i < changes; ++i) {
    switch (Below(6)) {
      case 0:
        if (!bytes.empty()) bytes[Below(bytes.size())] ^= static_cast<uint8_t>(1u << Below(8));
        break;
      case 1:
        if (!bytes.empty()) bytes[Below(bytes.size())] = static_cast<uint8_t>(g_random());
        break;
      case 2: {  // a run taken out
        if (bytes.empty()) break;
        const size_t at = Below(bytes.size());
        const size_t length = 1 + Below(std::min<size_t>(bytes.size() - at, 16));
        bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
        break;
      }
      case 3: {  // a run copied elsewhere
        if (bytes.empty()) break;
        const size_t from = Below(bytes.size());
        const size_t length = 1 + Below(std::min<size_t>(bytes.size() - from, 64));
        const std::vector<uint8_t> run(bytes.begin() + from, bytes.begin() + from + length);
        bytes.insert(bytes.begin() + Below(bytes.size() + 1), run.begin(), run.end());
        break;
      }
      default: {  // a token
        const char* token = kTokens[Below(std::size(kTokens))];
        bytes.insert(bytes.begin() + Below(bytes.size() + 1), token, token + std::strlen(token));
        break;
      }
    }
  }
  if (bytes.size() > maxSize) bytes.resize(maxSize);
  std::copy(bytes.begin(), bytes.end(), data);
  return bytes.size();
}

int main(int argc, char** argv) {
  double seconds = 2;
  long runs = 200000;
  std::string crashFile;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::atol(argv[++i]);
    } else if (arg == "--crash-file" && i + 1 < argc) {
      crashFile = argv[++i];
    } else {
      ReadSeeds(arg, seeds);
    }
  }
  if (seeds.empty()) seeds.emplace_back();
  if (!crashFile.empty()) g_crashFd = ::open(crashFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  CatchFaults();

  for (const auto& seed : seeds) Run(seed);
  size_t deep = 0;
  if (VemoFuzzDeepInput) {
    for (const auto& seed : seeds) {
      std::vector<uint8_t> input(seed);
      input.resize(seed.size() + kDeepRoom);
      input.resize(VemoFuzzDeepInput(input.data(), seed.size(), input.size()));
      Run(input);
      ++deep;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  long mutated = 0;
  std::vector<uint8_t> input;
  for (; mutated < runs && std::chrono::steady_clock::now() < end; ++mutated) {
    const auto& seed = seeds[Below(seeds.size())];
    input.assign(seed.begin(), seed.end());
    const size_t maxSize = std::max(input.size() * 2, size_t{4096});
    input.resize(std::min(maxSize, kMaxMutatedSize));
    const unsigned mutationSeed = static_cast<unsigned>(g_random());
    const size_t size = LLVMFuzzerCustomMutator
                            ? LLVMFuzzerCustomMutator(input.data(), seed.size(), input.size(), mutationSeed)
                            : LLVMFuzzerMutate(input.data(), seed.size(), input.size());
    input.resize(size);
    Run(input);
  }
  std::printf("%zu seeds, %zu deep, %ld mutated inputs in %.1f s: no fault\n", seeds.size(), deep, mutated,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (g_crashFd >= 0) {
    ::close(g_crashFd);
    ::unlink(crashFile.c_str());
  }
  return 0;
}
