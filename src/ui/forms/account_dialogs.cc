/*
 * Ties each account dialog's logic to its form's cancel button; the OK button is wired in the
 * shared AccountDialog base. Opening the new-account dialog first hands the logic the server it is
 * for, and the recovery logic runs its FormCreate once, when the dialog is constructed.
 */
#include "ui/forms/account_dialogs.h"

namespace brevlin::forms {

NewAccountDialog::NewAccountDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                                   const platform::IClock& clock)
    : AccountDialog(loop, NewAccountDesign(), hint_box, gate, clock) {
  form.OnCancel = [this] { logic.clButtonClick(); };
}

kit::ModalResult NewAccountDialog::Open(const kit::Window& main, const TServerInfo& server) {
  logic.Initializa(server);
  return OpenOver(main);
}

ChangePasswordDialog::ChangePasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                                           const platform::IClock& clock)
    : AccountDialog(loop, ChangePasswordDesign(), hint_box, gate, clock) {
  form.OnCancel = [this] { logic.btnCancelClick(); };
}

GetBackPasswordDialog::GetBackPasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                                             const platform::IClock& clock)
    : AccountDialog(loop, GetBackPasswordDesign(), hint_box, gate, clock) {
  form.OnCancel = [this] { logic.btnCancelClick(); };
  logic.FormCreate();
}

}  // namespace brevlin::forms
