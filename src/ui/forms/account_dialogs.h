// The three account dialogs, each its form joined to its logic. Created once and reused;
// Open* places the dialog over the main window and runs it modally, while the gate's
// replies reach it through `logic` (they may close it or enable OK).
#pragma once

#include "gate/change_password_dialog.h"
#include "gate/get_back_password_dialog.h"
#include "gate/new_account_dialog.h"
#include "ui/forms/account_dialog_form.h"

namespace brevlin::forms {

struct NewAccountDialog {
  NewAccountDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate, const platform::IClock& clock);
  kit::ModalResult Open(const kit::Window& main, const TServerInfo& server);
  AccountDialogForm form;
  TFrmNewAccount logic;
};

struct ChangePasswordDialog {
  ChangePasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                       const platform::IClock& clock);
  kit::ModalResult Open(const kit::Window& main);
  AccountDialogForm form;
  TFRMChangePWD logic;
};

struct GetBackPasswordDialog {
  GetBackPasswordDialog(kit::EventLoop& loop, HintBoxForm& hint_box, IAccountRequests& gate,
                        const platform::IClock& clock);
  kit::ModalResult Open(const kit::Window& main);
  AccountDialogForm form;
  TfrmGetBackPwd logic;
};

}  // namespace brevlin::forms
