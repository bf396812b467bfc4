#include "crypto/gcrypt_init.h"

#include <gcrypt.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "crypto/cipher.h"

namespace brevlin {
namespace {

// libgcrypt's entropy gatherer on Windows notes on stderr that the disk statistics are
// off ("diskperf -y"): noise in the tools' one-line messages that nobody can act on.
// Notes and debug output go; warnings and errors still reach stderr as before.
void LogWarningsAndErrors(void*, int level, const char* format, va_list args) {
  thread_local bool dropping = false;
  if (level != GCRY_LOG_CONT) dropping = level == GCRY_LOG_INFO || level == GCRY_LOG_DEBUG;
  if (!dropping) std::vfprintf(stderr, format, args);
}

}  // namespace

void InitGcrypt() {
  static std::once_flag once;
  std::call_once(once, [] {
    gcry_set_log_handler(LogWarningsAndErrors, nullptr);
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) throw CipherError("libgcrypt version mismatch");
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

}  // namespace brevlin
