// The work queues of the micro-client service: TSortList (a growable pointer list that
// can keep itself ordered), TLockSortList (the same with a lock its users take) and
// TDoubleList (many producers append under the lock, one consumer flushes the appended
// items into the main list and then works on it without locking).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/sync_obj.h"

namespace brevlin {

class ESortListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Negative, zero or positive, like strcmp.
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

enum TListNotification { lnAdded, lnDeleted };

// The largest capacity and count a list accepts (hexadecimal 7FFFFFF).
inline constexpr std::int32_t kMaxSortListSize = 134217727;

class TSortList {
 public:
  TSortList();
  virtual ~TSortList();
  TSortList(const TSortList&) = delete;
  TSortList& operator=(const TSortList&) = delete;

  // Index of the stored item, or -1 when a sorted list with dupIgnore holds an equal item.
  std::int32_t Add(void* Item);
  void Insert(std::int32_t Index, void* Item);
  void Delete(std::int32_t Index);
  void* Get(std::int32_t Index) const;
  void Put(std::int32_t Index, void* Item);
  virtual void Clear();
  void Sort();
  // Shortens the list to ACount items without notifying; never lengthens it.
  void Trunc(std::int32_t ACount);
  void AddList(const TSortList& AList);

  std::int32_t Count() const { return FCount; }
  void SetCount(std::int32_t NewCount);
  std::int32_t Capacity() const { return FCapacity; }
  void SetCapacity(std::int32_t NewCapacity);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  void** List() { return FList.data(); }

  TDuplicates Duplicates = dupAccept;
  TListSortCompare OnCompare;

  // Raises ESortListError with Msg formatted with Data ("%d").
  [[noreturn]] virtual void Error(std::string_view Msg, std::int64_t Data) const;

 protected:
  virtual void GrowCapacity();
  virtual void NotifyItem(void* Item, TListNotification Action);

 private:
  void CheckIndex(std::int32_t Index) const;
  void QuickSort(std::int32_t L, std::int32_t R);

  std::vector<void*> FList;  // FCapacity slots
  std::int32_t FCount = 0;
  std::int32_t FCapacity = 0;
  bool FSorted = false;
};

// The default comparison: the pointer values as signed integers.
int DefaultSortCompare(void* Item1, void* Item2);

class TSortListEnumerator {
 public:
  explicit TSortListEnumerator(const TSortList& AList) : FList(AList) {}
  bool MoveNext() { return ++FIndex < FList.Count(); }
  void* GetCurrent() const { return FList.Get(FIndex); }

 private:
  std::int32_t FIndex = -1;
  const TSortList& FList;
};

// A TSortList with a lock that code sharing the list takes itself.
class TLockSortList : public TSortList {
 public:
  TFixedCriticalSection m_Lock;
};

// Many producers, one consumer. The object itself is the consumer's main list; producers
// only ever call Append.
class TDoubleList : public TLockSortList {
 public:
  // Thread-safe: adds P at the end of the append list.
  void Append(void* P);
  // Consumer: moves every appended item to the end of the main list, in append order.
  void Flush();
  // Items waiting in the append list; a hint only (it may be stale when read).
  std::int32_t AppendCount() const { return FAppendCount.load(std::memory_order_relaxed); }
  TSortList& AppendList() { return m_AppendList; }
  // Consumer: blocks until an item is appended or the timeout passes, so a consumer
  // thread can sleep instead of polling. True when items are waiting.
  bool WaitForAppend(std::chrono::milliseconds Timeout);
  // Wakes every waiter of WaitForAppend (used when the consumer is asked to stop).
  void WakeWaiters();

 private:
  TSortList m_AppendList;
  std::atomic<std::int32_t> FAppendCount{0};
  std::condition_variable_any FAppended;
  bool FWoken = false;
};

// A TDoubleList of separately allocated T records that it owns: whatever is still queued
// when it is destroyed is freed with it, and the consumer Takes an item to own it.
template <typename T>
class TOwningDoubleList : public TDoubleList {
 public:
  TOwningDoubleList() = default;
  ~TOwningDoubleList() override {
    Flush();
    for (std::int32_t i = 0; i < Count(); ++i) std::unique_ptr<T>(static_cast<T*>(Get(i)));
  }
  void Append(std::unique_ptr<T> Item) { TDoubleList::Append(Item.release()); }
  T* Item(std::int32_t Index) const { return static_cast<T*>(Get(Index)); }
  // Removes the item at Index from the main list and hands it over.
  std::unique_ptr<T> Take(std::int32_t Index) {
    std::unique_ptr<T> item(Item(Index));
    Delete(Index);
    return item;
  }
};

}  // namespace brevlin
