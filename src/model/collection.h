// The base classes of every list of the server information: TuCollectionItem (an item
// with a name, an enabled flag and an image index) and TuCollection (an owning, ordered
// list of items of one class). Binding items to tree and list views is the UI's part.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin {

class TuCollectionItem {
 public:
  TuCollectionItem() = default;
  virtual ~TuCollectionItem() = default;
  TuCollectionItem(const TuCollectionItem&) = delete;
  TuCollectionItem& operator=(const TuCollectionItem&) = delete;

  // The class name written for the item in the object XML ("TServerItem", ...).
  virtual std::string_view ClassName() const = 0;

  const std::string& Name() const { return FName; }
  virtual void SetName(std::string Value) { FName = std::move(Value); }
  bool Enable() const { return FEnable; }
  void SetEnable(bool Value) { FEnable = Value; }
  // Image of the view node or list item bound to the item.
  std::int32_t ImageIndex() const { return FImageIndex; }
  virtual void SetImageIndex(std::int32_t Value) { FImageIndex = Value; }

  virtual void ItemRefresh() {}
  virtual void LoadDefault() {}
  virtual bool CanFillView() const { return false; }

  // Copies Name and Enable; subclasses add their own properties when Dest is of their class.
  virtual void AssignTo(TuCollectionItem& Dest) const;

 protected:
  std::int32_t FImageIndex = 8;
  bool FEnable = true;
  std::string FName;
};

class TuCollection {
 public:
  // AOwner is the object that created the collection (returned by GetOwner, never used).
  explicit TuCollection(const void* AOwner) : FOwner(AOwner) {}
  virtual ~TuCollection() = default;
  TuCollection(const TuCollection&) = delete;
  TuCollection& operator=(const TuCollection&) = delete;

  // "TServerList", "TUpdateItems", "TSecurityFiles": the text that names the collection
  // in the object XML.
  virtual std::string_view ClassName() const = 0;

  std::size_t Count() const { return FItems.size(); }
  // Throws std::out_of_range for an index past the end.
  TuCollectionItem& GetItem(std::size_t Index) const { return *FItems.at(Index); }
  TuCollectionItem& AddItem();
  TuCollectionItem& InsertItem(std::size_t Index);
  void Delete(std::size_t Index);
  void Clear() { FItems.clear(); }

  // The first item whose name equals AName without regard to letter case.
  TuCollectionItem* FindByName(std::string_view AName) const;
  bool TryGetByName(std::string_view AName, TuCollectionItem*& Item) const;

  void ItemsRefresh();

  const void* GetOwner() const { return FOwner; }
  std::int32_t ImageIndex() const { return FImageIndex; }
  bool FillToTreeView() const { return FFillToTreeView; }
  void SetFillToTreeView(bool Value) { FFillToTreeView = Value; }

 protected:
  virtual std::unique_ptr<TuCollectionItem> NewItem() const = 0;

 private:
  std::int32_t FImageIndex = 7;
  const void* FOwner;
  bool FFillToTreeView = true;
  std::vector<std::unique_ptr<TuCollectionItem>> FItems;
};

// A collection of one item class, with typed access.
template <class Item>
class TuTypedCollection : public TuCollection {
 public:
  using ItemType = Item;
  using TuCollection::TuCollection;

  Item& Add() { return static_cast<Item&>(AddItem()); }
  Item& Insert(std::size_t Index) { return static_cast<Item&>(InsertItem(Index)); }
  Item& Items(std::size_t Index) const { return static_cast<Item&>(GetItem(Index)); }
  Item* FindByName(std::string_view AName) const { return static_cast<Item*>(TuCollection::FindByName(AName)); }

  // The items in order, for range-for loops.
  auto All() const {
    return std::views::iota(std::size_t{0}, Count()) |
           std::views::transform([this](std::size_t i) -> Item& { return Items(i); });
  }

 protected:
  std::unique_ptr<TuCollectionItem> NewItem() const override { return std::make_unique<Item>(); }
};

// A collection with typed items (the lists of the server information).
template <class T>
concept TypedCollection = std::derived_from<T, TuCollection> && requires {
  typename T::ItemType;
};

}  // namespace brevlin
