// The account dialogs' logic: validation, the waits on the tick count, the new-account
// record, recovery's fill-ins.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fakes.h"
#include "gate/account_dialog_design.h"
#include "gate/change_password_dialog.h"
#include "gate/get_back_password_dialog.h"
#include "gate/new_account_dialog.h"
#include "model/server_info.h"
#include "platform/codepage.h"
#include "support/manual_clock.h"

namespace brevlin {
namespace {

using testing::FakeDialogView;
using testing::ManualClock;
using testing::RecordingRequests;

// ---- New account ----

class NewAccountTest : public ::testing::Test {
 protected:
  // Writes the three fields that both validation and the record read; every other field keeps what
  // the test set or what an earlier Fill left.
  void Fill(std::string account, std::string password, std::string confirm) {
    view.fields[efAccount] = std::move(account);
    view.fields[efPassword] = std::move(password);
    view.fields[efConfirm] = std::move(confirm);
  }

  FakeDialogView view;
  RecordingRequests gate;
  // The clock starts at 100000 ticks, so tests that add milliseconds start from a known time.
  ManualClock ticks{100000};
  TFrmNewAccount dialog{view, gate, ticks};
};

// Each case gets a fresh view so that its single box and its focus can be checked alone; `gate` is
// not reset, so the final count shows that none of the eight forms was sent.
TEST_F(NewAccountTest, RefusesBadFormsWithTheSystemBoxAndFocus) {
  struct Case {
    const char *account, *password, *confirm, *text;
    TEditField focus;
  };
  // The account and the password are trimmed before their emptiness and length are checked, so
  // whitespace-only input counts as empty and "  abc  " counts as 3 characters. The confirmation
  // is compared with the untrimmed password, so one trailing space is enough to cause a mismatch.
  const Case cases[] = {
      {"", "abcd", "abcd", "账号必须输入！", efAccount},
      {"   ", "abcd", "abcd", "账号必须输入！", efAccount},
      {"  abc  ", "abcd", "abcd", "账号长度必须大于4位！", efAccount},
      {"abcd", "", "", "密码不可为空！", efPassword},
      {"abcd", " \t ", " \t ", "密码不可为空！", efPassword},
      {"abcd", "abc", "abc", "密码长度必须大于4位！", efPassword},
      {"abcd", "abcd", "abce", "两次密码输入不一致！", efConfirm},
      {"abcd", "abcd ", "abcd", "两次密码输入不一致！", efConfirm},  // compared untrimmed
  };
  for (const Case& c : cases) {
    view = FakeDialogView();
    Fill(c.account, c.password, c.confirm);
    // A refusal shows one message box with the same caption in every case and focuses the field at
    // fault; nothing is sent.
    dialog.ButtonOKClick();
    ASSERT_EQ(view.boxes.size(), 1u) << c.text;
    EXPECT_EQ(view.boxes[0].caption, "提示信息");
    EXPECT_EQ(view.boxes[0].text, c.text);
    EXPECT_EQ(view.focus, c.focus) << c.text;
  }
  EXPECT_EQ(gate.Count(), 0u);
}

// Four Chinese characters in the account and the password pass both length checks. The record
// carries the account converted from UTF-8 to the ANSI code page.
TEST_F(NewAccountTest, FourCharactersAreEnoughAlsoInChinese) {
  Fill("张三李四", "密码密码", "密码密码");
  dialog.ButtonOKClick();
  EXPECT_TRUE(view.boxes.empty());
  ASSERT_EQ(gate.entries.size(), 1u);
  EXPECT_EQ(gate.entries[0].sAccount.View(), platform::Utf8ToAnsi("张三李四"));
}

// The expected record built by hand from the field offsets.
struct ExpectedRecord {
  std::array<std::uint8_t, 257> bytes{};
  void Put(std::size_t offset, std::string_view ansi) {
    bytes[offset] = static_cast<std::uint8_t>(ansi.size());
    std::memcpy(bytes.data() + offset + 1, ansi.data(), ansi.size());
  }
};

TEST_F(NewAccountTest, BuildsTheRecordByteForByte) {
  // The account "AbCd" is stored as "abcd" at offset 0, so the account is lowercased before it
  // goes into the record.
  Fill("AbCd", "Secret12", "Secret12");
  view.fields[efYourName] = "张三  ";  // trailing spaces are kept
  view.fields[efBirthDay] = "1990/01/02";
  view.fields[efQuiz1] = " 我的小学 ";                // questions are not trimmed
  // " a答案答案答案 " trims to one ASCII byte plus six two-byte characters, which is 13 bytes. Only the
  // first 12 are kept, so the cut can fall inside a character.
  view.fields[efAnswer1] = " a答案答案答案 ";         // trimmed, then cut: 13 bytes into 12
  view.fields[efQuiz2] = "问题问题问题问题问题问题";  // 24 bytes into 20
  view.fields[efAnswer2] = "  x  ";
  // After trimming, the e-mail is 45 'm' plus "@x.cn", 50 characters in all. The first 40 are all
  // 'm'.
  view.fields[efEMail] = "  " + std::string(45, 'm') + "@x.cn  ";  // trimmed, cut to 40
  view.fields[efPoer] = "999999";                                  // never read
  dialog.ButtonOKClick();
  ASSERT_EQ(gate.entries.size(), 1u);

  auto ansi = [](std::string_view s) { return platform::Utf8ToAnsi(s); };
  ExpectedRecord want;
  want.Put(0, "abcd");
  want.Put(33, "Secret12");
  want.Put(66, ansi("张三  "));
  // This field is filled by the dialog with a fixed text; no form field feeds it.
  want.Put(87, "650101-1455111");
  want.Put(117, ansi(" 我的小学 "));
  want.Put(138, ansi("a答案答案答案").substr(0, 12));
  want.Put(151, std::string(40, 'm'));
  want.Put(192, ansi("问题问题问题问题问题问题").substr(0, 20));
  want.Put(213, "x");
  want.Put(226, "1990/01/02");
  // The first 257 bytes of the sent TUserEntry are compared byte by byte, so bytes that no Put
  // writes must be zero in the sent record as well.
  std::array<std::uint8_t, 257> got{};
  std::memcpy(got.data(), &gate.entries[0], got.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want.bytes[i]) << "byte " << i;
}

// The first press stores the tick count. A press 4999 ms later is ignored without reading the form
// and without showing anything. At 5000 ms the press is handled again, so the wait ends when the
// elapsed time reaches 5000 ms.
TEST_F(NewAccountTest, ASecondPressWithinFiveSecondsDoesNothing) {
  Fill("abcd", "abcd", "abcd");
  dialog.ButtonOKClick();
  ASSERT_EQ(gate.entries.size(), 1u);
  ticks.Advance(4999);
  Fill("", "", "");  // would be refused if it were looked at
  dialog.ButtonOKClick();
  EXPECT_EQ(gate.entries.size(), 1u);
  EXPECT_TRUE(view.boxes.empty()) << "the wait shows nothing";
  Fill("efgh", "abcd", "abcd");
  ticks.Advance(1);
  dialog.ButtonOKClick();
  EXPECT_EQ(gate.entries.size(), 2u);
  EXPECT_TRUE(view.ok_enabled) << "the new-account dialog never disables OK";
}

// The elapsed time is the unsigned 32-bit difference between tick counts. From 0xFFFFF000 to 0x100
// that is 0x1000 + 0x100 = 4352 ms, which is still inside the wait. To 0x800 it is 4096 + 2048 =
// 6144 ms, so that press is sent.
TEST_F(NewAccountTest, WaitCountsAcrossTheTickCounterWrap) {
  ticks.Set(0xFFFFF000u);
  Fill("abcd", "abcd", "abcd");
  dialog.ButtonOKClick();
  ASSERT_EQ(gate.entries.size(), 1u);
  ticks.Set(0x00000100u);  // 4,352 ms later, after the wrap
  dialog.ButtonOKClick();
  EXPECT_EQ(gate.entries.size(), 1u);
  ticks.Set(0x00000800u);  // 6,144 ms later
  dialog.ButtonOKClick();
  EXPECT_EQ(gate.entries.size(), 2u);
}

// Initializa empties every field the form uses and resets the birthday to a fixed default text. It
// leaves efPoer as it was.
TEST_F(NewAccountTest, InitializaResetsTheFormButNotTheIdentityField) {
  for (TEditField f : {efAccount, efPassword, efConfirm, efYourName, efBirthDay, efQuiz1, efAnswer1, efQuiz2, efAnswer2,
                       efEMail, efPoer}) {
    view.fields[f] = "old";
  }
  TServerInfo info;
  dialog.Initializa(info);
  for (TEditField f : {efAccount, efPassword, efConfirm, efYourName, efQuiz1, efAnswer1, efQuiz2, efAnswer2, efEMail}) {
    EXPECT_EQ(view.fields[f], "") << static_cast<int>(f);
  }
  EXPECT_EQ(view.fields[efBirthDay], "1985/10/14");
  EXPECT_EQ(view.fields[efPoer], "old");
}

// ---- Change password ----

class ChangePasswordTest : public ::testing::Test {
 protected:
  void Fill(std::string account, std::string old_password, std::string new_password, std::string confirm) {
    view.fields[efAccount] = std::move(account);
    view.fields[efPassword] = std::move(old_password);
    view.fields[efNewPassword] = std::move(new_password);
    view.fields[efConfirm] = std::move(confirm);
  }

  FakeDialogView view;
  RecordingRequests gate;
  ManualClock ticks{100000};
  TFRMChangePWD dialog{view, gate, ticks};
};

// Change-password refusals go to the hint box instead of the message box. OK stays enabled, and a
// mismatched confirmation focuses the new-password field, not the confirmation.
TEST_F(ChangePasswordTest, RefusesBadFormsInTheSkinnedBox) {
  struct Case {
    const char *account, *old_password, *new_password, *confirm, *text;
    TEditField focus;
  };
  // The new password is trimmed before its length is checked, so " ab " counts as 2 characters and
  // is refused the same way as an empty one.
  const Case cases[] = {
      {"  ", "old1", "new1", "new1", "登录帐号输入不正确！！！", efAccount},
      {"abcd", "", "new1", "new1", "旧密码输入不正确！！！", efPassword},
      {"abcd", "old1", "abc", "abc", "新密码位数小于四位！！！", efNewPassword},
      {"abcd", "old1", "", "", "新密码位数小于四位！！！", efNewPassword},
      {"abcd", "old1", " ab ", " ab ", "新密码位数小于四位！！！", efNewPassword},
      {"abcd", "old1", "new1", "new2", "二次输入的密码不匹配！！！", efNewPassword},
  };
  for (const Case& c : cases) {
    view = FakeDialogView();
    Fill(c.account, c.old_password, c.new_password, c.confirm);
    dialog.ButtonOKClick();
    ASSERT_EQ(view.hints.size(), 1u) << c.text;
    EXPECT_EQ(view.hints[0], c.text);
    EXPECT_EQ(view.focus, c.focus) << c.text;
    EXPECT_TRUE(view.ok_enabled);
  }
  EXPECT_EQ(gate.Count(), 0u);
}

// A sent change carries the account, the old password and the new password trimmed, and it
// disables OK. A press 4900 ms later only shows the wait hint; at 5000 ms the next change is sent.
TEST_F(ChangePasswordTest, SendsTrimmedTextsAndWaitsFiveSeconds) {
  Fill(" abcd ", " old1 ", " new1 ", " new1 ");
  dialog.ButtonOKClick();
  ASSERT_EQ(gate.changes.size(), 1u);
  EXPECT_EQ(gate.changes[0], (std::vector<std::string>{"abcd", "old1", "new1"}));
  EXPECT_FALSE(view.ok_enabled);

  ticks.Advance(4900);
  dialog.ButtonOKClick();
  ASSERT_EQ(view.hints.size(), 1u);
  EXPECT_EQ(view.hints[0], "请稍候再点确定！！！");
  EXPECT_EQ(gate.changes.size(), 1u);

  ticks.Advance(100);
  dialog.ButtonOKClick();
  EXPECT_EQ(gate.changes.size(), 2u);
}

// ---- Password recovery ----

class GetBackPasswordTest : public ::testing::Test {
 protected:
  // FormCreate runs before each test, so every field starts empty and OK starts enabled.
  void SetUp() override { dialog.FormCreate(); }
  void Fill(std::string account, std::string birthday, std::string q1, std::string a1, std::string q2, std::string a2) {
    view.fields[efAccount] = std::move(account);
    view.fields[efBirthDay] = std::move(birthday);
    view.fields[efQuiz1] = std::move(q1);
    view.fields[efAnswer1] = std::move(a1);
    view.fields[efQuiz2] = std::move(q2);
    view.fields[efAnswer2] = std::move(a2);
  }

  FakeDialogView view;
  RecordingRequests gate;
  ManualClock ticks{100000};
  TfrmGetBackPwd dialog{view, gate, ticks};
};

// The view starts with OK disabled and every field filled in, so the test shows that FormCreate
// itself changes both.
TEST_F(GetBackPasswordTest, FormCreateEnablesOKAndEmptiesTheFields) {
  FakeDialogView fresh;
  fresh.ok_enabled = false;
  for (TEditField f : {efAccount, efBirthDay, efQuiz1, efAnswer1, efQuiz2, efAnswer2, efPassword})
    fresh.fields[f] = "x";
  TfrmGetBackPwd created(fresh, gate, ticks);
  created.FormCreate();
  EXPECT_TRUE(fresh.ok_enabled);
  for (auto& [field, text] : fresh.fields) EXPECT_EQ(text, "") << static_cast<int>(field);
}

// The refused press at 100000 already starts the ten-second wait. At 109999 only the wait hint
// appears; at 110000 the request goes out and OK is disabled.
TEST_F(GetBackPasswordTest, ARefusedPressStillStartsTheTenSecondWait) {
  Fill(" ", "1985/10/14", "q", "a", "", "");
  dialog.ButtonOKClick();
  ASSERT_EQ(view.hints.size(), 1u);
  EXPECT_EQ(view.hints[0], "帐号输入不正确！！！");
  EXPECT_EQ(view.focus, efAccount);

  Fill("abcd", "1985/10/14", "q", "a", "", "");
  ticks.Advance(9999);
  dialog.ButtonOKClick();
  ASSERT_EQ(view.hints.size(), 2u);
  EXPECT_EQ(view.hints[1], "请稍候10秒后再点确定！！！");
  EXPECT_EQ(gate.Count(), 0u);

  ticks.Advance(1);
  dialog.ButtonOKClick();
  EXPECT_EQ(gate.recoveries.size(), 1u);
  EXPECT_FALSE(view.ok_enabled);
}

// When every question and answer is blank, the press is refused without moving focus. The clock is
// then moved 10000 ms so that the wait started by that refusal does not hide the birthday check.
TEST_F(GetBackPasswordTest, RefusesMissingAnswersAndBirthday) {
  Fill("abcd", "1985/10/14", " ", "", "", "  ");
  dialog.ButtonOKClick();
  ASSERT_EQ(view.hints.size(), 1u);
  EXPECT_EQ(view.hints[0], "密码问答输入不正确！！！");
  EXPECT_FALSE(view.focus.has_value());

  ticks.Advance(10000);
  Fill("abcd", "  ", "q", "a", "", "");
  dialog.ButtonOKClick();
  ASSERT_EQ(view.hints.size(), 2u);
  EXPECT_EQ(view.hints[1], "出生日期输入不正确！！！");
  EXPECT_EQ(view.focus, efBirthDay);
  EXPECT_EQ(gate.Count(), 0u);
  EXPECT_TRUE(view.ok_enabled);
}

// Account, birthday and question 1 are sent trimmed, and each blank answer or question becomes
// "test". The last argument is whatever efPassword holds.
TEST_F(GetBackPasswordTest, FillsEmptyQuestionsAndAnswersWithTest) {
  Fill(" abcd ", " 1985/10/14 ", " 我的小学 ", "", "", "");
  view.fields[efPassword] = "shown";
  dialog.ButtonOKClick();
  ASSERT_EQ(gate.recoveries.size(), 1u);
  EXPECT_EQ(gate.recoveries[0],
            (std::vector<std::string>{"abcd", "我的小学", "test", "test", "test", "1985/10/14", "shown"}));
  EXPECT_TRUE(view.hints.empty());
}

// ---- Design and placement ----

std::set<TEditField> FieldsOf(const TDialogDesign& design) {
  std::set<TEditField> out;
  for (const TEditFieldDesign& f : design.Fields) {
    if (f.Enabled) out.insert(f.Field);
  }
  return out;
}

// For each dialog, the set of fields the logic reads, writes or focuses must equal the enabled
// fields of its design. The new-account dialog's second press, made after the 5000 ms wait, has a
// mismatched confirmation so that the focus call on efConfirm is recorded too.
TEST(AccountDialogDesign, TheLogicUsesOnlyFieldsItsFormHas) {
  RecordingRequests gate;
  ManualClock ticks{100000};
  {
    FakeDialogView view;
    TFrmNewAccount dialog(view, gate, ticks);
    TServerInfo info;
    dialog.Initializa(info);
    view.fields = {{efAccount, "abcd"}, {efPassword, "abcd"}, {efConfirm, "abcd"}};
    dialog.ButtonOKClick();
    view.fields[efConfirm] = "x";
    ticks.Advance(5000);
    dialog.ButtonOKClick();
    EXPECT_EQ(view.touched, FieldsOf(NewAccountDesign()));
  }
  {
    FakeDialogView view;
    TFRMChangePWD dialog(view, gate, ticks);
    view.fields = {{efAccount, "abcd"}, {efPassword, "old1"}, {efNewPassword, "new1"}, {efConfirm, "new1"}};
    dialog.ButtonOKClick();
    EXPECT_EQ(view.touched, FieldsOf(ChangePasswordDesign()));
  }
  {
    FakeDialogView view;
    TfrmGetBackPwd dialog(view, gate, ticks);
    dialog.FormCreate();
    EXPECT_EQ(view.touched, FieldsOf(GetBackPasswordDesign()));
  }
  EXPECT_EQ(NewAccountDesign().Fields.back().Field, efPoer);
  EXPECT_FALSE(NewAccountDesign().Fields.back().Enabled);
}

TEST(DialogPlacement, CentresOverTheMainWindowTruncatingTowardZero) {
  struct Case {
    int left, top, width, height, dlg_width, dlg_height, want_left, want_top;
  };
  // (867 - 268) / 2 = 299.5 becomes 299 and (461 - 367) / 2 = 47. A dialog as large as the window
  // keeps the window's left and top, even a negative one.
  const Case cases[] = {
      {100, 50, 867, 461, 268, 367, 100 + 299, 50 + 47},
      {0, 0, 200, 100, 301, 103, -50, -1},  // -101/2 and -3/2 truncate to -50 and -1
      {-20, 10, 10, 10, 10, 10, -20, 10},
  };
  for (const Case& c : cases) {
    TDialogPosition p = CenteredOver(c.left, c.top, c.width, c.height, c.dlg_width, c.dlg_height);
    EXPECT_EQ(p.Left, c.want_left);
    EXPECT_EQ(p.Top, c.want_top);
  }
}

}  // namespace
}  // namespace brevlin
