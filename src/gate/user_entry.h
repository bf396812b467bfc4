// TUserEntry: the 257-byte account record a new-account request (message 2002) carries,
// byte for byte as the login gate reads it. Packed, little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/short_string.h"

namespace brevlin {

#pragma pack(push, 1)
struct TUserEntry {
  // Each TShortString<N> takes N+1 bytes, a length byte and then N bytes of room, so sPassword
  // starts at 0 + 32 + 1 = 33.
  TShortString<32> sAccount;
  TShortString<32> sPassword;
  TShortString<20> sUserName;
  TShortString<14> sSSNo;
  TShortString<14> sPhone;
  TShortString<20> sQuiz;
  TShortString<12> sAnswer;
  TShortString<40> sEMail;
  TShortString<20> sQuiz2;
  TShortString<12> sAnswer2;
  TShortString<10> sBirthDay;
  TShortString<13> sMobilePhone;
  // The two integers follow the last string at 237 + 14 = 251: wIDDay fills 251..252 and nIDMinute
  // 253..256, which ends the record at 257.
  std::int16_t wIDDay;
  std::int32_t nIDMinute;
};
#pragma pack(pop)

inline constexpr std::size_t kUserEntrySize = 257;

// The record is sent as it lies in memory, so a big-endian build must fail here rather than send
// swapped integers.
static_assert(std::endian::native == std::endian::little, "the record is sent as it lies in memory");
static_assert(sizeof(TUserEntry) == kUserEntrySize);
// These offsets pin each field where the login gate reads it, and they hold only while packing
// stays at 1.
static_assert(offsetof(TUserEntry, sAccount) == 0);
static_assert(offsetof(TUserEntry, sPassword) == 33);
static_assert(offsetof(TUserEntry, sUserName) == 66);
static_assert(offsetof(TUserEntry, sSSNo) == 87);
static_assert(offsetof(TUserEntry, sPhone) == 102);
static_assert(offsetof(TUserEntry, sQuiz) == 117);
static_assert(offsetof(TUserEntry, sAnswer) == 138);
static_assert(offsetof(TUserEntry, sEMail) == 151);
static_assert(offsetof(TUserEntry, sQuiz2) == 192);
static_assert(offsetof(TUserEntry, sAnswer2) == 213);
static_assert(offsetof(TUserEntry, sBirthDay) == 226);
static_assert(offsetof(TUserEntry, sMobilePhone) == 237);
static_assert(offsetof(TUserEntry, wIDDay) == 251);
static_assert(offsetof(TUserEntry, nIDMinute) == 253);

}  // namespace brevlin
