// What the update tests share: a game folder, a loopback site, a server information
// with update items, and the digest texts of contents.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "base/text.h"
#include "crypto/md5.h"
#include "model/server_info.h"
#include "recording_handler.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "update/update_manager.h"

namespace brevlin::testing {

inline std::string Md5Of(std::string_view content) {
  // Gives the hex digest of the content's bytes; the decision test treats this form as the
  // lower-case one.
  return Md5Hex(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

// Gives the upper-case form of a digest, for checking that comparisons ignore letter case.
inline std::string UpperHex(std::string_view text) { return UpperAscii(text); }

// Builds a reply with the given body and status 200 unless a test asks for another.
inline HttpReply Served(std::string body, int status = 200) {
  HttpReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Tests fill this positionally, so field order is part of its use: name, url, code, path, zip,
// kind, class, enabled.
struct ItemSpec {
  std::string file_name;
  std::string url;
  std::string code;
  std::string path;
  bool zip = false;
  TupDownKind kind = dkHttp;
  TutDownType type = dtSystem;
  bool enable = true;
};

class UpdateTest : public ::testing::Test {
 protected:
  TUpdateItem& Add(const ItemSpec& spec) {
    // Name and file name are both set from file_name. The returned reference lets a test read the
    // item after a run.
    TUpdateItem& item = info_.UpdateItems().Add();
    item.SetName(spec.file_name);
    item.SetFileName(spec.file_name);
    item.SetUrl(spec.url);
    item.SetCode(spec.code);
    item.SetPath(spec.path);
    item.SetZip(spec.zip);
    item.SetDownKind(spec.kind);
    item.SetDownType(spec.type);
    item.SetEnable(spec.enable);
    return item;
  }
  // Runs the manager over one class and returns the outcomes in item order.
  std::vector<std::pair<std::string, TUpdateItemOutcome>> Run(TutDownType type = dtSystem, bool dry = false) {
    // A fresh manager is built per call, over the fixture's items, handler and hosts.
    TUpdateManager manager(info_, &handler_, hosts_);
    manager.SetHomePath(game_.path());
    manager.SetDryRun(dry);
    std::vector<std::pair<std::string, TUpdateItemOutcome>> outcomes;
    // Outcomes are collected as each item ends, so their order is the order in which the manager
    // ran the items.
    manager.OnItemDone = [&](const TUpdateItem& item, const TUpdateItemOutcome& outcome) {
      outcomes.emplace_back(item.FileName(), outcome);
    };
    manager.DownloadBy(type);
    return outcomes;
  }

  TempDir game_;
  HttpTestServer site_;
  TServerInfo info_;
  RecordingHandler handler_;
  // Declared after site_, so the server exists when its URL is taken. Both hosts point at the
  // site's root.
  UpdateHosts hosts_{site_.Url(""), site_.Url("")};
};

}  // namespace brevlin::testing
