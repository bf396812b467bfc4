/*
 * Checks the password-recovery form and sends its request through IAccountRequests. Presses closer
 * together than kRequestWaitMs are refused with a hint, and OK is disabled once a request is sent.
 */
#include "gate/get_back_password_dialog.h"

#include <string>

#include "base/text.h"
#include "platform/clock.h"

namespace brevlin {

TfrmGetBackPwd::TfrmGetBackPwd(IAccountDialogView& View, IAccountRequests& Gate, const platform::IClock& Clock)
    : FView(View), FGate(Gate), FClock(Clock) {}

void TfrmGetBackPwd::FormCreate() {
  FView.SetOKEnabled(true);
  for (TEditField f : {efAccount, efBirthDay, efQuiz1, efAnswer1, efQuiz2, efAnswer2, efPassword}) FView.SetText(f, "");
}

void TfrmGetBackPwd::ButtonOKClick() {
  std::uint32_t now = FClock.Ticks();
  // The first press compares against tick 0.
  if (platform::TicksSince(dwOKTick, now) < kRequestWaitMs) {
    FView.ShowHintBox("请稍候10秒后再点确定！！！");
    return;
  }
  dwOKTick = now;
  auto trimmed = [this](TEditField f) { return std::string(TrimControls(FView.Text(f))); };
  std::string account = trimmed(efAccount);
  std::string quiz1 = trimmed(efQuiz1);
  std::string answer1 = trimmed(efAnswer1);
  std::string quiz2 = trimmed(efQuiz2);
  std::string answer2 = trimmed(efAnswer2);
  std::string birthday = trimmed(efBirthDay);
  std::string password = trimmed(efPassword);
  if (account.empty()) {
    FView.ShowHintBox("帐号输入不正确！！！");
    FView.SetFocus(efAccount);
    return;
  }
  // Only all four question and answer fields empty is refused; partly filled sets are padded
  // below.
  if (quiz1.empty() && answer1.empty() && quiz2.empty() && answer2.empty()) {
    FView.ShowHintBox("密码问答输入不正确！！！");
    return;
  }
  if (birthday.empty()) {
    FView.ShowHintBox("出生日期输入不正确！！！");
    FView.SetFocus(efBirthDay);
    return;
  }
  // Fills the empty ones with kEmptyAnswerFill, so every field sent has text. The new password may
  // stay empty.
  for (std::string* s : {&quiz1, &answer1, &quiz2, &answer2}) {
    if (s->empty()) *s = kEmptyAnswerFill;
  }
  FGate.SendGetBackPassword(account, quiz1, answer1, quiz2, answer2, birthday, password);
  // Disabled even when the session dropped the request because the link is down.
  FView.SetOKEnabled(false);
}

}  // namespace brevlin
