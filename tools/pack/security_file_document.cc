#include "security_file_document.h"

#include <string>

#include "model/object_xml.h"
#include "pack_context.h"

namespace brevlin::pack {

void ReadSecurityFileDocument(std::string_view document, TSecurityFiles& files) {
  pugi::xml_document parsed;
  object_xml::ParseDocument(parsed, document);
  const pugi::xml_node root = parsed.document_element();
  if (std::string_view(root.name()) != files.ClassName()) {
    throw UsageError("the root element is " + std::string(root.name()) + "; a protected-file list has " +
                     std::string(files.ClassName()));
  }
  object_xml::ReadItems(root, files);
  for (std::size_t i = 0; i < files.Count(); ++i) {
    const TSecurityFile& entry = files.Items(i);
    if (!entry.FileName().empty()) continue;
    std::string named = entry.Name().empty() ? "" : " (Name \"" + entry.Name() + "\")";
    throw UsageError("entry " + std::to_string(i + 1) + named + " has no FileName");
  }
}

}  // namespace brevlin::pack
