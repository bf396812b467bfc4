// The three account dialogs, each its form joined to its logic. Created once and reused;
// Open* places the dialog over the main window and runs it modally, while the gate's
// replies reach it through `logic` (they may close it or enable OK).
#pragma once

#include "gate/change_password_dialog.h"
#include "gate/get_back_password_dialog.h"
#include "gate/new_account_dialog.h"
#include "ui/forms/account_dialog_form.h"

namespace brevlin::forms {

// A form and the logic that drives it through the form's view.
template <class Logic>
struct AccountDialog {
  AccountDialog(kit::EventLoop& loop, const TDialogDesign& design, HintBoxForm& hint_box, IAccountRequests& gate,
                const platform::IClock& clock)
      : form(loop, design, hint_box), logic(form, gate, clock) {
    form.OnOK = [this] { logic.ButtonOKClick(); };
  }
  // Places the dialog over the main window and runs it modally.
  kit::ModalResult OpenOver(const kit::Window& main) {
    form.PlaceOver(main);
    return form.ShowModal();
  }
  AccountDialogForm form;
  Logic logic;
};

struct NewAccountDialog : AccountDialog<TFrmNewAccount> {
  NewAccountDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate, const platform::IClock& clock);
  kit::ModalResult Open(const kit::Window& main, const TServerInfo& server);
};

struct ChangePasswordDialog : AccountDialog<TFRMChangePWD> {
  ChangePasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                       const platform::IClock& clock);
  kit::ModalResult Open(const kit::Window& main) { return OpenOver(main); }
};

struct GetBackPasswordDialog : AccountDialog<TfrmGetBackPwd> {
  GetBackPasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                        const platform::IClock& clock);
  kit::ModalResult Open(const kit::Window& main) { return OpenOver(main); }
};

}  // namespace brevlin::forms
