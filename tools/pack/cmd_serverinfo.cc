// brevlin-pack serverinfo: the server-information text an operator publishes, made from
// its XML document and read back as JSON. brevlin-pack securityfile: the protected-file
// list the launcher hands to the game client.
#include "cmd_serverinfo.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "model/object_xml.h"
#include "model/server_info.h"
#include "model/server_info_json.h"
#include "model/server_info_text.h"

namespace brevlin::pack {
namespace {

// The whole file, or standard input for "-".
std::string ReadInput(const std::string& path) {
  if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `work`, naming `path` in the message of anything it throws.
template <class Work>
void About(const std::string& path, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

void PrintJson(const nlohmann::ordered_json& json) {
  std::cout << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

void AddServerInfoGroup(CLI::App& app, std::function<KeySet()> keys) {
  auto* group = app.add_subcommand("serverinfo", "Make or read the server-information text a launcher downloads");
  group->require_subcommand(1);

  auto doc = std::make_shared<std::string>();
  auto envelope = std::make_shared<bool>(false);
  auto* encode = group->add_subcommand(
      "encode",
      "Print the server-information text of an XML document (root element TServerInfo, one child element "
      "per property)");
  encode->add_option("DOC.xml", *doc, "The server-information XML document")->required();
  encode->add_flag("--envelope", *envelope, "Wrap the text in two #ServerInfo# markers, for a web page");
  encode->callback([keys, doc, envelope] {
    std::string document = ReadInput(*doc);
    // Checked the way the launcher reads it, so a bad number is found here and not by players.
    About(*doc, [&] { TServerInfo().LoadFromXml(document); });
    std::cout << SealServerInfoDocument(document, keys().server_info, *envelope) << "\n";
  });

  auto text_file = std::make_shared<std::string>();
  auto* decode =
      group->add_subcommand("decode", "Print the server information of a text (or a page holding it) as JSON");
  decode->add_option("FILE", *text_file, "The text or page; - reads standard input")->required();
  decode->callback([keys, text_file] {
    std::string text = ReadInput(*text_file);
    TServerInfo info;
    About(*text_file, [&] {
      if (ServerInfoPayload(text).empty()) throw std::runtime_error("holds no server information");
      info.LoadFromString(text, keys().server_info);
    });
    PrintJson(ServerInfoToJson(info));
  });
}

void AddSecurityFileGroup(CLI::App& app, std::function<KeySet()> keys) {
  auto* group = app.add_subcommand("securityfile", "Write or read the protected-file list for the game client");
  group->require_subcommand(1);

  auto doc = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto* write = group->add_subcommand(
      "write",
      "Write the security file of an XML document (root TSecurityFiles, one TSecurityFile element per file "
      "with Name, FileName and Password)");
  write->add_option("DOC.xml", *doc, "The protected-file list as XML")->required();
  write->add_option("OUT", *out, "The security file to write")->required();
  write->callback([keys, doc, out] {
    std::string document = ReadInput(*doc);
    TServerInfo holder;
    About(*doc, [&] { object_xml::ReadCollectionDocument(document, holder.SecurityFiles()); });
    About(*out, [&] { holder.SecurityFiles().SaveToFile(*out, keys().security_file); });
  });

  auto file = std::make_shared<std::string>();
  auto* read = group->add_subcommand("read", "Print a security file as a JSON array of {Name, FileName, Password}");
  read->add_option("FILE", *file, "The security file; - reads standard input")->required();
  read->callback([keys, file] {
    std::string bytes = ReadInput(*file);
    TServerInfo holder;
    About(*file, [&] { holder.SecurityFiles().LoadFromStream(AsBytes(bytes), keys().security_file); });
    PrintJson(SecurityFilesToJson(holder.SecurityFiles()));
  });
}

}  // namespace

void AddServerInfoCommands(CLI::App& app, std::function<KeySet()> keys) {
  AddServerInfoGroup(app, keys);
  AddSecurityFileGroup(app, keys);
}

}  // namespace brevlin::pack
