// TFRMChangePWD: the logic of the change-password dialog. A sent request disables OK
// until the gate refuses it (reply 507); a successful change (506) closes the dialog and
// leaves OK disabled for the rest of the run. Presses within five seconds of the last
// request are answered with a "please wait" box.
#pragma once

#include <cstdint>

#include "gate/account_dialog_view.h"
#include "gate/account_requests.h"
#include "platform/clock.h"

namespace brevlin {

class TFRMChangePWD {
 public:
  static constexpr std::uint32_t kRequestWaitMs = 5000;

  TFRMChangePWD(IAccountDialogView& View, IAccountRequests& Gate, const platform::IClock& Clock);

  void ButtonOKClick();
  void btnCancelClick() { FView.Close(); }

  // Effects of the gate's replies.
  void Close() { FView.Close(); }
  void EnableOK() { FView.SetOKEnabled(true); }

 private:
  IAccountDialogView& FView;
  IAccountRequests& FGate;
  const platform::IClock& FClock;  // the waits read its tick count
  std::uint32_t dwOKTick = 0;      // tick of the last request sent
};

}  // namespace brevlin
