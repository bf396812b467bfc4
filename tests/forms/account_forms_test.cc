// The account dialogs and the skinned message box as players meet them: their look,
// typing with Tab, Enter and Escape, the exact texts of each refused form, the request
// that reaches the gate and what each gate reply does to the open dialog.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "form_test_support.h"
#include "model/server_info.h"
#include "ui/forms/account_dialogs.h"

namespace brevlin::forms::testing {
namespace {

struct FakeGate : IAccountRequests {
  std::vector<TUserEntry> accounts;
  std::vector<std::vector<std::string>> requests;  // change and recovery requests, field by field
  void SendUpdateAccount(const TUserEntry& ue) override { accounts.push_back(ue); }
  void SendChgPw(std::string_view a, std::string_view p, std::string_view n) override {
    requests.push_back({"chgpw", std::string(a), std::string(p), std::string(n)});
  }
  void SendGetBackPassword(std::string_view a, std::string_view q1, std::string_view a1, std::string_view q2,
                           std::string_view a2, std::string_view b, std::string_view p) override {
    requests.push_back({"getback", std::string(a), std::string(q1), std::string(a1), std::string(q2), std::string(a2),
                        std::string(b), std::string(p)});
  }
};

struct Refusal {
  std::vector<std::pair<TEditField, std::string>> texts;
  const char* message;
  std::optional<TEditField> focus;
};

class AccountFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    clock.Set(100000);  // well past the first wait
  }
  void Fill(AccountDialogForm& form, const std::vector<std::pair<TEditField, std::string>>& texts) {
    for (const auto& [field, text] : texts) form.SetText(field, text);
  }
  // Each case on a fresh dialog: OK shows exactly the case's text in a box with this
  // caption, puts the focus where the case says and leaves the dialog open.
  template <class Dialog>
  void ExpectRefusals(std::span<const Refusal> cases, const char* caption) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.message);
      Dialog dialog(loop, hint_box, gate, clock);
      dialog.form.Show();
      Fill(dialog.form, c.texts);
      answerer.texts.clear();
      ClickOn(dialog.form.ok_button());
      ASSERT_EQ(answerer.texts, std::vector<std::string>{c.message});
      EXPECT_EQ(answerer.captions.back(), caption);
      if (c.focus) {
        EXPECT_EQ(dialog.form.focus(), dialog.form.Edit(*c.focus));
      }
      EXPECT_TRUE(dialog.form.showing());
    }
  }
  FakeGate gate;
  HintBoxForm hint_box{loop};
  TServerInfo server;
};

TEST_F(AccountFormTest, FormsLookRight) {
  NewAccountDialog added(loop, hint_box, gate, clock);
  ChangePasswordDialog changed(loop, hint_box, gate, clock);
  GetBackPasswordDialog recovered(loop, hint_box, gate, clock);
  added.logic.Initializa(server);
  Fill(added.form, {{efAccount, "player1"}, {efPassword, "secret"}, {efConfirm, "secret"}, {efYourName, "张三"}});
  Fill(changed.form, {{efAccount, "player1"}, {efPassword, "old1"}, {efNewPassword, "new12"}, {efConfirm, "new12"}});
  Fill(recovered.form, {{efAccount, "player1"}, {efQuiz1, "你的小学?"}, {efAnswer1, "实验小学"}});
  recovered.logic.ShowRecoveredPassword("abc123");
  std::vector<kit::Image> rows;
  for (AccountDialogForm* form : {&added.form, &changed.form, &recovered.form}) {
    form->Show();
    rows.push_back(Frame(*form));
  }
  hint_box.Show();
  rows.push_back(Frame(hint_box));
  ExpectGolden(kit::testing::Stack(rows), "account_dialogs");
}

TEST_F(AccountFormTest, DialogsOpenCentredOverTheMainWindowAndNewAccountStaysOnTop) {
  NewAccountDialog added(loop, hint_box, gate, clock);
  ChangePasswordDialog changed(loop, hint_box, gate, clock);
  main->SetBounds({101, 50, 700, 500});
  added.form.PlaceOver(*main);
  changed.form.PlaceOver(*main);
  EXPECT_EQ(added.form.bounds(), (kit::Rect{101 + 216, 50 + 66, 268, 367}));  // (700-268)/2, (500-367)/2
  EXPECT_EQ(changed.form.bounds(), (kit::Rect{101 + 216, 50 + 161, 268, 177}));
  EXPECT_TRUE(host.Find(Id(added.form))->top_most());
  EXPECT_FALSE(host.Find(Id(changed.form))->top_most());
  // A dialog wider than the main window starts left of it (truncated toward zero).
  main->SetBounds({0, 0, 101, 100});
  changed.form.PlaceOver(*main);
  EXPECT_EQ(changed.form.left(), (101 - 268) / 2);
}

TEST_F(AccountFormTest, TypingTabEnterSendsTheNewAccountWithPasswordsMasked) {
  NewAccountDialog added(loop, hint_box, gate, clock);
  added.logic.Initializa(server);
  added.form.Show();
  Pump();
  // Typing starts in the account field; Tab walks the fields top to bottom.
  Type(added.form, "Abcd");
  Press(added.form, kit::Key::kTab);
  Type(added.form, "pw12");
  Press(added.form, kit::Key::kTab);
  Type(added.form, "pw12");
  Press(added.form, kit::Key::kTab);
  host.Compose(Id(added.form), "张", 1);  // IME composition, then its commit
  Pump();
  Type(added.form, "张三");
  Press(added.form, kit::Key::kTab, {.shift = true});
  Press(added.form, kit::Key::kTab);
  EXPECT_EQ(added.form.focus(), added.form.Edit(efYourName));
  EXPECT_EQ(added.form.Text(efAccount), "Abcd");
  EXPECT_EQ(added.form.Text(efPassword), "pw12");
  EXPECT_EQ(added.form.Text(efYourName), "张三");
  EXPECT_EQ(added.form.Edit(efPassword)->password_char(), U'*');
  EXPECT_EQ(added.form.Edit(efConfirm)->password_char(), U'*');
  EXPECT_EQ(added.form.Edit(efAccount)->password_char(), 0U);
  EXPECT_FALSE(added.form.Edit(efPoer)->enabled());
  // Ten characters at most.
  Press(added.form, kit::Key::kTab, {.shift = true});
  Press(added.form, kit::Key::kTab, {.shift = true});
  Press(added.form, kit::Key::kTab, {.shift = true});
  Type(added.form, "efghijklmnop");
  EXPECT_EQ(added.form.Text(efAccount), "Abcdefghij");
  Press(added.form, kit::Key::kEnter);
  ASSERT_EQ(gate.accounts.size(), 1U);
  EXPECT_EQ(gate.accounts[0].sAccount.View(), "abcdefghij");
  EXPECT_EQ(gate.accounts[0].sBirthDay.View(), "1985/10/14");
  EXPECT_TRUE(answerer.texts.empty());
  EXPECT_TRUE(added.form.showing());  // open until the gate answers
}

TEST_F(AccountFormTest, EscapeClosesTheModalDialog) {
  ChangePasswordDialog changed(loop, hint_box, gate, clock);
  changed.form.Show();  // the host window id exists from here
  host.Key(Id(changed.form), kit::Key::kEscape);
  EXPECT_EQ(changed.Open(*main), kit::ModalResult::kCancel);
  EXPECT_FALSE(changed.form.showing());
  EXPECT_EQ(host.pending(), 0U);
  EXPECT_TRUE(gate.requests.empty());
}

TEST_F(AccountFormTest, NewAccountRefusalsShowTheirTextInTheSystemBoxAndFocusTheField) {
  const Refusal cases[] = {
      {{{efAccount, "  "}}, "账号必须输入！", efAccount},
      {{{efAccount, " abc "}}, "账号长度必须大于4位！", efAccount},
      {{{efAccount, "abcd"}, {efPassword, ""}}, "密码不可为空！", efPassword},
      {{{efAccount, "abcd"}, {efPassword, "abc"}}, "密码长度必须大于4位！", efPassword},
      {{{efAccount, "abcd"}, {efPassword, "abcd"}, {efConfirm, "abcd "}}, "两次密码输入不一致！", efConfirm},
  };
  ExpectRefusals<NewAccountDialog>(cases, "提示信息");

  EXPECT_TRUE(gate.accounts.empty());
}

TEST_F(AccountFormTest, ChangeAndRecoveryRefusalsShowTheirTextInTheHintBox) {
  const Refusal change_cases[] = {
      {{{efAccount, " "}}, "登录帐号输入不正确！！！", efAccount},
      {{{efAccount, "abcd"}}, "旧密码输入不正确！！！", efPassword},
      {{{efAccount, "abcd"}, {efPassword, "old"}, {efNewPassword, "abc"}}, "新密码位数小于四位！！！", efNewPassword},
      {{{efAccount, "abcd"}, {efPassword, "old"}, {efNewPassword, "abcd"}, {efConfirm, "abce"}},
       "二次输入的密码不匹配！！！",
       efNewPassword},
  };
  ExpectRefusals<ChangePasswordDialog>(change_cases, "信息提示");

  const Refusal recovery_cases[] = {
      {{{efAccount, ""}}, "帐号输入不正确！！！", efAccount},
      {{{efAccount, "abcd"}, {efBirthDay, "1990/01/01"}}, "密码问答输入不正确！！！", std::nullopt},
      {{{efAccount, "abcd"}, {efQuiz2, "q"}}, "出生日期输入不正确！！！", efBirthDay},
  };
  ExpectRefusals<GetBackPasswordDialog>(recovery_cases, "信息提示");

  EXPECT_TRUE(gate.requests.empty());
}

TEST_F(AccountFormTest, GateRepliesCloseTheDialogOrLeaveItOpen) {
  // Change password: sent, OK disabled; 507 enables it and the dialog stays; 506 closes.
  ChangePasswordDialog changed(loop, hint_box, gate, clock);
  changed.form.Show();
  Fill(changed.form, {{efAccount, " abcd "}, {efPassword, "old1"}, {efNewPassword, "new1"}, {efConfirm, "new1"}});
  ClickOn(changed.form.ok_button());
  ASSERT_EQ(gate.requests, (std::vector<std::vector<std::string>>{{"chgpw", "abcd", "old1", "new1"}}));
  EXPECT_FALSE(changed.form.ok_button().enabled());
  changed.logic.EnableOK();
  EXPECT_TRUE(changed.form.ok_button().enabled());
  EXPECT_TRUE(changed.form.showing());
  // A press within five seconds is answered with the wait text and sends nothing.
  clock.Advance(4900);
  ClickOn(changed.form.ok_button());
  EXPECT_EQ(answerer.texts.back(), "请稍候再点确定！！！");
  EXPECT_EQ(gate.requests.size(), 1U);

  // The success reply arrives while the dialog runs modally: it returns.
  loop.Post([&] { changed.logic.Close(); });
  EXPECT_EQ(changed.Open(*main), kit::ModalResult::kCancel);
  EXPECT_FALSE(changed.form.showing());

  // Recovery: 508 fills the read-only password field and the dialog stays open.
  GetBackPasswordDialog recovered(loop, hint_box, gate, clock);
  recovered.form.Show();
  Fill(recovered.form, {{efAccount, "abcd"}, {efBirthDay, "1990/01/01"}, {efQuiz1, "q1"}});
  ClickOn(recovered.form.ok_button());
  ASSERT_EQ(gate.requests.back(),
            (std::vector<std::string>{"getback", "abcd", "q1", "test", "test", "test", "1990/01/01", ""}));
  EXPECT_FALSE(recovered.form.ok_button().enabled());
  recovered.logic.ShowRecoveredPassword("pw9876");
  EXPECT_EQ(recovered.form.Text(efPassword), "pw9876");
  EXPECT_TRUE(recovered.form.Edit(efPassword)->read_only());
  EXPECT_TRUE(recovered.form.showing());
  EXPECT_FALSE(recovered.form.ok_button().enabled());

  // New account: 505 leaves the dialog open, 504 closes it.
  NewAccountDialog added(loop, hint_box, gate, clock);
  added.form.Show();
  added.logic.EnableOK();
  EXPECT_TRUE(added.form.showing());
  added.logic.Close();
  EXPECT_FALSE(added.form.showing());
}

TEST_F(AccountFormTest, HintBoxClosesWithItsButtonsAndKeys) {
  struct Case {
    kit::Key key;
    kit::ModalResult result;
  };
  answerer.Disarm();
  for (const Case& c :
       {Case{kit::Key::kEnter, kit::ModalResult::kOk}, Case{kit::Key::kEscape, kit::ModalResult::kCancel}}) {
    hint_box.Show();
    host.Key(Id(hint_box), c.key);
    EXPECT_EQ(hint_box.ShowHint("请稍候10秒后再点确定！！！"), c.result);
    EXPECT_EQ(hint_box.hint_label().caption(), "请稍候10秒后再点确定！！！");
    EXPECT_FALSE(hint_box.showing());
  }
  // Centred on the screen (1024 x 768).
  EXPECT_EQ(hint_box.bounds(), (kit::Rect{(1024 - 267) / 2, (768 - 246) / 2, 267, 246}));
}

}  // namespace
}  // namespace brevlin::forms::testing
