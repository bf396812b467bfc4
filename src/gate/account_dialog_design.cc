/*
 * Holds the account dialogs' designs as constant tables. Each field array lists one dialog's edit
 * fields from top to bottom. Each design function returns a static built on first use, whose span
 * points at its array, so the references stay valid for the whole process. CenteredOver computes
 * where a dialog opens.
 */
#include "gate/account_dialog_design.h"

#include "gate/new_account_dialog.h"

namespace brevlin {
namespace {

// The columns are field, label, length, masked, enabled, read-only, hint and initial text. The
// last field is disabled, so its preset text is never read.
constexpr TEditFieldDesign kNewAccountFields[] = {
    {efAccount, "注册帐号", 10, false, true, false, "[用户]也称：帐户,帐号,ID可以是字符,数字的组合,ID必须至少有4位。",
     ""},
    {efPassword, "帐号密码", 10, true, true, false, "您的密码可以是字符及数字的组合，密码的最少长度是4位。", ""},
    {efConfirm, "确认密码", 10, true, true, false, "再次输入密码以确认。", ""},
    {efYourName, "你的名字", 10, false, true, false, "请输入您的全名，请正确输入,这是你找回密码的依据之一。", ""},
    {efBirthDay, "你的生日", 10, false, true, false, "请输入您的生日例如：1981/02/22 这是你找回密码的依据之一。",
     TFrmNewAccount::kDefaultBirthDay},
    {efQuiz1, "问题  一", 10, false, true, false, "请输入一个找回密码的提示问题,这是你找回密码的依据之一.", ""},
    {efAnswer1, "答案  一", 10, false, true, false, "请输入上面问题的答案。", ""},
    {efQuiz2, "问题  二", 20, false, true, false, "请输入第二个密码提示问题,这是你找回密码的依据之一.", ""},
    {efAnswer2, "答案  二", 10, false, true, false, "请输入上面问题的答案。", ""},
    {efEMail, "邮箱地址", 255, false, true, false, "请输入您的EMAIL地址便于与您联系。", ""},
    {efPoer, "身份证号", 10, false, false, false, "请输入您个人的身份证件号码。", "0123456"},
};

// The confirm field has no label of its own.
constexpr TEditFieldDesign kChangePasswordFields[] = {
    {efAccount, "游戏帐号", 10, false, true, false, "", ""},
    {efPassword, "原来密码", 10, true, true, false, "", ""},
    {efNewPassword, "新的密码", 10, true, true, false, "", ""},
    {efConfirm, "", 10, true, true, false, "", ""},
};

// The new-password field here is read-only and unmasked, so the program fills it in.
constexpr TEditFieldDesign kGetBackPasswordFields[] = {
    {efAccount, "游戏帐号", 10, false, true, false, "", ""},   {efBirthDay, "您的生日", 10, false, true, false, "", ""},
    {efQuiz1, "问题之一", 20, false, true, false, "", ""},     {efAnswer1, "答案之一", 12, false, true, false, "", ""},
    {efQuiz2, "问题之二", 20, false, true, false, "", ""},     {efAnswer2, "答案之二", 12, false, true, false, "", ""},
    {efPassword, "游戏新密码", 10, false, true, true, "", ""},
};

}  // namespace

const TDialogDesign& NewAccountDesign() {
  static const TDialogDesign design{"注册新帐号", 268, 367, true, kNewAccountFields};
  return design;
}

const TDialogDesign& ChangePasswordDesign() {
  static const TDialogDesign design{"修改密码", 268, 177, false, kChangePasswordFields};
  return design;
}

const TDialogDesign& GetBackPasswordDesign() {
  static const TDialogDesign design{"找回密码", 269, 247, false, kGetBackPasswordFields};
  return design;
}

const TMessageBoxDesign& MessageBoxDesign() {
  static const TMessageBoxDesign design{267, 246, "信息提示", "此功能暂未开放！！！"};
  return design;
}

// Example: a main window at 100,50 sized 400x300 and a 268x367 dialog give left 100 + 132/2 = 166
// and top 50 + (-67)/2 = 50 - 33 = 17, where flooring would give 16.
TDialogPosition CenteredOver(int MainLeft, int MainTop, int MainWidth, int MainHeight, int DialogWidth,
                             int DialogHeight) {
  // C++ integer division truncates toward zero, as the placement rule asks.
  return {MainLeft + (MainWidth - DialogWidth) / 2, MainTop + (MainHeight - DialogHeight) / 2};
}

}  // namespace brevlin
