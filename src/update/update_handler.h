// What the update tools, the update manager and the update flows need from the
// application object: the status line and the two progress bars of the main window.
// The application object implements IUpdateHandler; tests use a recording fake.
// Texts are UTF-8. All calls arrive on the thread that runs the update (the main thread),
// synchronously, while the update blocks it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/message_type.h"

namespace brevlin {

class TUpdateItem;

class IUpdateHandler {
 public:
  virtual ~IUpdateHandler() = default;

  // The status line (the flows' own start, completion and failure messages).
  virtual void Print(TMessageType MessageType, std::string_view Message) = 0;
  // A status text about one update item; shown like Print(mtNormal, Message).
  virtual void PrintEx(const TUpdateItem& UpdateItem, std::string_view Message) = 0;

  // A file of the update class begins: current bar 0..100 at 0.
  virtual void DoFileBegin() = 0;
  // A file of the update class ends: current bar full, overall bar one step on.
  virtual void DoFileEnd() = 0;
  // Bytes (or pictures) of the running download: current bar 0..Total at Position.
  // Within one download Position never goes backwards.
  virtual void DoProgress(const TUpdateItem& UpdateItem, std::int32_t Total, std::int32_t Position) = 0;
  // An item's transfer begins (current bar 0..AllSize) or ends (overall bar one step on).
  virtual void DoBeginUpdateItem(const TUpdateItem& UpdateItem, std::int32_t AllSize) = 0;
  virtual void DoEndUpdateItem(const TUpdateItem& UpdateItem, std::int32_t AllSize) = 0;

  // An update class starts: overall bar 0..Count at 0 (Count counts every item of the
  // class, enabled or not).
  virtual void DoBeginUpdateClass(std::int32_t Count) = 0;
};

}  // namespace brevlin
