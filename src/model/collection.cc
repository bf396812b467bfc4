/*
 * Implements the collection bodies. Items are created only through the subclass's NewItem and held
 * by unique_ptr, so references handed out stay valid while the vector grows; an item is freed when
 * deleted or cleared.
 */
#include "model/collection.h"

#include <stdexcept>

#include "base/text.h"

namespace brevlin {

void TuCollectionItem::AssignTo(TuCollectionItem& Dest) const {
  // Goes through the setters, so a subclass that overrides SetName sees the copy.
  Dest.SetName(FName);
  Dest.SetEnable(FEnable);
}

TuCollectionItem& TuCollection::AddItem() {
  FItems.push_back(NewItem());
  return *FItems.back();
}

TuCollectionItem& TuCollection::InsertItem(std::size_t Index) {
  // An Index equal to Count is allowed and appends.
  if (Index > FItems.size()) throw std::out_of_range("collection index out of range");
  auto it = FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(Index), NewItem());
  return **it;
}

void TuCollection::Delete(std::size_t Index) {
  if (Index >= FItems.size()) throw std::out_of_range("collection index out of range");
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
}

TuCollectionItem* TuCollection::FindByName(std::string_view AName) const {
  for (const auto& item : FItems) {
    // A linear search; when names repeat, the first case-insensitive match wins.
    if (SameText(item->Name(), AName)) return item.get();
  }
  return nullptr;
}

bool TuCollection::TryGetByName(std::string_view AName, TuCollectionItem*& Item) const {
  Item = FindByName(AName);
  return Item != nullptr;
}

void TuCollection::ItemsRefresh() {
  for (const auto& item : FItems) item->ItemRefresh();
}

}  // namespace brevlin
