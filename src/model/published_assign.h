// Copying an object of the server information by its published properties: everything
// a load of the server information sets, collections item by item.
#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "model/collection.h"

namespace brevlin {

template <class T>
void AssignPublished(const T& from, T& to) {
  // Both walks visit the same properties in the same order, so the n-th field of `from`
  // is the n-th of `to` and has its type.
  std::vector<const void*> fields;
  T::VisitPublished(from, [&fields](std::string_view, const auto& field, auto...) { fields.push_back(&field); });
  std::size_t next = 0;
  T::VisitPublished(to, [&fields, &next](std::string_view, auto& field, auto...) {
    using Field = std::remove_cvref_t<decltype(field)>;
    const Field& source = *static_cast<const Field*>(fields[next++]);
    if constexpr (TypedCollection<Field>) {
      field.Clear();
      for (const auto& item : source.All()) AssignPublished(item, field.Add());
    } else {
      field = source;
    }
  });
}

}  // namespace brevlin
