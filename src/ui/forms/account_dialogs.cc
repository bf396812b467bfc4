#include "ui/forms/account_dialogs.h"

namespace brevlin::forms {
namespace {

kit::ModalResult OpenOver(AccountDialogForm& form, const kit::Window& main) {
  form.PlaceOver(main);
  return form.ShowModal();
}

}  // namespace

NewAccountDialog::NewAccountDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                                   const platform::IClock& clock)
    : form(loop, NewAccountDesign(), hint_box), logic(form, gate, clock) {
  form.OnOK = [this] { logic.ButtonOKClick(); };
  form.OnCancel = [this] { logic.clButtonClick(); };
}

kit::ModalResult NewAccountDialog::Open(const kit::Window& main, const TServerInfo& server) {
  logic.Initializa(server);
  return OpenOver(form, main);
}

ChangePasswordDialog::ChangePasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                                           const platform::IClock& clock)
    : form(loop, ChangePasswordDesign(), hint_box), logic(form, gate, clock) {
  form.OnOK = [this] { logic.ButtonOKClick(); };
  form.OnCancel = [this] { logic.btnCancelClick(); };
}

kit::ModalResult ChangePasswordDialog::Open(const kit::Window& main) { return OpenOver(form, main); }

GetBackPasswordDialog::GetBackPasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                                             const platform::IClock& clock)
    : form(loop, GetBackPasswordDesign(), hint_box), logic(form, gate, clock) {
  form.OnOK = [this] { logic.ButtonOKClick(); };
  form.OnCancel = [this] { logic.btnCancelClick(); };
  logic.FormCreate();
}

kit::ModalResult GetBackPasswordDialog::Open(const kit::Window& main) { return OpenOver(form, main); }

}  // namespace brevlin::forms
