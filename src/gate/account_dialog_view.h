// The small interface between the account dialogs' logic and their drawn forms. Each
// form (new account, change password, recovery) implements it; tests fake it. Texts are
// UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brevlin {

// The edit fields of the three dialogs (each dialog has a subset).
enum TEditField : std::uint8_t {
  efAccount,
  efPassword,
  efConfirm,
  efNewPassword,
  efYourName,
  efBirthDay,
  efQuiz1,
  efAnswer1,
  efQuiz2,
  efAnswer2,
  efEMail,
  efPoer,
};

class IAccountDialogView {
 public:
  virtual ~IAccountDialogView() = default;
  virtual std::string Text(TEditField Field) const = 0;
  virtual void SetText(TEditField Field, std::string_view Text) = 0;
  virtual void SetFocus(TEditField Field) = 0;
  virtual void SetOKEnabled(bool Enabled) = 0;
  // Closes the dialog (a modal dialog returns from its modal loop).
  virtual void Close() = 0;
  // The system's modal message box with this caption, the text and an OK button.
  virtual void ShowMessageBox(std::string_view Caption, std::string_view Text) = 0;
  // The skinned message box (TFrmMessageBox) shown modally with the text as its hint.
  virtual void ShowHintBox(std::string_view Text) = 0;
};

}  // namespace brevlin
