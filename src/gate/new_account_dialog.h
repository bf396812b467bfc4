// TFrmNewAccount: the logic of the new-account dialog. It checks the form, builds the
// TUserEntry record and sends it; a second request within five seconds of the last one
// is ignored without a word. The gate's reply closes the dialog (created) or leaves it
// open (refused); the OK button is never disabled here.
#pragma once

#include <cstdint>

#include "gate/account_dialog_view.h"
#include "gate/account_requests.h"
#include "gate/user_entry.h"
#include "platform/clock.h"

namespace brevlin {

class TServerInfo;

class TFrmNewAccount {
 public:
  static constexpr std::uint32_t kRequestWaitMs = 5000;
  static constexpr char kDefaultBirthDay[] = "1985/10/14";
  // The identity-card number the record always carries, whatever the disabled field shows.
  static constexpr char kFixedSSNo[] = "650101-1455111";

  TFrmNewAccount(IAccountDialogView& View, IAccountRequests& Gate, const platform::IClock& Clock);

  // Resets the fields before each opening. The server information is not consulted.
  void Initializa(const TServerInfo& AServerInfo);
  void ButtonOKClick();
  void clButtonClick() { FView.Close(); }

  // Effects of the gate's replies.
  void Close() { FView.Close(); }
  void EnableOK() { FView.SetOKEnabled(true); }

  // The record the form's current texts make (no validation).
  TUserEntry BuildUserEntry() const;

 private:
  bool Validate();

  IAccountDialogView& FView;
  IAccountRequests& FGate;
  const platform::IClock& FClock;      // the waits read its tick count
  std::uint32_t FLastRequestTick = 0;  // tick of the last request sent
};

}  // namespace brevlin
