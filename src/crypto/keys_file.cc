/*
 * Loads a KeySet from a keys file. ReadKeysSection gathers the trimmed name/value pairs of the
 * [keys] section into a map. FromFile then requires each of the eight names in turn and stops at
 * the first one that is missing or empty.
 */
#include <fstream>
#include <map>
#include <stdexcept>

#include "base/text.h"
#include "crypto/keys.h"

namespace brevlin {
namespace {

std::string TrimLine(std::string_view s) { return std::string(Trim(s, kSpaceTabCr)); }

// The `name = value` lines of the [keys] section; ";" and "#" start comments.
std::map<std::string, std::string> ReadKeysSection(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read keys file " + path.string());
  std::map<std::string, std::string> values;
  std::string line;
  bool in_keys = false;
  while (std::getline(in, line)) {
    line = TrimLine(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // Any other header ends the section. The match is exact after trimming, so "[Keys]" or "[
      // keys ]" does not open it.
      in_keys = line == "[keys]";
      continue;
    }
    auto eq = line.find('=');
    // Lines without "=" are ignored. A name given twice keeps its last value: "key_a = x" followed
    // by "key_a = y" gives y.
    if (in_keys && eq != std::string::npos) values[TrimLine(line.substr(0, eq))] = TrimLine(line.substr(eq + 1));
  }
  return values;
}

}  // namespace

KeySet KeySet::FromFile(const std::filesystem::path& path) {
  auto values = ReadKeysSection(path);
  auto get = [&](const char* name) {
    auto it = values.find(name);
    // An empty value counts as missing, so "text_key =" fails just like an absent line.
    if (it == values.end() || it->second.empty()) {
      throw std::runtime_error("keys file " + path.string() + " has no value for " + name);
    }
    return it->second;
  };
  KeySet keys;
  keys.text = get("text_key");
  keys.launch = get("launch_key");
  keys.skin = get("skin_key");
  keys.image_record = get("image_record_key");
  keys.trailer_a = get("key_a");
  keys.trailer_b = get("key_b");
  keys.server_info = get("server_info_key");
  keys.security_file = get("security_file_key");
  return keys;
}

}  // namespace brevlin
