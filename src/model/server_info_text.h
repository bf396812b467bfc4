// The server-info text as an operator publishes it, outermost layer first:
//   1. envelope: the payload may stand anywhere in a page between two "#ServerInfo#"
//      markers on one line;
//   2. Base64;
//   3. the cipher stream under the server-info key;
//   4. zlib;
//   5. the object XML document of TServerInfo (object_xml.h).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "model/server_info_limits.h"

namespace brevlin {

inline constexpr std::string_view kServerInfoMarker = "#ServerInfo#";

// Layer 1. The text between the first and the last marker of the first line that holds
// two markers ("." of the envelope expression matches no line break: CR, LF, VT, FF,
// U+0085, U+2028, U+2029), trimmed of characters up to code 32 at both ends, with every
// space and every CR LF pair removed. Without such a line: the whole text, trimmed.
std::string ServerInfoPayload(std::string_view text);

// Layer 2. Decodes four characters at a time; "=" ends a group; characters outside the
// alphabet count as zero bits and characters after the last full group are ignored
// (nothing is checked here: a damaged payload fails at the zlib layer).
Bytes DecodeServerInfoBase64(std::string_view payload);

// Layers 3 and 4 (also the whole security file): deciphers and inflates, giving the XML
// document. Throws ServerInfoError (or CipherError for fewer than 8 bytes).
std::string OpenSealedDocument(std::span<const std::uint8_t> cipher, std::string_view key);
// The reverse: compresses at zlib's default level and enciphers.
Bytes SealDocument(std::string_view document, std::string_view key);

// The reverse of layers 4 to 2 (and 1 with `envelope`): the text an operator publishes
// for an XML document.
std::string SealServerInfoDocument(std::string_view document, std::string_view key, bool envelope);

}  // namespace brevlin
