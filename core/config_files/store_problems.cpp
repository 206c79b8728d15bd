/*
 * Tracks, under one mutex, the config files whose last read found them unusable, keyed by their
 * NativePath form. It also keeps a queue of notes the UI has not yet taken, and one listener.
 * NoteStoreProblem records a note, queues it, logs it and then calls the listener. NoteStoreRead
 * forgets a file's record, so the file may be written again and a later problem with it is noted
 * anew. IsUnreadStore answers the writers, and TakeStoreProblems drains the queue for display.
 */
#include "core/config_files/store_problems.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/logs/client_log.h"
#include "platform/files/paths.h"

namespace {

// Notes and queries both pass their paths through KeyOf, so they are compared in NativePath form.
struct Noted {
  std::string key;  // the native path
  ConfigFileProblem problem;
};

std::mutex g_mutex;
// Holds at most one entry per key, because a new kind replaces the old one.
std::vector<Noted> g_noted;               // the files whose last read found them unusable
std::vector<ConfigFileProblem> g_untold;  // noted, not yet taken
std::function<void()> g_listener;

std::string KeyOf(const std::string& path) { return paths::NativePath(path); }

void LogProblem(const ConfigFileProblem& problem) {
  const char* file = problem.path.c_str();
  switch (problem.kind) {
    case ConfigFileProblem::kUnreadable:
      WriteLog(3,
               "Config file %s cannot be read (%s): left as it is, the program goes on without it and does not "
               "write it",
               file,
               problem.entry == fileapi::EntryKind::kMissing ? "no right to read it"
                                                             : fileapi::EntryKindText(problem.entry));
      break;
    case ConfigFileProblem::kSetAside:
      WriteLog(3,
               "Config file %s could not be used (damaged, of another kind, or too large): kept as %s, the "
               "default took its place",
               file, problem.copy.c_str());
      break;
    case ConfigFileProblem::kLeft:
      WriteLog(3,
               "Config file %s could not be used and could not be put aside: left as it is, the program goes on "
               "without it and does not write it",
               file);
      break;
    case ConfigFileProblem::kPartlyRead:
      WriteLog(3,
               "Config file %s is damaged: %d record(s) could not be used and were left out, a copy of the file "
               "is kept as %s",
               file, problem.leftOut, problem.copy.empty() ? "(none: it could not be written)" : problem.copy.c_str());
      break;
    case ConfigFileProblem::kNone: break;
  }
}

}  // namespace

void NoteStoreProblem(const ConfigFileProblem& problem) {
  if (problem.kind == ConfigFileProblem::kNone) return;
  // The listener is copied under the lock and called after the lock is released. A listener that
  // calls TakeStoreProblems would otherwise lock the mutex a second time.
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string key = KeyOf(problem.path);
    auto found = std::find_if(g_noted.begin(), g_noted.end(), [&](const Noted& n) { return n.key == key; });
    // The same file found the same way again (a second read of it): told once.
    if (found != g_noted.end() && found->problem.kind == problem.kind) return;
    // A different kind for an already noted file replaces its record and is queued again; for
    // example, kSetAside followed by kLeft is told twice.
    if (found != g_noted.end()) {
      found->problem = problem;
    } else {
      g_noted.push_back(Noted{key, problem});
    }
    g_untold.push_back(problem);
    listener = g_listener;
  }
  // Logging happens outside the lock, once for each note that was queued.
  LogProblem(problem);
  if (listener) listener();
}

void NoteStoreRead(const std::string& path) {
  const std::string key = KeyOf(path);
  std::lock_guard<std::mutex> lock(g_mutex);
  // This drops the file's record but not its queued notes: a problem found earlier is still shown.
  std::erase_if(g_noted, [&](const Noted& n) { return n.key == key; });
}

std::vector<ConfigFileProblem> TakeStoreProblems() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The exchange empties the queue under the lock, so each note is taken once and a second call
  // returns an empty list.
  return std::exchange(g_untold, {});
}

bool IsUnreadStore(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The empty check skips the NativePath conversion in the usual case where nothing is noted.
  if (g_noted.empty()) return false;
  const std::string key = KeyOf(path);
  return std::any_of(g_noted.begin(), g_noted.end(), [&](const Noted& n) {
    return n.key == key &&
           (n.problem.kind == ConfigFileProblem::kUnreadable || n.problem.kind == ConfigFileProblem::kLeft);
  });
}

void SetStoreProblemListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listener = std::move(listener);
}

// The listener is kept; only the records and the queue are emptied.
void ClearStoreProblems() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_noted.clear();
  g_untold.clear();
}
