#include "platform/single_instance.h"

#include <cstdint>
#include <cstdio>

namespace brevlin::platform {

namespace {

// Room for ".lock"/".wake" within the 255 bytes a file name may have, with margin.
constexpr std::size_t kMaxStem = 200;
constexpr std::size_t kKeptPrefix = kMaxStem - 17;

bool KeptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// FNV-1a: only tells long titles apart, no secret rests on it.
std::uint64_t NameHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : text) {
    hash = (hash ^ c) * 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

std::string InstanceName(std::string_view title) { return "_Tavo_LOGIN_" + std::string(title); }

std::string InstanceFileStem(std::string_view title) {
  const std::string name = InstanceName(title);
  std::string stem;
  for (const unsigned char c : name) {
    if (KeptAsIs(c)) {
      stem += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      stem += escaped;
    }
  }
  if (stem.size() > kMaxStem) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(name)));
    stem.resize(kKeptPrefix);
    stem += '~';
    stem += hash;
  }
  return stem;
}

}  // namespace brevlin::platform
