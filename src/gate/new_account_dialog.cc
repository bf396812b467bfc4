/*
 * Resets, checks and converts the new-account form into a TUserEntry record, then sends it through
 * IAccountRequests. ButtonOKClick applies the five-second wait, then Validate, then
 * BuildUserEntry. Requests closer together than the wait are skipped silently.
 */
#include "gate/new_account_dialog.h"

#include "base/text.h"
#include "gate/dialog_text.h"
#include "platform/clock.h"
#include "platform/codepage.h"

namespace brevlin {
namespace {

constexpr char kCaption[] = "提示信息";

// Converts UTF-8 to 8-bit text before storing it in the record's fixed field.
template <std::size_t N>
void Put(TShortString<N>& field, std::string_view utf8) {
  field.Assign(platform::Utf8ToAnsi(utf8));
}

}  // namespace

TFrmNewAccount::TFrmNewAccount(IAccountDialogView& View, IAccountRequests& Gate, const platform::IClock& Clock)
    : FView(View), FGate(Gate), FClock(Clock) {}

void TFrmNewAccount::Initializa(const TServerInfo& /*AServerInfo*/) {
  for (TEditField f : {efAccount, efPassword, efConfirm, efYourName}) FView.SetText(f, "");
  // Only the birthday starts with text; every other field is emptied.
  FView.SetText(efBirthDay, kDefaultBirthDay);
  for (TEditField f : {efQuiz1, efAnswer1, efQuiz2, efAnswer2, efEMail}) FView.SetText(f, "");
}

bool TFrmNewAccount::Validate() {
  // Focuses the failing field, shows the box and returns false, so each check stops at the first
  // failure.
  auto refuse = [this](TEditField field, std::string_view text) {
    FView.SetFocus(field);
    FView.ShowMessageBox(kCaption, text);
    return false;
  };
  std::string account = FView.Text(efAccount);
  std::string password = FView.Text(efPassword);
  std::string_view trimmed_account = TrimControls(account);
  std::string_view trimmed_password = TrimControls(password);
  if (trimmed_account.empty()) return refuse(efAccount, "账号必须输入！");
  // Counted in UTF-16 units after trimming: "ab" plus one four-byte character counts 4 and passes.
  if (CharCount(trimmed_account) < 4) return refuse(efAccount, "账号长度必须大于4位！");
  if (trimmed_password.empty()) return refuse(efPassword, "密码不可为空！");
  if (CharCount(trimmed_password) < 4) return refuse(efPassword, "密码长度必须大于4位！");
  // The confirmation is compared with the untrimmed password.
  if (FView.Text(efConfirm) != password) return refuse(efConfirm, "两次密码输入不一致！");
  return true;
}

TUserEntry TFrmNewAccount::BuildUserEntry() const {
  TUserEntry ue{};
  // The account is lowercased; answers and e-mail are trimmed, but questions, name and password
  // are sent as typed.
  Put(ue.sAccount, LowerAscii(FView.Text(efAccount)));
  Put(ue.sPassword, FView.Text(efPassword));
  Put(ue.sUserName, FView.Text(efYourName));
  Put(ue.sSSNo, kFixedSSNo);
  Put(ue.sPhone, "");
  Put(ue.sQuiz, FView.Text(efQuiz1));
  Put(ue.sAnswer, TrimControls(FView.Text(efAnswer1)));
  Put(ue.sEMail, TrimControls(FView.Text(efEMail)));
  Put(ue.sQuiz2, FView.Text(efQuiz2));
  Put(ue.sAnswer2, TrimControls(FView.Text(efAnswer2)));
  Put(ue.sBirthDay, FView.Text(efBirthDay));
  Put(ue.sMobilePhone, "");
  ue.wIDDay = 0;
  ue.nIDMinute = 0;
  return ue;
}

void TFrmNewAccount::ButtonOKClick() {
  // The tick is stored only after a send, so a press refused by Validate does not restart the
  // wait.
  if (platform::TicksSince(FLastRequestTick, FClock.Ticks()) < kRequestWaitMs) return;
  if (!Validate()) return;
  FGate.SendUpdateAccount(BuildUserEntry());
  FLastRequestTick = FClock.Ticks();
}

}  // namespace brevlin
