#include "app/cipher.h"

#include <gcrypt.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "gate/msg_encoding.h"

namespace brevlin {
namespace {

constexpr std::size_t kBlock = 8;

void InitGcrypt() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) throw CipherError("libgcrypt version mismatch");
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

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

void Cbc(bool encrypt, std::string_view key, const Iv& iv, const std::uint8_t* in, std::uint8_t* out,
         std::size_t n) {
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

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

std::string Md5Hex(std::span<const std::uint8_t> data) {
  InitGcrypt();
  std::uint8_t digest[16];
  gcry_md_hash_buffer(GCRY_MD_MD5, digest, data.data(), data.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::size_t EncodeBuf6(std::span<const std::uint8_t> src, char* dest) {
  if (src.empty()) return 0;
  return SixBitEncode(src.data(), src.size(), dest);
}

std::size_t DecodeBuf6(std::string_view src, std::uint8_t* dest) {
  std::size_t whole = src.size() - src.size() % 4;
  if (whole == 0) return 0;
  // SixBitDecode ends with a zero byte, which DecodeBuf6 must not write: decode the
  // last group separately.
  std::size_t n = whole > 4 ? SixBitDecode(src.data(), whole - 4, dest) : 0;
  std::uint8_t tail[4];
  SixBitDecode(src.data() + whole - 4, 4, tail);
  std::copy_n(tail, 3, dest + n);
  return n + 3;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = bytes[i] << 16;
    if (rest == 2) v |= bytes[i + 1] << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Bytes Base64Decode(std::string_view text) {
  static const auto kValues = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
  }();
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) throw CipherError("bad Base64 length");
  Bytes out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = kValues[static_cast<unsigned char>(c)];
    if (v < 0) throw CipherError("bad Base64 character");
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

}  // namespace brevlin
