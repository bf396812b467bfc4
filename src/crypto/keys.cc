/*
 * Supplies the keys this build was compiled with. Four keys are used as the generated constants
 * give them; four are stored enciphered and deciphered under the text key. The three helpers
 * cipher directly under a constant without building a KeySet.
 */
#include "crypto/keys.h"

#include "builtin_keys.h"
#include "crypto/cipher.h"

namespace brevlin {

KeySet KeySet::Builtin() {
  KeySet k;
  k.text = std::string(builtin_keys::kTextKey);
  k.launch = std::string(builtin_keys::kLaunchKey);
  k.skin = std::string(builtin_keys::kSkinKey);
  k.image_record = std::string(builtin_keys::kImageRecordKey);
  // The text key must be set first, because the four stored keys are Base64 ciphertexts under it;
  // DecryptString throws CipherError on a text that is not Base64 or is too short.
  k.trailer_a = DecryptString(builtin_keys::kStoredKeyA, k.text);
  k.trailer_b = DecryptString(builtin_keys::kStoredKeyB, k.text);
  k.server_info = DecryptString(builtin_keys::kStoredServerInfoKey, k.text);
  k.security_file = DecryptString(builtin_keys::kStoredSecurityFileKey, k.text);
  return k;
}

std::string EncryptText(std::string_view text) { return EncryptString(text, builtin_keys::kTextKey); }

std::string DecryptText(std::string_view base64) { return DecryptString(base64, builtin_keys::kTextKey); }

std::string EncryptLaunchRecord(const void* record, std::size_t size) {
  return EncryptBuffer({static_cast<const std::uint8_t*>(record), size}, builtin_keys::kLaunchKey);
}

}  // namespace brevlin
