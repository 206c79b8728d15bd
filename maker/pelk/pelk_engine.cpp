/*
 * Builds and tears down one relay instance. The constructor starts the reaper thread and then
 * makes the server and client sides, which reach back through *this. Finished links arrive through
 * Reap, and the reaper joins their threads one at a time with its lock released. A process-wide
 * default engine is made on first use under a global mutex, and ReleaseDefault can end it.
 */
#include "pelk/pelk_engine.h"

#include <pthread.h>

#include "pelk/pelk_client.h"
#include "pelk/pelk_server.h"
#include "platform/files/paths.h"
#include "platform/windows/post_message.h"

namespace pelk {

namespace {
std::mutex g_defaultMutex;
std::unique_ptr<Engine> g_default;
}  // namespace

// reaper_ starts running ReapLoop in the initializer list, before server_ and client_ exist. The
// reap mutex, condition variable, queue and counter are declared ahead of reaper_, so they are
// built before the thread uses them.
Engine::Engine(EngineOptions options)
    : options_(options), gate_(UiGate::Instance()), gateOwner_(UiGate::NewOwner()), reaper_([this] { ReapLoop(); }) {
  server_ = std::make_unique<Server>(*this);
  client_ = std::make_unique<Client>(*this);
}

// The sides are shut before the reaper is told to stop, because the reaper only returns once
// LiveLinks reaches zero. client_ and server_ are freed only after that join.
Engine::~Engine() {
  client_->LogOutAll();
  server_->Stop();
  gate_->Shut(gateOwner_);
  {
    std::unique_lock<std::mutex> lock(reapMutex_);
    reapStop_ = true;
    reapCv_.notify_all();
  }
  reaper_.join();
  client_.reset();
  server_.reset();
  records_.Clear();
}

Engine& Engine::Default() {
  std::lock_guard<std::mutex> lock(g_defaultMutex);
  if (!g_default) g_default = std::make_unique<Engine>();
  return *g_default;
}

// The engine is moved out under the lock and destroyed when the local leaves scope, so its
// shutdown runs without g_defaultMutex held.
void Engine::ReleaseDefault() {
  std::unique_ptr<Engine> engine;
  {
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    engine.swap(g_default);
  }
}

std::string Engine::ConfigFolder() const {
  {
    std::lock_guard<std::mutex> lock(folderMutex_);
    if (!configFolder_.empty()) return configFolder_;
  }
  if (!options_.configFolder.empty()) return options_.configFolder;
  return paths::ChildPath(paths::ProgramFolder(), "Config");
}

void Engine::SetConfigFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(folderMutex_);
  configFolder_ = folder;
}

void Engine::SetCallbacks(const EngineCallbacks& callbacks) {
  std::lock_guard<std::mutex> lock(callbacksMutex_);
  callbacks_ = callbacks;
}

EngineCallbacks Engine::Callbacks() const {
  std::lock_guard<std::mutex> lock(callbacksMutex_);
  return callbacks_;
}

// Skips 0 when the counter wraps. At 0xFFFFFFFF that value is returned, then the next call reads 0
// and takes 1 instead.
uint32_t Engine::NextWord() {
  uint32_t word = nextWord_++;
  if (word == 0) word = nextWord_++;
  return word;
}

// When posting fails, the inner block is deleted before the record, so after FALSE the caller must
// touch neither.
BOOL Engine::Post(UINT msg, void* record, LPARAM lParam, void* inner) {
  if (PostMessage(msgWnd_, msg, reinterpret_cast<WPARAM>(record), lParam)) return TRUE;
  records_.Delete(inner, PELK_DELETE_INNER);
  records_.Delete(record, PELK_DELETE_RECORD);
  return FALSE;
}

BOOL Engine::PostPlain(UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(msgWnd_, msg, wParam, lParam); }

void Engine::Reap(std::shared_ptr<Link> link) {
  if (!link || !link->MarkReaped()) return;
  std::lock_guard<std::mutex> lock(reapMutex_);
  reapQueue_.push_back(std::move(link));
  reapCv_.notify_all();
}

void Engine::ReapLoop() {
  pthread_setname_np(pthread_self(), "pelkreap");
  std::unique_lock<std::mutex> lock(reapMutex_);
  while (true) {
    reapCv_.wait(lock, [&] { return reapStop_ || !reapQueue_.empty(); });
    if (reapQueue_.empty()) {
      // Stopping: whatever still runs was closed by the sides' shutdown and
      // comes here before long.
      if (liveLinks_ == 0) return;
      reapCv_.wait_for(lock, std::chrono::milliseconds(20));
      continue;
    }
    std::shared_ptr<Link> link = std::move(reapQueue_.front());
    reapQueue_.pop_front();
    // The lock is released while joining so that Reap and the destructor are not blocked.
    // liveLinks_ falls only after the join, so the stop check cannot return early.
    lock.unlock();
    link->Join();
    link.reset();
    --liveLinks_;
    lock.lock();
  }
}

}  // namespace pelk
