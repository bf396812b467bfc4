/*
 * Checks the locking helpers: a reentrant critical section of at least 128 bytes, a pointer list
 * with a lock inside and a chosen way of handling duplicates, and a list whose lock the caller
 * takes by hand. Snapshot copies the list's contents between LockList and UnlockList. Each check
 * therefore reads a copy taken under the lock and leaves the list unlocked for the next call.
 */
#include "base/sync_obj.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace brevlin {
namespace {

std::vector<void*> Snapshot(TFixedThreadList& list) {
  std::vector<void*> copy = list.LockList();
  list.UnlockList();
  return copy;
}

TEST(FixedCriticalSection, IsAtLeast128BytesAndReentrant) {
  EXPECT_GE(sizeof(TFixedCriticalSection), 128u);
  TFixedCriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter()) << "the owner may enter again";
  cs.Leave();
  cs.Leave();
  bool other = false;
  cs.Acquire();
  // The second thread tries while this one holds the section. join runs before Release, so the
  // attempt surely happened while the section was held.
  std::thread([&] { other = cs.TryEnter(); }).join();
  cs.Release();
  EXPECT_FALSE(other) << "another thread must not enter while it is held";
}

TEST(FixedThreadList, DuplicateModes) {
  int a = 0, b = 0;
  TFixedThreadList list;
  EXPECT_EQ(list.Duplicates(), dupIgnore);
  list.Add(&a);
  list.Add(&a);
  EXPECT_EQ(Snapshot(list), (std::vector<void*>{&a})) << "dupIgnore drops the second add";

  list.SetDuplicates(dupError);
  try {
    list.Add(&a);
    FAIL() << "dupError must raise";
  } catch (const EListError& e) {
    // rfind from position 0 checks only that the message starts with this text.
    EXPECT_EQ(std::string(e.what()).rfind("List does not allow duplicates ($0", 0), 0u) << e.what();
  }
  EXPECT_EQ(Snapshot(list).size(), 1u) << "the failed add leaves the list unchanged";
  list.Add(&b);  // the lock was released on the error path, or this would deadlock

  list.SetDuplicates(dupAccept);
  list.Add(&a);
  EXPECT_EQ(Snapshot(list), (std::vector<void*>{&a, &b, &a}));
}

TEST(FixedThreadList, RemoveFromEitherEnd) {
  int a = 0, b = 0, c = 0;
  TFixedThreadList list;
  list.SetDuplicates(dupAccept);
  for (void* p : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&a)}) list.Add(p);

  // FromEnd removes the last &a. Remove takes the first match, so adding &a and removing it turns
  // a,b,a into b,a.
  list.RemoveItem(&a, FromEnd);
  EXPECT_EQ(Snapshot(list), (std::vector<void*>{&a, &b}));
  list.Add(&a);
  list.Remove(&a);
  EXPECT_EQ(Snapshot(list), (std::vector<void*>{&b, &a}));
  list.Remove(&c);  // absent: nothing happens
  EXPECT_EQ(Snapshot(list).size(), 2u);
}

TEST(FixedThreadList, ConcurrentAddsAreAllKept) {
  TFixedThreadList list;
  list.SetDuplicates(dupAccept);
  std::vector<int> items(4 * 1000);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread adds 1000 distinct pointers, so the full count shows no add was lost while
      // threads ran at the same time.
      for (int i = 0; i < 1000; ++i) list.Add(&items[static_cast<std::size_t>(t * 1000 + i)]);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(Snapshot(list).size(), items.size());
}

TEST(GList, LocksAreTheUsersAndTryLockReportsContention) {
  TGList<int*> list;
  int x = 1;
  list.Lock();
  list.push_back(&x);
  bool got = true;
  // The lock taken by Lock is still held, so another thread's TryLock must fail until UnLock.
  std::thread([&] { got = list.TryLock(); }).join();
  EXPECT_FALSE(got);
  list.UnLock();
  std::thread([&] {
    got = list.TryLock();
    // Unlock only when TryLock succeeded, so the list isn't left locked after the thread ends.
    if (got) list.UnLock();
  }).join();
  EXPECT_TRUE(got);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace brevlin
