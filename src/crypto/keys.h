// The keys of this build. The launcher takes them from constants generated from the
// keys file at build time; the operator tools may read another keys file instead.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brevlin {

struct KeySet {
  std::string text;           // EncryptText / DecryptText
  std::string launch;         // EncryptLaunchRecord
  std::string skin;           // skin data
  std::string image_record;   // enciphered DATA image records
  std::string trailer_a;      // outer layer of the configuration trailer
  std::string trailer_b;      // inner layer of the configuration trailer
  std::string server_info;    // server-information text
  std::string security_file;  // protected-file list

  // The keys the program was built with. The four stored enciphered are deciphered at
  // each call, so they exist in plain only while the caller holds the result.
  static KeySet Builtin();

  // Reads a keys file ([keys] section, one `name = value` line per key). Throws
  // std::runtime_error naming the file and the missing key on a bad file.
  static KeySet FromFile(const std::filesystem::path& path);
};

// EncryptString / DecryptString under the built-in text key.
std::string EncryptText(std::string_view text);
std::string DecryptText(std::string_view base64);

// Base64 of the 656-byte launch record enciphered under the built-in launch key.
std::string EncryptLaunchRecord(const void* record, std::size_t size);

}  // namespace brevlin
