/*
 * Reads an operator's protected-file list from XML into TSecurityFiles with the launcher's own
 * object_xml reader, but turns each note the reader makes, about anything it passed over or
 * adjusted, into an error. The root element must carry the list's class name, and an entry with an
 * empty FileName is refused before the collected notes are reported.
 */
#include "security_file_document.h"

#include <string>
#include <vector>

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
  // What the launcher would pass over is refused too, so the operator hears of it now.
  std::vector<std::string> problems;
  object_xml::ReadNotes notes;
  notes.passed_over = [&problems](const std::string& note) { problems.push_back(note); };
  // Adjusted values go into the same list as passed-over ones, so both kinds make the document
  // fail.
  notes.adjusted = notes.passed_over;
  object_xml::Reader(notes, root.name()).Items(root, files);
  // Empty FileNames are checked before the notes, so that message wins even when notes exist;
  // entries are numbered from 1.
  for (std::size_t i = 0; i < files.Count(); ++i) {
    const TSecurityFile& entry = files.Items(i);
    if (!entry.FileName().empty()) continue;
    std::string named = entry.Name().empty() ? "" : " (Name \"" + entry.Name() + "\")";
    throw UsageError("entry " + std::to_string(i + 1) + named + " has no FileName");
  }
  if (!problems.empty()) {
    // All the notes are joined with "; " into a single message.
    std::string message = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) message += "; " + problems[i];
    throw UsageError(message);
  }
}

}  // namespace brevlin::pack
