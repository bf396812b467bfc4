// brevlin-pack serverinfo: the server-information text an operator publishes, made from
// its XML document and read back as JSON. brevlin-pack securityfile: the protected-file
// list the launcher hands to the game client.
#include <CLI/CLI.hpp>

#include <iostream>
#include <stdexcept>
#include <vector>

#include "commands.h"
#include "model/server_info.h"
#include "model/server_info_json.h"
#include "model/server_info_text.h"
#include "pack_io.h"
#include "security_file_document.h"
#include "serverinfo_help.h"

namespace brevlin::pack {
namespace {

// With error_handler_t::replace, invalid UTF-8 in a string is written as U+FFFD instead of making
// dump throw; ensure_ascii false keeps other non-ASCII text as UTF-8.
void PrintJson(const nlohmann::ordered_json& json) {
  WriteStdout(json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

// The option values sit in shared_ptrs captured by the callbacks, because the callbacks run during
// parsing, after this function has returned.
void AddServerInfoGroup(CLI::App& app, PackContext& ctx) {
  auto* group = app.add_subcommand("serverinfo", "Make or read the server-information text a launcher downloads");
  group->require_subcommand(1);

  auto doc = std::make_shared<std::string>();
  auto envelope = std::make_shared<bool>(false);
  auto lenient = std::make_shared<bool>(false);
  auto* encode = group->add_subcommand(
      "encode",
      "Print the server-information text of an XML document (root element TServerInfo, one child element "
      "per property)");
  encode->add_option("DOC.xml", *doc, "The server-information XML document")->required();
  encode->add_flag("--envelope", *envelope, "Wrap the text in two #ServerInfo# markers, for a web page");
  encode->add_flag("--lenient", *lenient,
                   "Publish a document even when the launcher would pass over or change part of it, warning "
                   "about each");
  encode->footer(ServerInfoDocumentHelp());
  // The document is loaded into a throwaway TServerInfo only to collect notes; what gets sealed is
  // the original document text, not the loaded object.
  encode->callback([&ctx, doc, envelope, lenient] {
    std::string document = ReadWholeFile(*doc);
    // Read the way the launcher reads it, so what players would miss is found here.
    std::vector<std::string> problems;
    object_xml::ReadNotes notes;
    // Both kinds of note, passed over and adjusted, go to the same problem list.
    notes.passed_over = [&problems](const std::string& note) { problems.push_back(note); };
    notes.adjusted = notes.passed_over;
    About(*doc, [&] { TServerInfo().LoadFromXml(document, notes); });
    for (const std::string& problem : problems) {
      std::cerr << "brevlin-pack: " << (*lenient ? "warning: " : "") << *doc << ": " << problem << "\n";
    }
    // Without --lenient any note stops the command before stdout receives anything; with it the
    // notes are only warnings and the text is still written.
    if (!problems.empty() && !*lenient) {
      throw UsageError(*doc + ": " + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " problem" : " problems") +
                       " the launcher would pass over or change; nothing written (fix the document, or "
                       "publish it anyway with --lenient)");
    }
    // The server_info key is read from ctx when the callback runs, so a key set chosen by --keys
    // applies.
    WriteStdout(SealServerInfoDocument(document, ctx.Keys().server_info, *envelope) + "\n");
  });

  auto text_file = std::make_shared<std::string>();
  auto* decode =
      group->add_subcommand("decode", "Print the server information of a text (or a page holding it) as JSON");
  decode->add_option("FILE", *text_file, "The text or page; - reads standard input")->required();
  decode->callback([&ctx, text_file] {
    std::string text = ReadWholeFile(*text_file);
    TServerInfo info;
    About(*text_file, [&] {
      // A text holding no payload is refused with its own message before the keyed load is
      // attempted.
      if (ServerInfoPayload(text).empty()) throw UsageError("holds no server information");
      info.LoadFromString(text, ctx.Keys().server_info);
    });
    PrintJson(ServerInfoToJson(info));
  });
}

void AddSecurityFileGroup(CLI::App& app, PackContext& ctx) {
  auto* group = app.add_subcommand("securityfile", "Write or read the protected-file list for the game client");
  group->require_subcommand(1);

  auto doc = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto* write = group->add_subcommand(
      "write",
      "Write the security file of an XML document (root TSecurityFiles, one TSecurityFile element per file "
      "with Name, FileName (required) and Password)");
  write->add_option("DOC.xml", *doc, "The protected-file list as XML")->required();
  write->add_option("OUT", *out, "The security file to write")->required();
  write->callback([&ctx, doc, out] {
    std::string document = ReadWholeFile(*doc);
    // TServerInfo serves only as a holder for its SecurityFiles list.
    TServerInfo holder;
    About(*doc, [&] { ReadSecurityFileDocument(document, holder.SecurityFiles()); });
    Bytes bytes;
    // The list is serialized into memory first, so an error reading the document is thrown before
    // OUT is touched.
    holder.SecurityFiles().SaveToStream(bytes, ctx.Keys().security_file);
    WriteFileAtomically(*out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  });

  auto file = std::make_shared<std::string>();
  auto* read = group->add_subcommand("read", "Print a security file as a JSON array of {Name, FileName, Password}");
  read->add_option("FILE", *file, "The security file; - reads standard input")->required();
  read->callback([&ctx, file] {
    std::string bytes = ReadWholeFile(*file);
    TServerInfo holder;
    // Decoding uses the same security_file key that write uses for sealing.
    About(*file, [&] { holder.SecurityFiles().LoadFromStream(AsBytes(bytes), ctx.Keys().security_file); });
    PrintJson(SecurityFilesToJson(holder.SecurityFiles()));
  });
}

}  // namespace

// Both groups share ctx, and each callback asks it for the keys only when it runs.
void AddServerInfoCommands(CLI::App& app, PackContext& ctx) {
  AddServerInfoGroup(app, ctx);
  AddSecurityFileGroup(app, ctx);
}

}  // namespace brevlin::pack
