// An IUpdateHandler that writes down every call, one line each, for tests to compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/server_items.h"
#include "update/update_handler.h"

namespace brevlin::testing {

// Keeps two logs. calls holds one text line per call except progress, in call order; progress
// holds each DoProgress report as a record.
class RecordingHandler : public IUpdateHandler {
 public:
  void Print(TMessageType MessageType, std::string_view Message) override {
    // The message type is written as its number.
    calls.push_back("Print " + std::to_string(MessageType) + " " + std::string(Message));
  }
  // Only the message is kept, so a test cannot tell which item a PrintEx line was for.
  void PrintEx(const TUpdateItem&, std::string_view Message) override { calls.push_back(std::string(Message)); }
  void DoFileBegin() override { calls.push_back("FileBegin"); }
  void DoFileEnd() override { calls.push_back("FileEnd"); }
  // Progress goes to its own list, which keeps calls free of the many reports a transfer makes.
  void DoProgress(const TUpdateItem& Item, std::int32_t Total, std::int32_t Position) override {
    progress.push_back({Item.FileName(), Total, Position});
  }
  void DoBeginUpdateItem(const TUpdateItem& Item, std::int32_t AllSize) override {
    calls.push_back("BeginItem " + Item.FileName() + " " + std::to_string(AllSize));
  }
  void DoEndUpdateItem(const TUpdateItem& Item, std::int32_t AllSize) override {
    calls.push_back("EndItem " + Item.FileName() + " " + std::to_string(AllSize));
  }
  void DoBeginUpdateClass(std::int32_t Count) override { calls.push_back("BeginClass " + std::to_string(Count)); }

  struct Progress {
    std::string file;
    std::int32_t total;
    std::int32_t position;
  };
  std::vector<std::string> calls;  // everything but progress
  std::vector<Progress> progress;
};

}  // namespace brevlin::testing
