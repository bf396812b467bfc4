// brevlin-pack text encrypt|decrypt: the stored-enciphered text form (Base64 of the
// cipher under the text key), for addresses and messages an operator wants to carry.
#include <CLI/CLI.hpp>

#include "base/text.h"
#include "commands.h"
#include "crypto/cipher.h"
#include "pack_io.h"

namespace brevlin::pack {

void AddTextCommands(CLI::App& app, PackContext& ctx) {
  auto* text = app.add_subcommand("text", "Encipher or decipher a text under the text key");
  text->require_subcommand(1);
  // One key_text is shared by both subcommands, since only one of them runs per invocation;
  // leaving it empty selects the text key from ctx.
  auto key_text = std::make_shared<std::string>();

  auto* enc =
      text->add_subcommand("encrypt", "UTF-8 text on stdin -> Base64 on stdout (one trailing line end dropped)");
  enc->add_option("--key-text", *key_text, "Use this key text instead of the text key");
  enc->callback([&ctx, key_text] {
    std::string key = key_text->empty() ? ctx.Keys().text : *key_text;
    // One trailing line end is removed before enciphering, and the Base64 output gets a "\n".
    WriteStdout(EncryptString(WithoutTrailingLineEnd(ReadStdin()), key) + "\n");
  });

  auto* dec = text->add_subcommand("decrypt", "Base64 on stdin -> UTF-8 text on stdout");
  dec->add_option("--key-text", *key_text, "Use this key text instead of the text key");
  dec->callback([&ctx, key_text] {
    std::string key = key_text->empty() ? ctx.Keys().text : *key_text;
    std::string input = ReadStdin();
    // Spaces, tabs and line ends around the Base64 are trimmed; input that is empty after trimming
    // is an error.
    const std::string b64(Trim(input, kSpaceTabCrLf));
    if (b64.empty()) throw UsageError("no Base64 text on standard input");
    WriteStdout(DecryptString(b64, key) + "\n");
  });
}

}  // namespace brevlin::pack
