#include "crypto/cipher.h"

#include <gcrypt.h>

#include <algorithm>
#include <memory>

#include "base/base64.h"
#include "crypto/gcrypt_init.h"

namespace brevlin {
namespace {

constexpr std::size_t kBlock = 8;

struct HandleCloser {
  void operator()(gcry_cipher_hd_t h) const { gcry_cipher_close(h); }
};
using CipherHandle = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, HandleCloser>;

void Check(gcry_error_t err, const char* what) {
  if (err != 0) throw CipherError(std::string(what) + ": " + gcry_strerror(err));
}

CipherHandle Open(std::string_view key, int mode, unsigned flags) {
  InitGcrypt();
  std::uint8_t digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, key.data(), key.size());
  gcry_cipher_hd_t raw = nullptr;
  Check(gcry_cipher_open(&raw, GCRY_CIPHER_BLOWFISH, mode, flags), "cipher open");
  CipherHandle h(raw);
  Check(gcry_cipher_setkey(raw, digest, sizeof digest), "cipher key");
  return h;
}

// Messages shorter than a block: XOR with the first bytes of the enciphered IV.
void ShortBlock(std::string_view key, const Iv& iv, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  CipherHandle h = Open(key, GCRY_CIPHER_MODE_ECB, 0);
  std::uint8_t pad[kBlock];
  Check(gcry_cipher_encrypt(h.get(), pad, kBlock, iv.data(), kBlock), "cipher");
  for (std::size_t i = 0; i < n; ++i) out[i] = in[i] ^ pad[i];
}

void Cbc(bool encrypt, std::string_view key, const Iv& iv, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  CipherHandle h = Open(key, GCRY_CIPHER_MODE_CBC, n > kBlock ? GCRY_CIPHER_CBC_CTS : 0);
  Check(gcry_cipher_setiv(h.get(), iv.data(), kBlock), "cipher iv");
  if (encrypt) {
    Check(gcry_cipher_encrypt(h.get(), out, n, in, n), "cipher");
  } else {
    Check(gcry_cipher_decrypt(h.get(), out, n, in, n), "cipher");
  }
}

void Transform(bool encrypt, std::string_view key, const Iv& iv, const std::uint8_t* in, std::uint8_t* out,
               std::size_t n) {
  if (n == 0) return;
  if (n < kBlock) {
    ShortBlock(key, iv, in, out, n);
  } else {
    Cbc(encrypt, key, iv, in, out, n);
  }
}

}  // namespace

Bytes EncryptStream(std::span<const std::uint8_t> plain, std::string_view key, std::optional<Iv> iv) {
  InitGcrypt();
  Iv block{};
  if (iv) {
    block = *iv;
  } else {
    gcry_randomize(block.data(), block.size(), GCRY_STRONG_RANDOM);
  }
  Bytes out(plain.size() + kCipherOverhead);
  std::copy(block.begin(), block.end(), out.begin());
  Transform(true, key, block, plain.data(), out.data() + kCipherOverhead, plain.size());
  return out;
}

Bytes DecryptStream(std::span<const std::uint8_t> cipher, std::string_view key) {
  if (cipher.size() < kCipherOverhead) throw CipherError("cipher text too short");
  Iv block{};
  std::copy_n(cipher.begin(), kBlock, block.begin());
  Bytes out(cipher.size() - kCipherOverhead);
  Transform(false, key, block, cipher.data() + kCipherOverhead, out.data(), out.size());
  return out;
}

std::string EncryptString(std::string_view text, std::string_view key, std::optional<Iv> iv) {
  return Base64Encode(EncryptStream(AsBytes(text), key, iv));
}

std::string DecryptString(std::string_view base64, std::string_view key) {
  Bytes plain = DecryptStream(Base64Decode(base64), key);
  return std::string(plain.begin(), plain.end());
}

std::string EncryptBuffer(std::span<const std::uint8_t> plain, std::string_view key) {
  return Base64Encode(EncryptStream(plain, key));
}

Bytes DecryptBuffer(std::span<const std::uint8_t> cipher, std::string_view key) { return DecryptStream(cipher, key); }

}  // namespace brevlin
