// TfrmGetBackPwd: the logic of the password-recovery dialog. Every press that passes the
// ten-second wait restarts it, also one that the checks then refuse. A sent request
// disables OK until the gate refuses it (509); a recovered password (508) is shown in
// the read-only password field, and OK stays disabled.
#pragma once

#include <cstdint>
#include <string_view>

#include "gate/account_dialog_view.h"
#include "gate/account_requests.h"
#include "platform/clock.h"

namespace brevlin {

class TfrmGetBackPwd {
 public:
  static constexpr std::uint32_t kRequestWaitMs = 10000;
  // Sent in place of a question or answer the player left empty.
  static constexpr char kEmptyAnswerFill[] = "test";

  TfrmGetBackPwd(IAccountDialogView& View, IAccountRequests& Gate, const platform::IClock& Clock);

  // Once, when the dialog is created: OK enabled, all seven fields empty.
  void FormCreate();
  void ButtonOKClick();
  void btnCancelClick() { FView.Close(); }

  // Effects of the gate's replies.
  void EnableOK() { FView.SetOKEnabled(true); }
  void ShowRecoveredPassword(std::string_view Password) { FView.SetText(efPassword, Password); }

 private:
  IAccountDialogView& FView;
  IAccountRequests& FGate;
  const platform::IClock& FClock;  // the waits read its tick count
  std::uint32_t dwOKTick = 0;      // tick of the last press that passed the wait
};

}  // namespace brevlin
