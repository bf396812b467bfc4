/*
 * Tests TSortList, a growable list of untyped pointers that can keep itself sorted, follows a
 * chosen rule for duplicates, checks every index and count, and reports each add and delete
 * through NotifyItem. The tests also cover TDoubleList, where producers Append to a side list and
 * a consumer Flushes it into the main list, and TOwningDoubleList, which owns and frees queued
 * items. Items are integers cast to pointers by P and read back by V, so no pointer is ever
 * dereferenced. With no OnCompare, items sort by these integer values.
 */
#include "mini/sort_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace brevlin {
namespace {

void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }
std::intptr_t V(void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Reads the items in index order through Get, so a test sees the list as a caller does.
std::vector<std::intptr_t> Items(const TSortList& l) {
  std::vector<std::intptr_t> out;
  for (std::int32_t i = 0; i < l.Count(); ++i) out.push_back(V(l.Get(i)));
  return out;
}

// Records every notification.
class NotingList : public TSortList {
 public:
  // Each item and its action, in the order the list reported them.
  std::vector<std::pair<std::intptr_t, TListNotification>> notes;

 protected:
  void NotifyItem(void* Item, TListNotification Action) override { notes.emplace_back(V(Item), Action); }
};

// Fails the test if f returns normally; an ESortListError must carry exactly this message; any
// other exception escapes and fails the test too.
void ExpectError(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "expected ESortListError: " << message;
  } catch (const ESortListError& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(SortList, CapacityGrowsByTheGrowthRule) {
  TSortList l;
  std::vector<std::int32_t> seen;
  for (int i = 1; i <= 96; ++i) {
    l.Add(P(i));
    // Records capacity only when it changes, so the result lists each growth step once.
    if (seen.empty() || seen.back() != l.Capacity()) seen.push_back(l.Capacity());
  }
  // Growth adds 4 while capacity is at most 8, 16 while it is at most 64, and a quarter above
  // that: 8+4=12, 12+16=28 … 60+16=76, 76+19=95, 95+23=118, which holds 96 items.
  EXPECT_THAT(seen, ::testing::ElementsAre(4, 8, 12, 28, 44, 60, 76, 95, 118));
}

TEST(SortList, SortedAddWithEachDuplicateRule) {
  TSortList l;
  l.SetSorted(true);
  for (int v : {50, 10, 40, 20, 30}) l.Add(P(v));
  EXPECT_THAT(Items(l), ::testing::ElementsAre(10, 20, 30, 40, 50));

  l.Duplicates = dupIgnore;
  // Under dupIgnore an equal item is dropped: Add returns -1 and the count stays 5.
  EXPECT_EQ(l.Add(P(30)), -1);
  EXPECT_EQ(l.Count(), 5);

  l.Duplicates = dupError;
  // Under dupError the add throws, and the list is left as it was.
  ExpectError([&] { l.Add(P(40)); }, "Try to add a Duplicates item on SortedList");
  EXPECT_THAT(Items(l), ::testing::ElementsAre(10, 20, 30, 40, 50));

  // dupAccept: the new item lands at the equal item that the search met, before it.
  // Tell equal items apart by their low bits: compare only value / 10.
  l.Duplicates = dupAccept;
  // 31/10 and 30/10 are both 3, so 31 compares equal to 30 and the search stops there.
  l.OnCompare = [](void* a, void* b) { return static_cast<int>(V(a) / 10 - V(b) / 10); };
  const std::int32_t at = l.Add(P(31));
  // 31 goes to index 2, where 30 stood, and pushes 30 back to index 3.
  EXPECT_EQ(at, 2);
  EXPECT_THAT(Items(l), ::testing::ElementsAre(10, 20, 31, 30, 40, 50));
}

TEST(SortList, InsertPutDeleteAndTheirRangeChecks) {
  NotingList l;
  for (int v : {1, 2, 3}) l.Add(P(v));
  l.Insert(3, P(4));  // index = count appends
  EXPECT_THAT(Items(l), ::testing::ElementsAre(1, 2, 3, 4));
  // The only valid Insert positions are 0 to Count, so 5 on a list of 4 and -1 are both rejected.
  ExpectError([&] { l.Insert(5, P(9)); }, "List index out of bounds (5)");
  ExpectError([&] { l.Insert(-1, P(9)); }, "List index out of bounds (-1)");
  // Get allows only 0 to Count-1, so 4 is out of range here.
  ExpectError([&] { l.Get(4); }, "List index out of bounds (4)");
  ExpectError([&] { l.Delete(-1); }, "List index out of bounds (-1)");
  EXPECT_THAT(Items(l), ::testing::ElementsAre(1, 2, 3, 4));

  l.notes.clear();
  l.Put(1, P(2));  // the pointer already stored: no notification
  EXPECT_TRUE(l.notes.empty());
  l.Put(1, P(7));
  // Replacing an item reports the old pointer as deleted before the new one as added.
  EXPECT_THAT(l.notes, ::testing::ElementsAre(std::pair<std::intptr_t, TListNotification>{2, lnDeleted},
                                              std::pair<std::intptr_t, TListNotification>{7, lnAdded}));
  l.Delete(0);
  EXPECT_THAT(Items(l), ::testing::ElementsAre(7, 3, 4));
  // After the delete the count is 3, but the capacity of 4 is kept.
  EXPECT_EQ(l.Capacity(), 4);  // never shrinks on delete

  l.SetSorted(true);
  // Turning Sorted on sorts the items already held.
  EXPECT_THAT(Items(l), ::testing::ElementsAre(3, 4, 7));
  ExpectError([&] { l.Insert(0, P(1)); }, "SortedList does not allow insert");
  ExpectError([&] { l.Put(0, P(1)); }, "SortedList does not allow change indexed item");
}

TEST(SortList, CountCapacityAndTrunc) {
  NotingList l;
  for (int v : {1, 2, 3, 4, 5}) l.Add(P(v));
  l.notes.clear();
  // Shrinking reports each dropped item as deleted, starting from the last one.
  l.SetCount(2);  // removes the tail from the last item down
  EXPECT_THAT(l.notes, ::testing::ElementsAre(std::pair<std::intptr_t, TListNotification>{5, lnDeleted},
                                              std::pair<std::intptr_t, TListNotification>{4, lnDeleted},
                                              std::pair<std::intptr_t, TListNotification>{3, lnDeleted}));
  l.SetCount(4);  // grows with null slots
  EXPECT_THAT(Items(l), ::testing::ElementsAre(1, 2, 0, 0));
  ExpectError([&] { l.SetCount(-1); }, "List count out of bounds (-1)");
  // The largest count allowed is kMaxSortListSize, so one more (134217728) is refused.
  ExpectError([&] { l.SetCount(kMaxSortListSize + 1); }, "List count out of bounds (134217728)");
  // The capacity cannot drop below the current count of 4.
  ExpectError([&] { l.SetCapacity(3); }, "List capacity out of bounds (3)");
  ExpectError([&] { l.SetCapacity(kMaxSortListSize + 1); }, "List capacity out of bounds (134217728)");

  l.notes.clear();
  // Trunc only ever shrinks: 4 and 9 do nothing here. Unlike SetCount, it reports no deletion.
  l.Trunc(4);
  l.Trunc(9);
  EXPECT_EQ(l.Count(), 4);
  l.Trunc(1);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_TRUE(l.notes.empty());

  // Clear drops both the items and the storage, so the capacity goes back to 0.
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Capacity(), 0);
}

TEST(SortList, SortAndAddListKeepOrder) {
  TSortList l;
  // A fixed seed makes the 500 values, duplicates included, the same on every run.
  std::mt19937 rng(5);
  std::vector<std::intptr_t> want;
  for (int i = 0; i < 500; ++i) {
    const std::intptr_t v = static_cast<std::intptr_t>(rng() % 1000);
    want.push_back(v);
    l.Add(P(v));
  }
  l.Sort();
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Items(l), want);

  TSortList other;
  for (int v : {2000, 5, 999}) other.Add(P(v));
  l.SetSorted(true);
  // Each item of other is placed at its sorted position, so 5, 999 and 2000 land among the
  // existing values and Sorted stays on.
  l.AddList(other);
  want.insert(want.end(), {2000, 5, 999});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Items(l), want);
  EXPECT_TRUE(l.Sorted());

  // The enumerator walks other in index order; MoveNext is called before each GetCurrent and
  // returns false after the last item.
  TSortListEnumerator e(other);
  std::vector<std::intptr_t> walked;
  while (e.MoveNext()) walked.push_back(V(e.GetCurrent()));
  EXPECT_THAT(walked, ::testing::ElementsAre(2000, 5, 999));
}

TEST(DoubleList, FlushMovesAppendedItemsBehindTheMainList) {
  TDoubleList d;
  // Flushing an empty side list is harmless.
  d.Flush();
  EXPECT_EQ(d.Count(), 0);
  d.Add(P(1));
  d.Append(P(2));
  d.Append(P(3));
  EXPECT_EQ(d.AppendCount(), 2);
  // Count covers only the main list; the two appended items wait in the side list until Flush.
  EXPECT_EQ(d.Count(), 1);
  d.Flush();
  EXPECT_THAT(Items(d), ::testing::ElementsAre(1, 2, 3));
  EXPECT_EQ(d.AppendList().Count(), 0);
  EXPECT_EQ(d.AppendCount(), 0);
  // A second Flush finds nothing to move and leaves the order alone.
  d.Flush();
  EXPECT_THAT(Items(d), ::testing::ElementsAre(1, 2, 3));
}

TEST(DoubleList, ManyProducersOneConsumerLoseNothingAndKeepEachProducersOrder) {
  TDoubleList d;
  constexpr int kProducers = 4;
  constexpr int kEach = 5000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&d, p] {
      // Each value is p*100000 plus a step from 1 to 5000, so v/100000 gives the producer and
      // v%100000 gives its step.
      for (int i = 0; i < kEach; ++i) d.Append(P(p * 100000 + i + 1));
    });
  }
  std::vector<std::intptr_t> got;
  while (static_cast<int>(got.size()) < kProducers * kEach) {
    // The 50 ms timeout keeps the loop polling even when a wakeup is missed; the loop ends only
    // once every value has been collected.
    d.WaitForAppend(std::chrono::milliseconds(50));
    d.Flush();
    for (std::int32_t i = 0; i < d.Count(); ++i) got.push_back(V(d.Get(i)));
    // Emptying the main list after each drain keeps values from being counted twice.
    d.SetCount(0);
  }
  for (auto& t : producers) t.join();
  std::vector<int> next(kProducers, 1);
  for (std::intptr_t v : got) {
    const int p = static_cast<int>(v / 100000);
    // The steps of each producer must come out as 1, 2, 3 … with no gap and no swap, which proves
    // Flush keeps the order of Append.
    ASSERT_EQ(v % 100000, next[p]) << "producer " << p;
    ++next[p];
  }
}

TEST(DoubleList, WaitForAppendWakesOnAppendAndOnRequest) {
  TDoubleList d;
  // With nothing appended, the wait times out and returns false.
  EXPECT_FALSE(d.WaitForAppend(std::chrono::milliseconds(1)));
  std::thread producer([&] { d.Append(P(1)); });
  EXPECT_TRUE(d.WaitForAppend(std::chrono::seconds(30)));
  producer.join();
  // The Flush takes the earlier append off the side list, so the next wait has nothing pending.
  d.Flush();
  std::thread stopper([&] { d.WakeWaiters(); });
  // WakeWaiters ends the wait long before 30 s, and the wait returns false because nothing was
  // appended.
  EXPECT_FALSE(d.WaitForAppend(std::chrono::seconds(30)));
  stopper.join();
}

// Adds one to the shared counter on construction and takes one away on destruction, so the counter
// shows how many objects are alive.
struct Tracked {
  explicit Tracked(int& alive) : alive_(alive) { ++alive_; }
  ~Tracked() { --alive_; }
  int& alive_;
};

TEST(OwningDoubleList, FreesWhatIsStillQueued) {
  int alive = 0;
  {
    TOwningDoubleList<Tracked> q;
    q.Append(std::make_unique<Tracked>(alive));
    q.Append(std::make_unique<Tracked>(alive));
    q.Flush();
    q.Append(std::make_unique<Tracked>(alive));
    // Take removes item 0 from the main list and hands its ownership to the caller. One item then
    // stays in the main list and one in the side list, and all three are still alive.
    auto taken = q.Take(0);
    EXPECT_EQ(q.Count(), 1);
    EXPECT_EQ(alive, 3);
  }
  // When the scope ends, the taken item and both items still queued are freed.
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace brevlin
