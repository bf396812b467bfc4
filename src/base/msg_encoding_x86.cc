#include "base/msg_encoding_x86.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace brevlin::detail {

bool HaveSsse3() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return have;
}

// Four groups per step. Each 32-bit lane holds one group; per-byte shifts are done as
// 16-bit shifts whose spill into the neighbouring byte only reaches bits the masks drop.
__attribute__((target("ssse3"))) std::size_t SixBitEncodeGroupsSsse3(const std::uint8_t* src, std::size_t groups,
                                                                     char* dest) {
  const __m128i whiten = _mm_set1_epi8(0x57);
  const __m128i base = _mm_set1_epi8(0x3C);
  // lane = [y1, y2, y3, y3]
  const __m128i spread = _mm_setr_epi8(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11);
  // lane = [0, 0, y1, y2]: the carry bits of y1 and y2 for the fourth character
  const __m128i carry = _mm_setr_epi8(-1, -1, 0, 1, -1, -1, 3, 4, -1, -1, 6, 7, -1, -1, 9, 10);
  const __m128i shifted_mask = _mm_set1_epi32(0x30003C3C);  // bytes: 3C 3C 00 30
  const __m128i keep_plain = _mm_setr_epi8(3, 3, 0x3F, 0, 3, 3, 0x3F, 0, 3, 3, 0x3F, 0, 3, 3, 0x3F, 0);
  const __m128i carry_y1 = _mm_setr_epi8(0, 0, 0, 0x0C, 0, 0, 0, 0x0C, 0, 0, 0, 0x0C, 0, 0, 0, 0x0C);
  const __m128i carry_y2 = _mm_setr_epi8(0, 0, 0, 0x03, 0, 0, 0, 0x03, 0, 0, 0, 0x03, 0, 0, 0, 0x03);
  std::size_t done = 0;
  // Loads 16 bytes to use 12: stop while 4 more input bytes remain readable.
  while (done + 4 <= groups && (groups - done) * 3 >= 16) {
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done * 3)), whiten);
    __m128i v = _mm_shuffle_epi8(x, spread);
    __m128i lead = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 2), shifted_mask), _mm_and_si128(v, keep_plain));
    // 32-bit shifts move y1 from byte 2 to byte 3 and bring y2 >> 2 into byte 3.
    __m128i c = _mm_shuffle_epi8(x, carry);
    __m128i c_y1 = _mm_and_si128(_mm_slli_epi32(c, 8), carry_y1);  // y1 & 0x0C into byte 3
    __m128i c_y2 = _mm_and_si128(_mm_srli_epi32(c, 2), carry_y2);  // (y2 >> 2) & 3 into byte 3
    __m128i out = _mm_add_epi8(_mm_or_si128(lead, _mm_or_si128(c_y1, c_y2)), base);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + done * 4), out);
    done += 4;
  }
  return done;
}

__attribute__((target("ssse3"))) std::size_t SixBitDecodeGroupsSsse3(const char* src, std::size_t groups,
                                                                     std::uint8_t* dest) {
  const __m128i base = _mm_set1_epi8(0x3C);
  const __m128i whiten = _mm_set1_epi8(0x57);
  // lane = [k4, k4, k4, k4]
  const __m128i fourth = _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
  const __m128i hi_mask = _mm_setr_epi8(-16, -16, 0, 0, -16, -16, 0, 0, -16, -16, 0, 0, -16, -16, 0, 0);
  const __m128i lo_mask = _mm_setr_epi8(3, 3, -1, 0, 3, 3, -1, 0, 3, 3, -1, 0, 3, 3, -1, 0);
  const __m128i k4_plain = _mm_setr_epi8(0x0C, 0, 0, 0, 0x0C, 0, 0, 0, 0x0C, 0, 0, 0, 0x0C, 0, 0, 0);
  const __m128i k4_shifted = _mm_setr_epi8(0, 0x0C, -64, 0, 0, 0x0C, -64, 0, 0, 0x0C, -64, 0, 0, 0x0C, -64, 0);
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  std::size_t done = 0;
  // Each step stores 16 bytes of which 12 are ours: keep 4 spare output bytes.
  while (done + 4 <= groups && (groups - done) * 3 >= 16) {
    __m128i k = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done * 4)), base);
    __m128i sl = _mm_slli_epi16(k, 2);
    __m128i p = _mm_or_si128(_mm_and_si128(sl, hi_mask), _mm_and_si128(k, lo_mask));
    __m128i k4 = _mm_shuffle_epi8(k, fourth);
    __m128i q = _mm_or_si128(_mm_and_si128(k4, k4_plain), _mm_and_si128(_mm_slli_epi16(k4, 2), k4_shifted));
    __m128i bytes = _mm_shuffle_epi8(_mm_xor_si128(_mm_or_si128(p, q), whiten), pack);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + done * 3), bytes);
    done += 4;
  }
  return done;
}

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}

// The same steps on 256-bit vectors: each 128-bit half works on its own four groups.
__attribute__((target("avx2"))) std::size_t SixBitEncodeGroupsAvx2(const std::uint8_t* src, std::size_t groups,
                                                                   char* dest) {
  const __m256i whiten = _mm256_set1_epi8(0x57);
  const __m256i base = _mm256_set1_epi8(0x3C);
  const __m256i spread = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11));
  const __m256i carry =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, 0, 1, -1, -1, 3, 4, -1, -1, 6, 7, -1, -1, 9, 10));
  const __m256i shifted_mask = _mm256_set1_epi32(0x30003C3C);
  const __m256i keep_plain = _mm256_set1_epi32(0x003F0303);
  const __m256i carry_y1 = _mm256_set1_epi32(0x0C000000);
  const __m256i carry_y2 = _mm256_set1_epi32(0x03000000);
  std::size_t done = 0;
  // Two 16-byte loads at 0 and 12 bytes: stop while 4 more input bytes remain readable.
  while (done + 8 <= groups && (groups - done) * 3 >= 28) {
    const std::uint8_t* p = src + done * 3;
    __m256i raw = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    __m256i x = _mm256_xor_si256(raw, whiten);
    __m256i v = _mm256_shuffle_epi8(x, spread);
    __m256i lead =
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(v, 2), shifted_mask), _mm256_and_si256(v, keep_plain));
    __m256i c = _mm256_shuffle_epi8(x, carry);
    __m256i c_y1 = _mm256_and_si256(_mm256_slli_epi32(c, 8), carry_y1);
    __m256i c_y2 = _mm256_and_si256(_mm256_srli_epi32(c, 2), carry_y2);
    __m256i out = _mm256_add_epi8(_mm256_or_si256(lead, _mm256_or_si256(c_y1, c_y2)), base);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + done * 4), out);
    done += 8;
  }
  return done;
}

__attribute__((target("avx2"))) std::size_t SixBitDecodeGroupsAvx2(const char* src, std::size_t groups,
                                                                   std::uint8_t* dest) {
  const __m256i base = _mm256_set1_epi8(0x3C);
  const __m256i whiten = _mm256_set1_epi8(0x57);
  const __m256i fourth =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
  const __m256i hi_mask = _mm256_set1_epi32(0x0000F0F0);
  const __m256i lo_mask = _mm256_set1_epi32(0x00FF0303);
  const __m256i k4_plain = _mm256_set1_epi32(0x0000000C);
  const __m256i k4_shifted = _mm256_set1_epi32(0x00C00C00);
  const __m256i pack =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  // Moves the second half's 12 bytes next to the first half's: dwords 0,1,2,4,5,6.
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  std::size_t done = 0;
  // Each step stores 32 bytes of which 24 are ours: keep 8 spare output bytes.
  while (done + 8 <= groups && (groups - done) * 3 >= 32) {
    __m256i k = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + done * 4)), base);
    __m256i sl = _mm256_slli_epi16(k, 2);
    __m256i p = _mm256_or_si256(_mm256_and_si256(sl, hi_mask), _mm256_and_si256(k, lo_mask));
    __m256i k4 = _mm256_shuffle_epi8(k, fourth);
    __m256i q = _mm256_or_si256(_mm256_and_si256(k4, k4_plain), _mm256_and_si256(_mm256_slli_epi16(k4, 2), k4_shifted));
    __m256i bytes = _mm256_shuffle_epi8(_mm256_xor_si256(_mm256_or_si256(p, q), whiten), pack);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + done * 3), _mm256_permutevar8x32_epi32(bytes, join));
    done += 8;
  }
  return done;
}

}  // namespace brevlin::detail

#else

namespace brevlin::detail {
bool HaveSsse3() { return false; }
bool HaveAvx2() { return false; }
std::size_t SixBitEncodeGroupsAvx2(const std::uint8_t*, std::size_t, char*) { return 0; }
std::size_t SixBitDecodeGroupsAvx2(const char*, std::size_t, std::uint8_t*) { return 0; }
std::size_t SixBitEncodeGroupsSsse3(const std::uint8_t*, std::size_t, char*) { return 0; }
std::size_t SixBitDecodeGroupsSsse3(const char*, std::size_t, std::uint8_t*) { return 0; }
}  // namespace brevlin::detail

#endif
