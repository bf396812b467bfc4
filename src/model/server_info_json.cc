/*
 * Turns objects into ordered JSON by walking each type's VisitPublished list, so keys keep the
 * declared order of the published properties. ObjectToJson builds one object per item, and
 * ItemsToJson turns a typed collection into an array by calling ObjectToJson on each item from
 * All(). A collection field inside an object recurses through both.
 */
#include "model/server_info_json.h"

#include <type_traits>

namespace brevlin {
namespace {

// Declared ahead because ItemsToJson and ObjectToJson call each other.
template <class T>
nlohmann::ordered_json ObjectToJson(const T& object);

template <TypedCollection C>
nlohmann::ordered_json ItemsToJson(const C& collection) {
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const auto& item : collection.All()) items.push_back(ObjectToJson(item));
  return items;
}

template <class T>
nlohmann::ordered_json ObjectToJson(const T& object) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // Any extra arguments the visitor receives are ignored; only the name and the field are used.
  T::VisitPublished(object, [&out](std::string_view name, const auto& field, auto...) {
    using Field = std::remove_cvref_t<decltype(field)>;
    std::string key(name);
    if constexpr (std::is_enum_v<Field>) {
      // The enumeration's ordinal indexes its name table, e.g. dtBackground (1) becomes
      // "dtBackground"; Field{} only picks the ValueNames overload.
      out[key] = ValueNames(Field{})[static_cast<std::size_t>(field)];
    } else if constexpr (TypedCollection<Field>) {
      out[key] = ItemsToJson(field);
    } else {
      out[key] = field;
    }
  });
  return out;
}

}  // namespace

nlohmann::ordered_json ServerInfoToJson(const TServerInfo& info) { return ObjectToJson(info); }

nlohmann::ordered_json SecurityFilesToJson(const TSecurityFiles& files) { return ItemsToJson(files); }

}  // namespace brevlin
