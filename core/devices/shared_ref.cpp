#include "core/devices/shared_ref.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace sharedref {

struct Count {
  std::atomic<long> refs{0};
  void* object = nullptr;
  void (*free)(void*) = nullptr;
};

namespace {

// The managed objects by address. Never destroyed: records in static lists
// drop their references while the process exits.
struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, Count*> counts;
};

Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}

}  // namespace

Count* Manage(void* object, void (*free)(void*)) {
  if (object == nullptr || free == nullptr) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  Count*& count = registry.counts[object];
  if (count != nullptr) return nullptr;
  count = new Count;
  count->refs = 1;
  count->object = object;
  count->free = free;
  return count;
}

Count* Acquire(const void* object) {
  if (object == nullptr) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.counts.find(object);
  if (it == registry.counts.end()) return nullptr;
  Count* count = it->second;
  // A count that reached 0 never rises again: its object is being freed, and
  // whoever holds its address holds a plain pointer to it.
  long refs = count->refs.load();
  do {
    if (refs < 1) return nullptr;
  } while (!count->refs.compare_exchange_weak(refs, refs + 1));
  return count;
}

void AddRef(Count* count) { count->refs.fetch_add(1, std::memory_order_relaxed); }

void Release(Count* count) {
  // Only references raise a count, and only from 1 up: the one thread that
  // takes it to 0 frees the object.
  if (count->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  Registry& registry = TheRegistry();
  {
    // An Acquire finds the count only under the lock, so it is gone from the
    // map before it is deleted.
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.counts.erase(count->object);
  }
  count->free(count->object);
  delete count;
}

long UseCount(const void* object) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.counts.find(object);
  return it == registry.counts.end() ? 0 : std::max(0L, it->second->refs.load());
}

long ManagedCount() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return static_cast<long>(registry.counts.size());
}

}  // namespace sharedref
