#include "model/object_xml.h"

#include <charconv>
#include <sstream>

#include "base/same_text.h"

namespace brevlin::object_xml {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string OwnText(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

pugi::xml_node FindChild(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && SameText(child.name(), name)) return child;
  }
  return {};
}

int FindValueName(std::span<const std::string_view> names, std::string_view text) {
  text = TrimBlanks(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameText(names[i], text)) return static_cast<int>(i);
  }
  return -1;
}

std::int64_t ParseNumber(std::string_view property, std::string_view text, std::int64_t min, std::int64_t max) {
  std::string_view digits = TrimBlanks(text);
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    throw ServerInfoError("the value of " + std::string(property) + " is not a number");
  }
  if (value < min || value > max) {
    throw ServerInfoError("the value of " + std::string(property) + " is out of range (" + std::to_string(min) +
                          " to " + std::to_string(max) + ")");
  }
  return value;
}

std::string CollectionClassText(std::string_view class_name) {
  std::string text;
  text.reserve(class_name.size() + 2);
  text += '(';
  text += class_name;
  text += ')';
  return text;
}

std::string CollectionText(const pugi::xml_node& element) { return std::string(TrimBlanks(OwnText(element))); }

void ParseDocument(pugi::xml_document& doc, std::string_view text) {
  // Blank-only text is kept when it is an element's only content, so a text property
  // holding spaces reads back as spaces.
  pugi::xml_parse_result result = doc.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
  if (!result) {
    throw ServerInfoError(std::string("the XML document is not well-formed (") + result.description() + " at byte " +
                          std::to_string(result.offset) + ")");
  }
  if (!doc.document_element()) throw ServerInfoError("the XML document has no root element");
}

void AddDeclaration(pugi::xml_document& doc) {
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
}

std::string DocumentText(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace brevlin::object_xml
