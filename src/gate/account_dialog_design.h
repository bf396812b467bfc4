// The design of the account dialogs and the skinned message box: captions, client sizes
// and the edit fields top to bottom with their labels, lengths and hints. The forms that
// draw the dialogs build themselves from these tables; the texts are the ones players
// see (UTF-8).
#pragma once

#include <span>

#include "gate/account_dialog_view.h"

namespace brevlin {

struct TEditFieldDesign {
  TEditField Field;
  const char* Label;    // shown left of the field; empty for none
  int MaxLength;        // characters the field accepts
  bool Masked;          // shown as "*"
  bool Enabled;         // false: greyed out and never read
  bool ReadOnly;        // filled by the program only
  const char* Hint;     // empty for none
  const char* Initial;  // text at creation
};

struct TDialogDesign {
  const char* Caption;
  int ClientWidth, ClientHeight;
  bool StayOnTop;
  std::span<const TEditFieldDesign> Fields;
};

// TFrmNewAccount, TFRMChangePWD, TfrmGetBackPwd.
const TDialogDesign& NewAccountDesign();
const TDialogDesign& ChangePasswordDesign();
const TDialogDesign& GetBackPasswordDesign();

// TFrmMessageBox: centred on the screen, a title label and the hint label (centred,
// word-wrapped, bold, lime) whose design-time caption is HintAtDesign.
struct TMessageBoxDesign {
  int ClientWidth, ClientHeight;
  const char* Title;
  const char* HintAtDesign;
};
const TMessageBoxDesign& MessageBoxDesign();

// Where a dialog opens: centred over the main window, each half-difference truncated
// toward zero (a dialog wider than the main window starts left of it).
struct TDialogPosition {
  int Left, Top;
};
TDialogPosition CenteredOver(int MainLeft, int MainTop, int MainWidth, int MainHeight, int DialogWidth,
                             int DialogHeight);

}  // namespace brevlin
