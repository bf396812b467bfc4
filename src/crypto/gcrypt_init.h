// libgcrypt must be set up once per process before its first use; the cipher and the
// digests share that set-up.
#pragma once

namespace brevlin {

// Safe to call from any thread, any number of times. Throws CipherError when the
// library found at run time is older than the one built against.
void InitGcrypt();

}  // namespace brevlin
