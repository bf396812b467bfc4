// The object XML of the server information: one element per object, one child element
// per published property (see VisitPublished of the model classes).
//
// Reading: a property takes the first child element whose name equals the property's
// without regard to letter case; a missing element keeps the current value; elements
// that name no property are passed over. Texts are taken as they are; booleans and
// enumerations by value name (a name that is no value of the type keeps the current
// value); numbers are decimal, and one that does not parse ends the load with
// ServerInfoError. A collection element must hold "(<collection class>)" (exact case):
// the collection is then emptied and gets one item per child element, whatever the
// child's name; any other text keeps the collection as it is.
//
// Writing (the written form): the element is named after the object's class, a text
// property is written only when it is not empty, every other property always.
#pragma once

#include <pugixml.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/collection.h"
#include "model/server_info_error.h"
#include "model/server_info_types.h"

namespace brevlin::object_xml {

// The element's own text: its text and CDATA children joined, without the text of
// deeper elements.
std::string OwnText(const pugi::xml_node& element);
// The first child element named `name` without regard to letter case, or an empty node.
pugi::xml_node FindChild(const pugi::xml_node& parent, std::string_view name);
// Index of `text` among `names` (letter case ignored, surrounding blanks too), or -1.
int FindValueName(std::span<const std::string_view> names, std::string_view text);
// Decimal integer in [min, max]; throws ServerInfoError naming `property` otherwise.
std::int64_t ParseNumber(std::string_view property, std::string_view text, std::int64_t min, std::int64_t max);
// "(<class name>)": the text of a collection element.
std::string CollectionClassText(std::string_view class_name);
// The collection element's text with surrounding blanks removed.
std::string CollectionText(const pugi::xml_node& element);
// Parses an XML document; throws ServerInfoError when it is not well-formed or has no root.
void ParseDocument(pugi::xml_document& doc, std::string_view text);
// A new document's XML declaration (version 1.0, UTF-8).
void AddDeclaration(pugi::xml_document& doc);
// The document as indented UTF-8 text.
std::string DocumentText(const pugi::xml_document& doc);

template <class T>
concept TypedCollection = std::derived_from<T, TuCollection> && requires {
  typename T::ItemType;
};

template <class T>
void ReadObject(const pugi::xml_node& node, T& object);

template <TypedCollection C>
void ReadItems(const pugi::xml_node& node, C& collection) {
  collection.Clear();
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) ReadObject(child, collection.Add());
  }
}

template <class T>
void ReadObject(const pugi::xml_node& node, T& object) {
  T::VisitPublished(object, [&node](std::string_view name, auto& field, auto... rule) {
    pugi::xml_node element = FindChild(node, name);
    if (!element) return;
    using Field = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_same_v<Field, std::string>) {
      std::string text = OwnText(element);
      if constexpr (sizeof...(rule) > 0) {
        field = (rule(std::move(text)), ...);
      } else {
        field = std::move(text);
      }
    } else if constexpr (std::is_same_v<Field, bool>) {
      int index = FindValueName(kBooleanNames, OwnText(element));
      if (index >= 0) field = index == 1;
    } else if constexpr (std::is_enum_v<Field>) {
      int index = FindValueName(ValueNames(Field{}), OwnText(element));
      if (index >= 0) field = static_cast<Field>(index);
    } else if constexpr (std::is_same_v<Field, std::int32_t> || std::is_same_v<Field, std::uint8_t>) {
      field = static_cast<Field>(
          ParseNumber(name, OwnText(element), std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max()));
    } else if constexpr (TypedCollection<Field>) {
      if (CollectionText(element) == CollectionClassText(field.ClassName())) ReadItems(element, field);
    } else {
      static_assert(sizeof(Field) == 0, "no object XML rule for this property type");
    }
  });
}

template <class T>
void WriteObject(pugi::xml_node node, const T& object) {
  T::VisitPublished(object, [&node](std::string_view name, const auto& field, auto...) {
    using Field = std::remove_cvref_t<decltype(field)>;
    std::string element_name(name);
    if constexpr (std::is_same_v<Field, std::string>) {
      if (!field.empty()) node.append_child(element_name.c_str()).text().set(field.c_str());
    } else if constexpr (std::is_same_v<Field, bool>) {
      node.append_child(element_name.c_str()).text().set(std::string(kBooleanNames[field ? 1 : 0]).c_str());
    } else if constexpr (std::is_enum_v<Field>) {
      auto names = ValueNames(Field{});
      node.append_child(element_name.c_str()).text().set(std::string(names[static_cast<std::size_t>(field)]).c_str());
    } else if constexpr (std::is_same_v<Field, std::int32_t> || std::is_same_v<Field, std::uint8_t>) {
      node.append_child(element_name.c_str()).text().set(std::to_string(field).c_str());
    } else if constexpr (TypedCollection<Field>) {
      pugi::xml_node element = node.append_child(element_name.c_str());
      element.append_child(pugi::node_pcdata).set_value(CollectionClassText(field.ClassName()).c_str());
      for (const auto& item : field.All())
        WriteObject(element.append_child(std::string(item.ClassName()).c_str()), item);
    } else {
      static_assert(sizeof(Field) == 0, "no object XML rule for this property type");
    }
  });
}

// The written form of a collection on its own: a root named after the collection's
// class with one element per item (the security file's document).
template <TypedCollection C>
std::string WriteCollectionDocument(const C& collection) {
  pugi::xml_document doc;
  AddDeclaration(doc);
  pugi::xml_node root = doc.append_child(std::string(collection.ClassName()).c_str());
  for (const auto& item : collection.All()) WriteObject(root.append_child(std::string(item.ClassName()).c_str()), item);
  return DocumentText(doc);
}

// Reads a document in that form: every child element of the root is one item.
template <TypedCollection C>
void ReadCollectionDocument(std::string_view text, C& collection) {
  pugi::xml_document doc;
  ParseDocument(doc, text);
  ReadItems(doc.document_element(), collection);
}

}  // namespace brevlin::object_xml
