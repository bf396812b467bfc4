/*
 * Implements the pointer lists. TSortList keeps a vector of FCapacity slots, of which the first
 * FCount are in use. It grows through GrowCapacity, keeps order by binary-search insertion while
 * FSorted is set, and reports adds and removals through NotifyItem. TDoubleList adds a
 * mutex-guarded append list: producers Append, the consumer Flushes the appended pointers into the
 * main list, and WaitForAppend sleeps until Append or WakeWaiters signals the condition variable.
 */
#include "mini/sort_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace brevlin {

int DefaultSortCompare(void* Item1, void* Item2) {
  const auto a = reinterpret_cast<std::intptr_t>(Item1);
  const auto b = reinterpret_cast<std::intptr_t>(Item2);
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

TSortList::TSortList() : OnCompare(DefaultSortCompare) {}

TSortList::~TSortList() { TSortList::Clear(); }

void TSortList::Error(std::string_view Msg, std::int64_t Data) const {
  std::string text(Msg);
  // Only the first "%d" is replaced; a message without one is thrown unchanged.
  if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(Data));
  throw ESortListError(text);
}

void TSortList::GrowCapacity() {
  // Growth steps are 4 up to capacity 8, 16 up to 64, then a quarter; from empty the capacity runs
  // 0, 4, 8, 12, 28, 44, 60, 76, 95.
  std::int32_t delta = 4;
  if (FCapacity > 64) {
    delta = FCapacity / 4;
  } else if (FCapacity > 8) {
    delta = 16;
  }
  SetCapacity(FCapacity + delta);
}

void TSortList::NotifyItem(void*, TListNotification) {}

void TSortList::CheckIndex(std::int32_t Index) const {
  if (Index < 0 || Index >= FCount) Error("List index out of bounds (%d)", Index);
}

void TSortList::SetCapacity(std::int32_t NewCapacity) {
  if (NewCapacity < FCount || NewCapacity > kMaxSortListSize) Error("List capacity out of bounds (%d)", NewCapacity);
  if (NewCapacity == FCapacity) return;
  // The resize keeps the first FCount pointers; shrink_to_fit lets Clear give the memory back.
  FList.resize(static_cast<std::size_t>(NewCapacity));
  FList.shrink_to_fit();
  FCapacity = NewCapacity;
}

void TSortList::SetCount(std::int32_t NewCount) {
  if (NewCount < 0 || NewCount > kMaxSortListSize) Error("List count out of bounds (%d)", NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  if (NewCount > FCount) {
    std::fill(FList.begin() + FCount, FList.begin() + NewCount, nullptr);
  } else {
    // Shrinking goes through Delete from the end, so every dropped non-null item is notified.
    for (std::int32_t i = FCount - 1; i >= NewCount; --i) Delete(i);
  }
  FCount = NewCount;
}

std::int32_t TSortList::Add(void* Item) {
  std::int32_t p = FCount;
  if (FSorted) {
    std::int32_t lo = 0;
    std::int32_t hi = FCount - 1;
    bool found = false;
    while (lo <= hi) {
      // Adding the bounds as unsigned values keeps lo + hi from overflowing before the halving.
      const auto mid =
          static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) + static_cast<std::uint32_t>(hi)) >> 1);
      const int c = OnCompare(Item, FList[mid]);
      if (c == 0) {
        p = mid;
        found = true;
        break;
      }
      if (c < 0) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    // When no equal item is found, lo ends at the first item greater than Item: adding 25 to 10,
    // 20, 30 leaves lo at 2, giving 10, 20, 25, 30. When an equal item is found, p stays on it, so
    // with dupAccept the new item goes before it.
    if (!found) p = lo;
    if (Duplicates != dupAccept && p < FCount && OnCompare(Item, FList[p]) == 0) {
      if (Duplicates == dupIgnore) return -1;
      Error("Try to add a Duplicates item on SortedList", p);
    }
  }
  if (FCount == FCapacity) GrowCapacity();
  // Shifts the tail one slot right, from its end backwards, to open slot p; the growth check above
  // ensures the slot past FCount exists.
  if (p < FCount) std::move_backward(FList.begin() + p, FList.begin() + FCount, FList.begin() + FCount + 1);
  FList[p] = Item;
  ++FCount;
  if (Item != nullptr) NotifyItem(Item, lnAdded);
  return p;
}

void TSortList::Insert(std::int32_t Index, void* Item) {
  if (FSorted) Error("SortedList does not allow insert", 0);
  if (Index < 0 || Index > FCount) Error("List index out of bounds (%d)", Index);
  if (FCount == FCapacity) GrowCapacity();
  std::move_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
  FList[Index] = Item;
  ++FCount;
  if (Item != nullptr) NotifyItem(Item, lnAdded);
}

void TSortList::Delete(std::int32_t Index) {
  CheckIndex(Index);
  void* item = FList[Index];
  std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
  --FCount;
  if (item != nullptr) NotifyItem(item, lnDeleted);
}

void* TSortList::Get(std::int32_t Index) const {
  CheckIndex(Index);
  return FList[Index];
}

void TSortList::Put(std::int32_t Index, void* Item) {
  if (FSorted) Error("SortedList does not allow change indexed item", 0);
  CheckIndex(Index);
  void* old = FList[Index];
  // Storing the same pointer again sends no notices; otherwise the old item is reported deleted
  // before the new one is reported added.
  if (old == Item) return;
  FList[Index] = Item;
  if (old != nullptr) NotifyItem(old, lnDeleted);
  if (Item != nullptr) NotifyItem(Item, lnAdded);
}

void TSortList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TSortList::QuickSort(std::int32_t L, std::int32_t R) {
  do {
    std::int32_t i = L;
    std::int32_t j = R;
    // The pivot is tracked by index, not by value: when a swap moves the pivot element, p follows
    // it to its new slot.
    std::int32_t p = static_cast<std::int32_t>((static_cast<std::uint32_t>(L) + static_cast<std::uint32_t>(R)) >> 1);
    do {
      while (OnCompare(FList[i], FList[p]) < 0) ++i;
      while (OnCompare(FList[j], FList[p]) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(FList[i], FList[j]);
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurses only into the left part and loops on the right one.
    if (L < j) QuickSort(L, j);
    L = i;
  } while (L < R);
}

void TSortList::Sort() {
  if (FSorted || FCount <= 1 || !OnCompare) return;
  QuickSort(0, FCount - 1);
}

void TSortList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  if (Value) Sort();
  FSorted = Value;
}

void TSortList::Trunc(std::int32_t ACount) {
  // Only lowers the count; the dropped slots keep their pointers and NotifyItem is not called.
  if (ACount >= 0 && ACount < FCount) FCount = ACount;
}

void TSortList::AddList(const TSortList& AList) {
  const std::int32_t n = AList.FCount;
  if (n == 0) return;
  if (static_cast<std::int64_t>(FCount) + n > kMaxSortListSize)
    Error("List count out of bounds (%d)", FCount + std::int64_t{n});
  while (FCapacity - FCount < n) GrowCapacity();
  // The copied pointers are not notified as added.
  std::copy(AList.FList.begin(), AList.FList.begin() + n, FList.begin() + FCount);
  FCount += n;
  if (FSorted) {
    // Sort returns at once on a sorted list, so the flag is lowered while the combined items are
    // quick-sorted.
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

void TDoubleList::Append(void* P) {
  {
    std::lock_guard lock(m_Lock);
    m_AppendList.Add(P);
    FAppendCount.store(m_AppendList.Count(), std::memory_order_relaxed);
  }
  // Notifying after the lock is released lets a woken consumer take the lock at once.
  FAppended.notify_all();
}

void TDoubleList::Flush() {
  std::lock_guard lock(m_Lock);
  // The pointers move without lnAdded or lnDeleted notices, since neither AddList nor Trunc calls
  // NotifyItem.
  AddList(m_AppendList);
  m_AppendList.Trunc(0);
  FAppendCount.store(0, std::memory_order_relaxed);
}

bool TDoubleList::WaitForAppend(std::chrono::milliseconds Timeout) {
  std::unique_lock lock(m_Lock);
  // FWoken lets WakeWaiters end a wait even when nothing was appended. Clearing it afterwards
  // makes a later call wait again for the next Append or WakeWaiters.
  FAppended.wait_for(lock, Timeout, [this] { return FWoken || m_AppendList.Count() > 0; });
  FWoken = false;
  return m_AppendList.Count() > 0;
}

void TDoubleList::WakeWaiters() {
  {
    std::lock_guard lock(m_Lock);
    FWoken = true;
  }
  FAppended.notify_all();
}

}  // namespace brevlin
