// What the login-gate session needs from the application object and its main window.
// The application object implements IGateHost; the main window (its server tree and
// server combobox) implements IServerViews. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/message_type.h"

namespace brevlin {

class TuCollectionItem;

enum TMsgBoxIcon : std::uint8_t { miNone, miError };

class IGateHost {
 public:
  virtual ~IGateHost() = default;
  // The status line.
  virtual void Print(TMessageType MessageType, std::string_view Message) = 0;
  // Enables or disables the start, register, change-password and recovery buttons.
  virtual void SetButtonsEnabled(bool Enabled) = 0;
  // True while the start-up checks run; the server combobox is ignored meanwhile.
  virtual bool CheckVer() const = 0;
  // The system's modal message box with an OK button. Lines of Text are separated by "\r".
  virtual void ShowMessageBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) = 0;
};

class IServerViews {
 public:
  virtual ~IServerViews() = default;
  // The object of the server tree's node at a point of its client area: no value when no
  // node is there; null for a node without an object. Server nodes hold their TServerItem.
  virtual std::optional<TuCollectionItem*> TreeNodeAt(int X, int Y) = 0;
  // The object of the server combobox's selected entry; null when no entry is selected.
  virtual TuCollectionItem* ComboboxSelection() = 0;
};

}  // namespace brevlin
