// Test doubles for the gate session and the account dialogs: an application object that
// records the status line, the buttons and the message boxes; server views; a dialog
// form; a request recorder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gate/account_dialog_view.h"
#include "gate/account_requests.h"
#include "gate/gate_host.h"

namespace brevlin::testing {

// One message box as shown. The icon is set only by FakeHost; FakeDialogView leaves it at miNone.
struct Box {
  std::string caption, text;
  TMsgBoxIcon icon = miNone;
};

class FakeHost : public IGateHost {
 public:
  void Print(TMessageType type, std::string_view message) override { prints.emplace_back(type, message); }
  void SetButtonsEnabled(bool enabled) override {
    buttons_enabled = enabled;
    button_changes.push_back(enabled);
  }
  bool CheckVer() const override { return check_ver; }
  void ShowMessageBox(std::string_view caption, std::string_view text, TMsgBoxIcon icon) override {
    boxes.push_back({std::string(caption), std::string(text), icon});
    // The box is recorded before the hook runs, so the hook already sees it in `boxes`.
    if (while_box_shown) while_box_shown();
  }

  std::vector<std::pair<TMessageType, std::string>> prints;
  // Runs while a box is up, as the nested loop of a modal box would.
  std::function<void()> while_box_shown;
  // The full history of enable and disable calls, while `buttons_enabled` holds only the latest
  // one.
  std::vector<bool> button_changes;
  bool buttons_enabled = false;
  bool check_ver = false;
  std::vector<Box> boxes;
};

class FakeServerViews : public IServerViews {
 public:
  // The optional tells apart a position with no node (nullopt) from a node whose object is null;
  // both cases occur in the tests.
  std::optional<TuCollectionItem*> TreeNodeAt(int X, int Y) override {
    auto it = tree.find({X, Y});
    if (it == tree.end()) return std::nullopt;
    return it->second;
  }
  TuCollectionItem* ComboboxSelection() override { return combobox; }

  std::map<std::pair<int, int>, TuCollectionItem*> tree;  // node objects by position
  TuCollectionItem* combobox = nullptr;
};

class FakeDialogView : public IAccountDialogView {
 public:
  // A read of a field that was never set returns an empty string but still counts as touched.
  // `touched` is mutable because Text is const.
  std::string Text(TEditField field) const override {
    touched.insert(field);
    auto it = fields.find(field);
    return it == fields.end() ? std::string() : it->second;
  }
  void SetText(TEditField field, std::string_view text) override {
    touched.insert(field);
    fields[field] = std::string(text);
  }
  void SetFocus(TEditField field) override {
    touched.insert(field);
    focus = field;
  }
  // Enabling OK, closing and showing boxes do not touch any field, so the design check sees only
  // field reads, writes and focus calls.
  void SetOKEnabled(bool enabled) override { ok_enabled = enabled; }
  void Close() override { ++closed; }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    boxes.push_back({std::string(caption), std::string(text)});
  }
  void ShowHintBox(std::string_view text) override { hints.emplace_back(text); }

  std::map<TEditField, std::string> fields;
  mutable std::set<TEditField> touched;  // every field the logic read, wrote or focused
  std::optional<TEditField> focus;
  // OK starts enabled, as a freshly shown form would.
  bool ok_enabled = true;
  int closed = 0;
  std::vector<Box> boxes;
  std::vector<std::string> hints;
};

// Records the requests instead of sending them.
class RecordingRequests : public IAccountRequests {
 public:
  void SendUpdateAccount(const TUserEntry& ue) override { entries.push_back(ue); }
  void SendChgPw(std::string_view a, std::string_view p, std::string_view n) override {
    changes.push_back({std::string(a), std::string(p), std::string(n)});
  }
  void SendGetBackPassword(std::string_view a, std::string_view q1, std::string_view a1, std::string_view q2,
                           std::string_view a2, std::string_view b, std::string_view p) override {
    recoveries.push_back({std::string(a), std::string(q1), std::string(a1), std::string(q2), std::string(a2),
                          std::string(b), std::string(p)});
  }
  // The number of requests of all three kinds, used to show that nothing was sent.
  std::size_t Count() const { return entries.size() + changes.size() + recoveries.size(); }

  std::vector<TUserEntry> entries;
  std::vector<std::vector<std::string>> changes;
  std::vector<std::vector<std::string>> recoveries;
};

}  // namespace brevlin::testing
