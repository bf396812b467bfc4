#include "crypto/gcrypt_init.h"

#include <gcrypt.h>

#include <mutex>

#include "crypto/cipher.h"

namespace brevlin {

void InitGcrypt() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) throw CipherError("libgcrypt version mismatch");
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

}  // namespace brevlin
