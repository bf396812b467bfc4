// brevlin-pack sixbit encode|decode: the 6-bit text of the gate and local-server links.
#include <CLI/CLI.hpp>

#include "base/msg_encoding.h"
#include "commands.h"
#include "pack_io.h"

namespace brevlin::pack {

void AddSixbitCommands(CLI::App& app, PackContext&) {
  auto* sixbit = app.add_subcommand("sixbit", "Run the 6-bit message encoding");
  sixbit->require_subcommand(1);

  sixbit->add_subcommand("encode", "Bytes on stdin -> 6-bit text (and a line end) on stdout")->callback([] {
    std::string bytes = ReadStdin();
    // The text is followed by a single "\n"; decode ignores one trailing line end, so encode then
    // decode returns the original bytes.
    WriteStdout(EncodeMsgRecord(bytes.data(), bytes.size()) + "\n");
  });

  sixbit->add_subcommand("decode", "6-bit text on stdin (one trailing line end ignored) -> bytes on stdout")
      ->callback([] {
        std::string input = ReadStdin();
        std::string_view text = WithoutTrailingLineEnd(input);
        // The buffer holds one byte more than SixBitDecodedLength and is then cut to the length
        // that SixBitDecode returns.
        std::string bytes(SixBitDecodedLength(text.size()) + 1, '\0');
        bytes.resize(SixBitDecode(text.data(), text.size(), reinterpret_cast<std::uint8_t*>(bytes.data())));
        WriteStdout(bytes);
      });
}

}  // namespace brevlin::pack
