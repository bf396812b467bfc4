/*
 * Checks the change-password form and sends one request through the gate, then disables OK until a
 * reply calls EnableOK or Close.
 */
#include "gate/change_password_dialog.h"

#include <string>

#include "base/text.h"
#include "gate/dialog_text.h"
#include "platform/clock.h"

namespace brevlin {

TFRMChangePWD::TFRMChangePWD(IAccountDialogView& View, IAccountRequests& Gate, const platform::IClock& Clock)
    : FView(View), FGate(Gate), FClock(Clock) {}

void TFRMChangePWD::ButtonOKClick() {
  // A press less than kRequestWaitMs after the last sent request only gets the wait box.
  if (platform::TicksSince(dwOKTick, FClock.Ticks()) < kRequestWaitMs) {
    FView.ShowHintBox("请稍候再点确定！！！");
    return;
  }
  std::string account_text = FView.Text(efAccount);
  std::string old_text = FView.Text(efPassword);
  std::string new_text = FView.Text(efNewPassword);
  std::string_view account = TrimControls(account_text);
  std::string_view old_password = TrimControls(old_text);
  std::string_view new_password = TrimControls(new_text);
  // refuse returns void, so each check below can return its call.
  auto refuse = [this](std::string_view text, TEditField field) {
    FView.ShowHintBox(text);
    FView.SetFocus(field);
  };
  if (account.empty()) return refuse("登录帐号输入不正确！！！", efAccount);
  if (old_password.empty()) return refuse("旧密码输入不正确！！！", efPassword);
  if (CharCount(new_password) < 4) return refuse("新密码位数小于四位！！！", efNewPassword);
  // The confirm field is compared byte for byte with the untrimmed new password, while the trimmed
  // values are the ones sent.
  if (new_text != FView.Text(efConfirm)) return refuse("二次输入的密码不匹配！！！", efNewPassword);
  FGate.SendChgPw(account, old_password, new_password);
  dwOKTick = FClock.Ticks();
  FView.SetOKEnabled(false);
}

}  // namespace brevlin
