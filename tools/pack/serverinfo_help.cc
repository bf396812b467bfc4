/*
 * Builds the help text of the server-information encoder: fixed prose on how the document is
 * written, then, for each object type, a table of its published properties with the value rule
 * object_xml::ValueRule gives for each. The tables come from VisitPublished on default-constructed
 * objects, so they list exactly the properties these types publish.
 */
#include "serverinfo_help.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/object_xml.h"
#include "model/server_info.h"

namespace brevlin::pack {
namespace {

// "  Name      rule" lines for every published property of `object`.
template <class T>
std::string PropertyLines(const T& object) {
  std::vector<std::pair<std::string, std::string>> rows;
  // The visitor uses only a property's name and field; the trailing auto... accepts and ignores
  // any further arguments.
  T::VisitPublished(object, [&rows](std::string_view name, const auto& field, auto...) {
    rows.emplace_back(std::string(name), object_xml::ValueRule(field));
  });
  // Each rule starts two spaces past the longest name: with "Name" and "FileName" the width is 8,
  // so "Name" gets 6 spaces and "FileName" 2.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string out;
  for (const auto& [name, rule] : rows) out += "  " + name + std::string(width - name.size() + 2, ' ') + rule + "\n";
  return out;
}

}  // namespace

std::string ServerInfoDocumentHelp() {
  // The list cap comes from kMaxCollectionItems, so the text follows the limit in use.
  std::string text =
      "The document: a root element (TServerInfo) holding one element per property, named as\n"
      "below in any letter case. A property without its element keeps the launcher's value.\n"
      "\n"
      "Lists (ServerList, UpdateItems, SecurityFiles): the element's text is the list's class\n"
      "in brackets, (TServerList), (TUpdateItems) or (TSecurityFiles), and each child element\n"
      "is one item (TServerItem, TUpdateItem, TSecurityFile) holding that item's properties.\n"
      "Without the bracketed text the launcher keeps the list it had. A list holds at most\n" +
      std::to_string(kMaxCollectionItems) +
      " items.\n"
      "\n"
      "The launcher passes over unknown or repeated elements, attributes, stray text and\n"
      "values it does not know, and takes a number outside its range at the nearer bound.\n"
      "This command refuses such a document and names each problem; --lenient publishes it\n"
      "with a warning for each. A value that is no number, or a list beyond its cap, ends\n"
      "the launcher's load and is refused either way.\n"
      "\n"
      "TServerInfo:\n";
  // The sections follow the document's nesting: TServerInfo, then the item types of its three
  // lists.
  TServerInfo info;
  text += PropertyLines(info);
  text += "TServerItem (an item of ServerList):\n" + PropertyLines(TServerItem());
  text += "TUpdateItem (an item of UpdateItems):\n" + PropertyLines(TUpdateItem());
  text += "TSecurityFile (an item of SecurityFiles):\n" + PropertyLines(TSecurityFile());
  return text;
}

}  // namespace brevlin::pack
