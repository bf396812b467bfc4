// The message numbers of the login-gate link and the status values of its account
// replies (the MsgId and Status fields of the 12-byte header). The launcher's session
// and the gate simulator both take them from here, so the two cannot drift apart.
#pragma once

#include <cstdint>

namespace brevlin {

// Requests, launcher to gate. Bodies: the TUserEntry record; account, old and new
// password; account, questions and answers, birthday, new password.
inline constexpr std::uint16_t kMsgNewAccount = 2002;
inline constexpr std::uint16_t kMsgChangePassword = 2003;
inline constexpr std::uint16_t kMsgGetBackPassword = 2010;

// Replies, gate to launcher.
inline constexpr std::uint16_t kMsgNewAccountOk = 504;
inline constexpr std::uint16_t kMsgNewAccountFail = 505;
inline constexpr std::uint16_t kMsgChangePasswordOk = 506;
inline constexpr std::uint16_t kMsgChangePasswordFail = 507;
inline constexpr std::uint16_t kMsgGetBackPasswordOk = 508;  // body: the recovered password
inline constexpr std::uint16_t kMsgGetBackPasswordFail = 509;

// Status of an accepted request; a refusal's status says why (any other value is an
// error code the player is shown as it is).
inline constexpr std::int32_t kGateStatusOk = 0;
// 505
inline constexpr std::int32_t kNewAccountForbidden = -2;
inline constexpr std::int32_t kNewAccountTaken = 0;
inline constexpr std::int32_t kNewAccountRefused = 1;
// 507
inline constexpr std::int32_t kChangePasswordLocked = -2;
inline constexpr std::int32_t kChangePasswordWrong = -1;
inline constexpr std::int32_t kChangePasswordNoAccount = 0;
// 509
inline constexpr std::int32_t kGetBackPasswordMismatch = -3;  // the birthday
inline constexpr std::int32_t kGetBackPasswordLocked = -2;
inline constexpr std::int32_t kGetBackPasswordWrongAnswer = -1;
inline constexpr std::int32_t kGetBackPasswordNoAccount = 0;

}  // namespace brevlin
