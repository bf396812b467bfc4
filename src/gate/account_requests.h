// The three account requests the dialogs send through the login-gate connection. Texts
// are UTF-8; the connection turns them into code page 936 for the wire.
#pragma once

#include <string_view>

#include "gate/user_entry.h"

namespace brevlin {

class IAccountRequests {
 public:
  virtual ~IAccountRequests() = default;
  virtual void SendUpdateAccount(const TUserEntry& ue) = 0;
  virtual void SendChgPw(std::string_view sAccount, std::string_view sPasswd, std::string_view sNewPasswd) = 0;
  virtual void SendGetBackPassword(std::string_view sAccount, std::string_view sQuest1, std::string_view sAnswer1,
                                   std::string_view sQuest2, std::string_view sAnswer2, std::string_view sBirthDay,
                                   std::string_view sNewPassword) = 0;
};

}  // namespace brevlin
