// Build-time generator: turns the keys file and the plain tables of stored texts into
// the constants the program carries. Texts and the four secret keys are written as
// Base64 of their encryption under the text key. The initialisation block is derived
// from the text itself, so the same table always gives the same header.
//
//   brevlin-gen-texts keys KEYS.ini OUT.h
//   brevlin-gen-texts texts KEYS.ini TABLE.tsv NAMESPACE OUT.h
//
// A table line is `Name<TAB>text`; "#" starts a comment line; \n \t \\ are escapes.
#include <gcrypt.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/cipher.h"
#include "crypto/keys.h"

namespace {

using brevlin::Iv;

Iv DerivedIv(const std::string& name, const std::string& text) {
  std::string seed = name + '\0' + text;
  unsigned char digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, seed.data(), seed.size());
  Iv iv{};
  std::copy_n(digest, iv.size(), iv.begin());
  return iv;
}

std::string Sealed(const std::string& name, const std::string& text, const std::string& text_key) {
  return brevlin::EncryptString(text, text_key, DerivedIv(name, text));
}

std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool IsIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Writes only when the content changed, so an unchanged table does not rebuild its users.
void WriteIfChanged(const std::string& path, const std::string& content) {
  std::ifstream old(path, std::ios::binary);
  std::stringstream current;
  current << old.rdbuf();
  if (old && current.str() == content) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string KeysHeader(const brevlin::KeySet& k) {
  std::ostringstream h;
  h << "// Generated from the keys file by brevlin-gen-texts. Do not edit.\n#pragma once\n#include <string_view>\n"
    << "namespace brevlin::builtin_keys {\n"
    << "inline constexpr std::string_view kTextKey = " << Literal(k.text) << ";\n"
    << "inline constexpr std::string_view kLaunchKey = " << Literal(k.launch) << ";\n"
    << "inline constexpr std::string_view kSkinKey = " << Literal(k.skin) << ";\n"
    << "inline constexpr std::string_view kImageRecordKey = " << Literal(k.image_record) << ";\n"
    << "inline constexpr std::string_view kStoredKeyA = " << Literal(Sealed("key_a", k.trailer_a, k.text)) << ";\n"
    << "inline constexpr std::string_view kStoredKeyB = " << Literal(Sealed("key_b", k.trailer_b, k.text)) << ";\n"
    << "inline constexpr std::string_view kStoredServerInfoKey = "
    << Literal(Sealed("server_info_key", k.server_info, k.text)) << ";\n"
    << "inline constexpr std::string_view kStoredSecurityFileKey = "
    << Literal(Sealed("security_file_key", k.security_file, k.text)) << ";\n"
    << "}  // namespace brevlin::builtin_keys\n";
  return h.str();
}

std::string TextsHeader(const brevlin::KeySet& k, const std::string& table, const std::string& ns) {
  std::ifstream in(table, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + table);
  std::ostringstream h;
  h << "// Generated from " << table.substr(table.find_last_of('/') + 1)
    << " by brevlin-gen-texts. Do not edit: change the table.\n"
    << "// Each constant is enciphered; DecryptText gives the text.\n#pragma once\n#include <string_view>\n"
    << "namespace brevlin::stored::" << ns << " {\n";
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    std::string name = line.substr(0, tab);
    if (tab == std::string::npos || !IsIdentifier(name)) {
      throw std::runtime_error(table + ":" + std::to_string(number) + ": expected Name<TAB>text");
    }
    std::string text = Unescape(line.substr(tab + 1));
    h << "inline constexpr std::string_view " << name << " = " << Literal(Sealed(name, text, k.text)) << ";\n";
  }
  h << "}  // namespace brevlin::stored::" << ns << "\n";
  return h.str();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "keys") {
      WriteIfChanged(args[2], KeysHeader(brevlin::KeySet::FromFile(args[1])));
    } else if (args.size() == 5 && args[0] == "texts") {
      WriteIfChanged(args[4], TextsHeader(brevlin::KeySet::FromFile(args[1]), args[2], args[3]));
    } else {
      std::cerr << "usage: brevlin-gen-texts keys KEYS.ini OUT.h | texts KEYS.ini TABLE.tsv NAMESPACE OUT.h\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "brevlin-gen-texts: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
