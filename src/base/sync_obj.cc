#include "base/sync_obj.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace brevlin {

TFixedThreadList::~TFixedThreadList() {
  std::lock_guard guard(FLock);
  FList.clear();
}

void TFixedThreadList::Add(void* Item) {
  std::lock_guard guard(FLock);
  if (FDuplicates == dupAccept || std::find(FList.begin(), FList.end(), Item) == FList.end()) {
    FList.push_back(Item);
    return;
  }
  if (FDuplicates == dupError) {
    char text[64];
    std::snprintf(text, sizeof text, "List does not allow duplicates ($0%" PRIXPTR ")",
                  reinterpret_cast<std::uintptr_t>(Item));
    throw EListError(text);
  }
}

void TFixedThreadList::RemoveItem(void* Item, TDirection Direction) {
  std::lock_guard guard(FLock);
  if (Direction == FromBeginning) {
    auto it = std::find(FList.begin(), FList.end(), Item);
    if (it != FList.end()) FList.erase(it);
  } else {
    auto it = std::find(FList.rbegin(), FList.rend(), Item);
    if (it != FList.rend()) FList.erase(std::next(it).base());
  }
}

TFixedThreadList::List& TFixedThreadList::LockList() {
  FLock.Acquire();
  return FList;
}

void TFixedThreadList::UnlockList() { FLock.Release(); }

}  // namespace brevlin
