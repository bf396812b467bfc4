// The launcher's locks and shared pointer lists: TFixedCriticalSection (the lock of every
// shared list), TFixedThreadList (locks itself on every change) and TGList (carries a
// lock its users take themselves).
#pragma once

#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace brevlin {

// A recursive lock (the platform critical section is re-entrant), padded to 128 bytes
// so that two locks never share a cache line.
class alignas(64) TFixedCriticalSection {
 public:
  void Acquire() { mutex_.lock(); }
  void Release() { mutex_.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return mutex_.try_lock(); }

  // BasicLockable, so std::lock_guard / std::unique_lock work on it.
  void lock() { Acquire(); }
  void unlock() { Release(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex mutex_;
  // Room that nothing reads: makes each lock object at least 128 bytes long.
  char FDummy[sizeof(std::recursive_mutex) >= 128 ? 1 : 128 - sizeof(std::recursive_mutex)] = {};
};
static_assert(sizeof(TFixedCriticalSection) >= 128);

enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };
enum TDirection { FromBeginning, FromEnd };

class EListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A list of untyped pointers that takes its own lock for every change. It does not own
// what the pointers point to.
class TFixedThreadList {
 public:
  using List = std::vector<void*>;

  TFixedThreadList() = default;
  ~TFixedThreadList();
  TFixedThreadList(const TFixedThreadList&) = delete;
  TFixedThreadList& operator=(const TFixedThreadList&) = delete;

  // Appends Item unless it is present already and duplicates are not accepted; with
  // dupError that raises EListError "List does not allow duplicates ($0<address>)".
  void Add(void* Item);
  void Remove(void* Item) { RemoveItem(Item, FromBeginning); }
  void RemoveItem(void* Item, TDirection Direction);

  // Locks the list and hands out the inner list until UnlockList.
  List& LockList();
  void UnlockList();

  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates d) { FDuplicates = d; }

 private:
  List FList;
  TFixedCriticalSection FLock;
  TDuplicates FDuplicates = dupIgnore;
};

// A plain pointer list with a lock its users take around each use. T is the element
// type (a pointer or handle); the list does not lock by itself.
template <typename T>
class TGList : public std::vector<T> {
 public:
  TFixedCriticalSection CriticalSection;

  void Lock() { CriticalSection.Acquire(); }
  void UnLock() { CriticalSection.Release(); }
  bool TryLock() { return CriticalSection.TryEnter(); }
};

}  // namespace brevlin
