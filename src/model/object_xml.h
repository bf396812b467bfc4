// The object XML of the server information: one element per object, one child element
// per published property (see VisitPublished of the model classes).
//
// Reading: a property takes the first child element whose name equals the property's
// without regard to letter case; a missing element keeps the current value; elements
// that name no property are passed over. Texts are taken as they are; booleans and
// enumerations by value name (a name that is no value of the type keeps the current
// value); numbers are decimal, one outside its property's range is taken at the nearer
// bound, and one that does not parse ends the load with ServerInfoError. A collection
// element must hold "(<collection class>)" (exact case): the collection is then emptied
// and gets one item per child element, whatever the child's name; any other text keeps
// the collection as it is. A collection of more than kMaxCollectionItems items ends the
// load. What is passed over or adjusted is reported through ReadNotes.
//
// Writing (the written form): the element is named after the object's class, a text
// property is written only when it is not empty, every other property always.
#pragma once

#include <pugixml.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/collection.h"
#include "model/read_notes.h"
#include "model/server_info_error.h"
#include "model/server_info_limits.h"
#include "model/server_info_types.h"

namespace brevlin::object_xml {

// The element's own text: its text and CDATA children joined, without the text of
// deeper elements.
std::string OwnText(const pugi::xml_node& element);
// The first child element named `name` without regard to letter case, or an empty node.
pugi::xml_node FindChild(const pugi::xml_node& parent, std::string_view name);
// Index of `text` among `names` (letter case ignored, surrounding blanks too), or -1.
int FindValueName(std::span<const std::string_view> names, std::string_view text);

struct ParsedNumber {
  std::int64_t value;
  bool clamped;  // the text's value lay outside [min, max]
};
// Decimal integer (blanks around it and a leading "+" allowed) taken into [min, max];
// none for text that is no decimal integer.
std::optional<ParsedNumber> ParseNumber(std::string_view text, std::int64_t min, std::int64_t max);

// "(<class name>)": the text of a collection element.
std::string CollectionClassText(std::string_view class_name);
// The collection element's text with surrounding blanks removed.
std::string CollectionText(const pugi::xml_node& element);
// Parses an XML document; throws ServerInfoError when it holds more than
// kMaxDocumentMarkup markup characters (checked before its tree is built), is not
// well-formed or has no root.
void ParseDocument(pugi::xml_document& doc, std::string_view text);
// A new document's XML declaration (version 1.0, UTF-8).
void AddDeclaration(pugi::xml_document& doc);
// The document as indented UTF-8 text.
std::string DocumentText(const pugi::xml_document& doc);

// "True or False", "dsNormal, ds1024 or ds800".
std::string Alternatives(std::span<const std::string_view> names);
// The property name nearest to a misspelt one (a letter or two off), or empty.
std::string_view NearestName(std::span<const std::string_view> names, std::string_view misspelt);

// How a property's value is written, for the operator's help: "text", "True or False",
// "number 0 to 255", "(TServerList), then one TServerItem element per item" ...
template <class Field>
std::string ValueRule(const Field& field) {
  if constexpr (std::is_same_v<Field, std::string>) {
    return "text";
  } else if constexpr (std::is_same_v<Field, bool>) {
    return Alternatives(kBooleanNames);
  } else if constexpr (std::is_enum_v<Field>) {
    return Alternatives(ValueNames(Field{}));
  } else if constexpr (std::is_integral_v<Field>) {
    return "number " + std::to_string(std::numeric_limits<Field>::min()) + " to " +
           std::to_string(std::numeric_limits<Field>::max());
  } else {
    static_assert(TypedCollection<Field>, "no object XML rule for this property type");
    return CollectionClassText(field.ClassName()) + ", then one " +
           std::string(typename Field::ItemType{}.ClassName()) + " element per item";
  }
}

// Reads objects from their elements, keeping the path of the element being read for
// the notes and errors.
class Reader {
 public:
  // `root`: the name of the document's root element, which paths leave out.
  Reader(const ReadNotes& notes, std::string_view root) : notes_(notes), root_(root) {}

  template <class T>
  void Object(const pugi::xml_node& node, T& object) {
    const bool checking = static_cast<bool>(notes_.passed_over);
    std::vector<std::string_view> names;
    std::vector<pugi::xml_node> used;
    T::VisitPublished(object, [&](std::string_view name, auto& field, auto... rule) {
      if (checking) names.push_back(name);
      pugi::xml_node element = FindChild(node, name);
      if (!element) return;
      if (checking) used.push_back(element);
      Step step(*this, element.name());
      Property(element, field, rule...);
    });
    if (checking) PassOverTheRest(node, names, used);
  }

  // The child elements of `node` as the items of `collection` (emptied first).
  template <TypedCollection C>
  void Items(const pugi::xml_node& node, C& collection) {
    std::size_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) ++count;
    }
    if (count > kMaxCollectionItems) TooManyItems(count);
    collection.Clear();
    std::size_t index = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      Step step(*this, child.name(), ++index);
      Object(child, collection.Add());
    }
  }

  // Enters an element for the notes' paths while it lives.
  class Step {
   public:
    Step(Reader& reader, std::string_view name, std::size_t index = 0) : reader_(reader) {
      reader_.path_.push_back({name, index});
    }
    ~Step() { reader_.path_.pop_back(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    Reader& reader_;
  };

 private:
  template <class Field, class... Rule>
  void Property(const pugi::xml_node& element, Field& field, Rule... rule) {
    if constexpr (!TypedCollection<Field>) {
      if (notes_.passed_over) PassOverInnerElements(element);
    }
    if constexpr (std::is_same_v<Field, std::string>) {
      std::string text = OwnText(element);
      if constexpr (sizeof...(rule) > 0) {
        field = (rule(std::move(text)), ...);
      } else {
        field = std::move(text);
      }
    } else if constexpr (std::is_same_v<Field, bool>) {
      ValueByName(element, field, kBooleanNames);
    } else if constexpr (std::is_enum_v<Field>) {
      ValueByName(element, field, ValueNames(Field{}));
    } else if constexpr (std::is_same_v<Field, std::int32_t> || std::is_same_v<Field, std::uint8_t>) {
      field = static_cast<Field>(
          Number(OwnText(element), std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max()));
    } else if constexpr (TypedCollection<Field>) {
      std::string expected = CollectionClassText(field.ClassName());
      if (CollectionText(element) == expected) {
        Items(element, field);
      } else {
        WrongCollectionText(expected);
      }
    } else {
      static_assert(sizeof(Field) == 0, "no object XML rule for this property type");
    }
  }

  template <class Field>
  void ValueByName(const pugi::xml_node& element, Field& field, std::span<const std::string_view> names) {
    std::string text = OwnText(element);
    int index = FindValueName(names, text);
    if (index >= 0) {
      field = static_cast<Field>(index);
    } else {
      UnknownValueName(text, names);
    }
  }

  std::int64_t Number(std::string_view text, std::int64_t min, std::int64_t max);
  void UnknownValueName(std::string_view text, std::span<const std::string_view> names);
  void WrongCollectionText(std::string_view expected);
  [[noreturn]] void TooManyItems(std::size_t count);
  void PassOverInnerElements(const pugi::xml_node& element);
  void PassOverTheRest(const pugi::xml_node& node, std::span<const std::string_view> names,
                       std::span<const pugi::xml_node> used);
  // Something the launcher passes over, and `note` given as it is.
  void PassOver(std::string_view where, std::string_view what);
  void Note(std::string_view where, std::string_view note);
  // The path of the element being read, with `leaf` appended when given.
  std::string Here(std::string_view leaf = {}) const;

  struct PathStep {
    std::string_view name;
    std::size_t index;  // counted from 1 for items, 0 for properties
  };
  const ReadNotes& notes_;
  std::string_view root_;
  std::vector<PathStep> path_;
};

template <class T>
void ReadObject(const pugi::xml_node& node, T& object, const ReadNotes& notes = {}) {
  Reader(notes, node.name()).Object(node, object);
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
void ReadCollectionDocument(std::string_view text, C& collection, const ReadNotes& notes = {}) {
  pugi::xml_document doc;
  ParseDocument(doc, text);
  Reader(notes, doc.document_element().name()).Items(doc.document_element(), collection);
}

}  // namespace brevlin::object_xml
