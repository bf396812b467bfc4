/*
 * Reads and writes model objects as pugixml trees. Free helpers parse and measure text, numbers,
 * value names and collection headers. Reader walks an object's published properties and enters one
 * Step per element, so every note and error carries the path being read. Each property is found
 * through FindChild and converted in Property. After all properties are read, PassOverTheRest
 * reports attributes, stray text, and duplicate or unknown elements. Notes go to the caller's
 * passed_over and adjusted callbacks, and either callback may be left unset.
 */
#include "model/object_xml.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "base/text.h"

namespace brevlin::object_xml {
namespace {

// White space as XML counts it.
std::string_view TrimBlanks(std::string_view s) { return Trim(s, kSpaceTabCrLf); }

// A value from the document inside a note, cut short: a note is one line of a log or
// of the operator's terminal, whatever the document holds.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  out += text.substr(0, kShown);
  if (text.size() > kShown) out += "...";
  return out + "\"";
}

// Letters to change, add or drop to turn `a` into `b`, letter case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the edit table is enough: row[j] holds the distance from the first i letters of `a`
  // to the first j of `b`, starting at j for an empty `a`.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonal keeps the previous row's value at j-1, which row[j-1] has already overwritten when
    // it is needed.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
      // Takes the cheapest of dropping, adding or changing a letter, and a change is free when the
      // letters match regardless of case; "VBlank" against "vblnk" ends at 1.
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// Text and CDATA children are joined in order, so "a<b/>c" gives "ac"; comments and child elements
// add nothing.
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

// ValueByName casts the index straight to the field type, so `names` must list the values in
// numeric order.
int FindValueName(std::span<const std::string_view> names, std::string_view text) {
  text = TrimBlanks(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameText(names[i], text)) return static_cast<int>(i);
  }
  return -1;
}

std::optional<ParsedNumber> ParseNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  std::string_view digits = TrimBlanks(text);
  // std::from_chars rejects a leading "+", so it is dropped; "+-5" keeps it and fails instead of
  // reading as -5.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Trailing characters, as in "12px", reject the text; so does text from_chars cannot start on,
  // since then end is the start.
  if (end != digits.data() + digits.size()) return std::nullopt;
  // Too large for 64 bits: the sign picks the bound, so a huge negative number gives min, marked
  // clamped.
  if (ec == std::errc::result_out_of_range) return ParsedNumber{digits.front() == '-' ? min : max, true};
  if (ec != std::errc()) return std::nullopt;
  // With a range of 0 to 255, "300" gives 255 and "-1" gives 0, both clamped.
  if (value < min) return ParsedNumber{min, true};
  if (value > max) return ParsedNumber{max, true};
  return ParsedNumber{value, false};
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
  // Every tag and every attribute can cost a node of the tree; counting them first keeps
  // a small text that inflates to millions of elements from building a huge tree.
  auto markup =
      static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c == '<' || c == '='; }));
  // Every '<' or '=' counts, even inside text, so the count bounds the nodes before any parsing
  // starts.
  if (markup > kMaxDocumentMarkup) {
    throw ServerInfoError("the XML document holds more than " + std::to_string(kMaxDocumentMarkup) +
                          " tags and attributes");
  }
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

std::string Alternatives(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names give "a, b or c", one name gives itself, and none gives an empty string.
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

std::string_view NearestName(std::span<const std::string_view> names, std::string_view misspelt) {
  constexpr std::size_t kMostLettersOff = 2;
  std::string_view nearest;
  // best starts one above the limit, so only names within two edits can win; strict comparison
  // keeps the first of equally near names.
  std::size_t best = kMostLettersOff + 1;
  for (std::string_view name : names) {
    std::size_t distance = EditDistance(name, misspelt);
    // This keeps short names from matching unrelated text: a two-letter name is suggested only
    // within one edit.
    if (distance < best && distance < name.size()) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

std::int64_t Reader::Number(std::string_view text, std::int64_t min, std::int64_t max) {
  std::optional<ParsedNumber> number = ParseNumber(text, min, max);
  if (!number) throw ServerInfoError(Here() + ": the value is not a number");
  if (number->clamped && notes_.adjusted) {
    notes_.adjusted(Here() + ": " + Quoted(TrimBlanks(text)) + " is out of range (" + std::to_string(min) + " to " +
                    std::to_string(max) + "); " + std::to_string(number->value) + " is taken");
  }
  return number->value;
}

void Reader::UnknownValueName(std::string_view text, std::span<const std::string_view> names) {
  Note(Here(), Quoted(text) + " is not " + Alternatives(names) + "; the launcher keeps the value it had");
}

void Reader::WrongCollectionText(std::string_view expected) {
  Note(Here(), "its text is not \"" + std::string(expected) +
                   "\", so the launcher passes the whole list over and keeps the one it had");
}

// Items calls this before Clear, so an oversized list leaves the collection's items as they were.
void Reader::TooManyItems(std::size_t count) {
  throw ServerInfoError(Here() + ": " + std::to_string(count) + " items, more than the " +
                        std::to_string(kMaxCollectionItems) + " a list may hold");
}

void Reader::PassOverInnerElements(const pugi::xml_node& element) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    // Property runs inside this element's Step, so the child's name is added as the leaf.
    if (child.type() == pugi::node_element) PassOver(Here(child.name()), "an element inside a value");
  }
}

void Reader::PassOverTheRest(const pugi::xml_node& node, std::span<const std::string_view> names,
                             std::span<const pugi::xml_node> used) {
  for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    PassOver(Here() + "/@" + attribute.name(), "an attribute");
  }
  std::string text(TrimBlanks(OwnText(node)));
  if (!text.empty()) PassOver(Here(), "holds text (" + Quoted(text) + ")");
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    // A property element has only its attributes left to report here, because Property handled its
    // content.
    if (std::find(used.begin(), used.end(), child) != used.end()) {
      for (pugi::xml_attribute attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        PassOver(Here(std::string(child.name()) + "/@" + attribute.name()), "an attribute");
      }
      continue;
    }
    auto same =
        std::find_if(names.begin(), names.end(), [&](std::string_view name) { return SameText(name, child.name()); });
    if (same != names.end()) {
      PassOver(Here(child.name()), "a second " + std::string(*same) + " element");
    } else {
      std::string_view nearest = NearestName(names, child.name());
      PassOver(
          Here(child.name()),
          "no such property" + (nearest.empty() ? std::string() : " (did you mean " + std::string(nearest) + "?)"));
    }
  }
}

void Reader::PassOver(std::string_view where, std::string_view what) {
  Note(where, std::string(what) + "; the launcher passes it over");
}

void Reader::Note(std::string_view where, std::string_view note) {
  if (notes_.passed_over) notes_.passed_over(std::string(where) + ": " + std::string(note));
}

std::string Reader::Here(std::string_view leaf) const {
  std::string out;
  for (const PathStep& step : path_) {
    if (!out.empty()) out += '/';
    out += step.name;
    // Properties carry index 0 and show no brackets, while items count from 1, as in
    // "ServerList/TServerItem[2]/Port".
    if (step.index > 0) out += "[" + std::to_string(step.index) + "]";
  }
  if (!leaf.empty()) {
    if (!out.empty()) out += '/';
    out += leaf;
  }
  // Paths leave the root out, so the root's own name is used only for notes about the root element
  // itself.
  return out.empty() ? std::string(root_) : out;
}

}  // namespace brevlin::object_xml
