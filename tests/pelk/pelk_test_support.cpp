/*
 * Test fixtures for the relay engine. EnginePair builds two engines, each in its own temporary
 * folder, starts B's server on a port the system picks, and gives each engine a MessageSink
 * window. Engines post to their sinks. A test either answers a message at once through the sink's
 * handler or waits for it with Take, then returns the record with GiveBack. PelkLogCapture swaps
 * in a Qt message handler that keeps the library's log lines under a shared lock.
 */
#include "pelk_test_support.h"

#include <dirent.h>

#include "common/wait_for.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_server.h"

const char kTestUser[] = "admin";
const char kTestDigest[] = "E10ADC3949BA59ABBE56E057F20F883E";

// Registers this window's handle with the engine, which is how the engine's posts reach OnMessage.
MessageSink::MessageSink(pelk::Engine& engine) : CWnd(this), engine_(&engine) { engine_->SetMsgWnd(GetSafeHwnd()); }

MessageSink::~MessageSink() {
  // engine_ is null after ForgetEngine, so a sink whose engine is already destroyed never calls
  // into it.
  if (engine_) engine_->SetMsgWnd(nullptr);
}

// The user check is answered directly rather than queued: wParam is the user name, lParam the
// verifier, and the return value 0 accepts while 1 refuses.
LRESULT MessageSink::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_RELAY_CHECK_USER) {
    ++checks;
    const char* user = reinterpret_cast<const char*>(wParam);
    // A null user name counts as a refusal; otherwise "ADMIN" or "Admin" passes like kTestUser.
    const bool userOk = user && QString(user).compare(kTestUser, Qt::CaseInsensitive) == 0;
    const bool passwordOk =
        Pelk_CheckPassword(reinterpret_cast<const PelkPasswordVerifier*>(lParam), password.c_str()) != FALSE;
    return userOk && passwordOk ? 0 : 1;
  }
  const PostedMessage posted{msg, wParam, lParam};
  // The handler gets first refusal; a message it takes is never queued, so Take will not see it.
  if (handler && handler(posted)) return 0;
  messages_.push_back(posted);
  return 0;
}

// Takes only the oldest queued message of that number; later ones stay queued. WaitFor repeats the
// search until it succeeds or limitMs runs out, and a timeout leaves out untouched.
bool MessageSink::Take(UINT msg, PostedMessage* out, int limitMs) {
  auto find = [&] {
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
      if (it->msg == msg) {
        if (out) *out = *it;
        messages_.erase(it);
        return true;
      }
    }
    return false;
  };
  return WaitFor(find, limitMs);
}

size_t MessageSink::Count(UINT msg) const {
  size_t count = 0;
  for (const PostedMessage& posted : messages_) count += posted.msg == msg ? 1 : 0;
  return count;
}

void MessageSink::GiveBack(void* record, void* inner) {
  engine_->Records().Delete(inner, PELK_DELETE_INNER);
  engine_->Records().Delete(record, PELK_DELETE_RECORD);
}

pelk::EngineOptions FastOptions() {
  pelk::EngineOptions options;
  options.timing.keepAliveMs = 200;
  options.timing.deadAfterMs = 3000;
  options.timing.writeStallMs = 1500;
  options.timing.loginMs = 1500;
  options.checkTimeoutMs = 1500;
  options.connectTimeoutMs = 2000;
  options.loginTimeoutMs = 4000;
  return options;
}

// options is taken by value, so the caller's copy keeps its own folder.
pelk::EngineOptions InFolder(pelk::EngineOptions options, const TempFolder& folder) {
  options.configFolder = folder.Path();
  return options;
}

// folderA and folderB are declared before a and b, so the folders exist before the engines that
// use them are built.
EnginePair::EnginePair(LONG videoCount, LONG userCount, pelk::EngineOptions options)
    : a(std::make_unique<pelk::Engine>(InFolder(options, folderA))),
      b(std::make_unique<pelk::Engine>(InFolder(options, folderB))) {
  sinkA = std::make_unique<MessageSink>(*a);
  sinkB = std::make_unique<MessageSink>(*b);
  // Port 0 lets the system choose. port stays 0 when Start does not return 1, which is what tests
  // assert against.
  if (b->server().Start("127.0.0.1", 0, videoCount, userCount) == 1) port = b->server().Port();
}

EnginePair::~EnginePair() {
  // The engines go first so that their threads post nothing to a sink that is gone.
  sinkA->ForgetEngine();
  sinkB->ForgetEngine();
  a.reset();
  b.reset();
}

LONG EnginePair::Login(const char* user, const char* password) {
  return a->client().Login("127.0.0.1", port, user, password);
}

namespace {
// Skips names that start with '.', which covers "." and "..". A folder that cannot be opened
// counts as 0.
int CountEntries(const char* folder) {
  int count = 0;
  if (DIR* dir = opendir(folder)) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(dir);
  }
  return count;
}
}  // namespace

int ThreadCount() { return CountEntries("/proc/self/task"); }
int DescriptorCount() { return CountEntries("/proc/self/fd") - 1; }  // less the one readdir holds

namespace {

// The capture that takes lines, and the lock of it and of its lines: the
// library's threads log while a test makes or ends a capture.
PelkLogCapture*& CaptureInstance() {
  static PelkLogCapture* instance = nullptr;
  return instance;
}

std::mutex& CaptureLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The instance is published under the lock before the handler is installed, so the first routed
// line already has somewhere to go.
PelkLogCapture::PelkLogCapture() {
  {
    std::lock_guard<std::mutex> lock(CaptureLock());
    CaptureInstance() = this;
  }
  previous_ = qInstallMessageHandler(&PelkLogCapture::Handle);
}

// The old handler is restored first. The pointer is then cleared under the same lock Handle takes,
// so a Handle call in flight either finishes its push first or finds null.
PelkLogCapture::~PelkLogCapture() {
  qInstallMessageHandler(previous_);
  std::lock_guard<std::mutex> lock(CaptureLock());
  CaptureInstance() = nullptr;
}

int PelkLogCapture::Count(const char* part) { return static_cast<int>(Lines(part).size()); }

std::vector<std::string> PelkLogCapture::Lines(const char* part) {
  std::lock_guard<std::mutex> lock(CaptureLock());
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

// Lines of any other category are dropped, not passed on to the previous handler.
void PelkLogCapture::Handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (!context.category || std::string(context.category) != "vemo.pelk") return;
  std::lock_guard<std::mutex> lock(CaptureLock());
  if (PelkLogCapture* capture = CaptureInstance()) capture->lines_.push_back(text.toStdString());
}
