// SharedRef: a managed object is freed once its last reference goes, on the
// thread that dropped it, whatever copy that is; a plain object is never
// touched; a record field of it reads like a pointer and cannot be deleted.
#include "core/devices/shared_ref.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

struct Thing {
  int value = 0;
};

std::atomic<int> g_freed{0};
std::atomic<std::thread::id> g_freedOn{};

void FreeThing(void* object) {
  g_freedOn = std::this_thread::get_id();
  ++g_freed;
  delete static_cast<Thing*>(object);
}

struct Record {
  int id = 0;
  SharedRef<Thing> thing;
};

template <class Ref, class Raw>
concept ReadsLikeAPointer = requires(Ref ref, Raw raw) {
  ref == raw;
  raw == ref;
  ref == nullptr;
  ref != nullptr;
  !ref;
  ref->value;
  static_cast<Raw>(ref);
};

// The field replaces a plain pointer: what the callers wrote for it still reads.
static_assert(ReadsLikeAPointer<SharedRef<Thing>, Thing*>);
// (`delete ref` does not compile: the compiler finds two object pointers in it.)

class SharedRefTest : public testing::Test {
 protected:
  void SetUp() override { g_freed = 0; }
};

}  // namespace

TEST_F(SharedRefTest, TheObjectGoesWithItsLastCopyWhicheverThatIs) {
  const long managedBefore = sharedref::ManagedCount();
  Thing* raw = new Thing;
  std::vector<Record> copies;
  {
    Record listRecord;
    listRecord.thing = SharedRef<Thing>::Adopt(raw, &FreeThing);
    EXPECT_EQ(sharedref::UseCount(raw), 1);
    copies.push_back(listRecord);    // a pane's copy
    Record schemeCopy = listRecord;  // a scheme's copy
    Record fromPointer;
    fromPointer.thing = static_cast<Thing*>(listRecord.thing);  // set from the plain pointer
    EXPECT_EQ(sharedref::UseCount(raw), 4);
    EXPECT_EQ(sharedref::ManagedCount(), managedBefore + 1);
  }
  EXPECT_EQ(g_freed, 0) << "a copy still points to it";
  EXPECT_EQ(copies.front().thing->value, 0);
  copies.front().thing = nullptr;
  EXPECT_EQ(g_freed, 1);
  EXPECT_EQ(sharedref::UseCount(raw), 0);
  EXPECT_EQ(sharedref::ManagedCount(), managedBefore);
}

TEST_F(SharedRefTest, APlainObjectIsAPointerThatOwnsNothing) {
  // Tests point records at objects of their own, and at stand-ins never used.
  Thing own;
  auto* standIn = reinterpret_cast<Thing*>(static_cast<uintptr_t>(0x10));
  {
    Record a;
    a.thing = &own;
    Record b = a;
    b.thing = standIn;
    Record c = b;
    EXPECT_EQ(static_cast<Thing*>(c.thing), standIn);
    EXPECT_EQ(sharedref::UseCount(&own), 0);
  }
  EXPECT_EQ(g_freed, 0);
  own.value = 1;  // still there
}

TEST_F(SharedRefTest, MovedAndAssignedReferencesCountOnce) {
  Thing* raw = new Thing;
  SharedRef<Thing> first = SharedRef<Thing>::Adopt(raw, &FreeThing);
  SharedRef<Thing> moved = std::move(first);
  EXPECT_EQ(first, nullptr);
  SharedRef<Thing> assigned;
  assigned = moved;
  assigned = moved;  // the same object again
  moved = std::move(assigned);
  EXPECT_EQ(sharedref::UseCount(raw), 1);
  EXPECT_TRUE(moved == SharedRef<Thing>(raw));
  moved = nullptr;
  EXPECT_EQ(g_freed, 1);
}

TEST_F(SharedRefTest, CopiesMadeAndDroppedOnManyThreadsFreeOnceOnTheLastOnesThread) {
  // Worker threads copy records of the list and drop them, as the recording
  // thread and the relay threads do, while the UI thread drops its own.
  for (int round = 0; round < 50; ++round) {
    g_freed = 0;
    Thing* raw = new Thing;
    Record record;
    record.thing = SharedRef<Thing>::Adopt(raw, &FreeThing);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    std::atomic<int> seen{0};
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&record, &go, &seen, raw] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
          Record copy = record;
          SharedRef<Thing> again(raw);                                // from the address, as a raw pointer is set
          seen += copy.thing->value + (again == copy.thing ? 1 : 0);  // the object is there to read
        }
      });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(seen, 4 * 200);
    EXPECT_EQ(g_freed, 0);
    std::thread last([&record] { record.thing = nullptr; });
    const std::thread::id lastId = last.get_id();
    last.join();
    ASSERT_EQ(g_freed, 1);
    EXPECT_EQ(g_freedOn.load(), lastId);
  }
}

TEST_F(SharedRefTest, AnAddressWhoseObjectIsGoingIsAPlainPointer) {
  Thing* raw = new Thing;
  SharedRef<Thing> only = SharedRef<Thing>::Adopt(raw, &FreeThing);
  {
    SharedRef<Thing> again = SharedRef<Thing>::Adopt(raw, &FreeThing);
    EXPECT_EQ(sharedref::UseCount(raw), 2) << "handed over already: one more reference";
  }
  only = nullptr;
  EXPECT_EQ(g_freed, 1);
  // Nothing frees it twice: a late holder of the address owns nothing.
  SharedRef<Thing> late(raw);
  EXPECT_EQ(sharedref::UseCount(raw), 0);
  late = nullptr;
  EXPECT_EQ(g_freed, 1);
}
