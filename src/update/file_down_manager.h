// The registry of files fetched on demand (items of type dtDownIfNeed), filled once at
// start-up. Names are keys without regard to ASCII letter case; the first registration
// of a name wins.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "model/server_info_types.h"

namespace brevlin {

enum TFileState : std::uint8_t { ftNormal, ftDowning, ftDowned };

struct TFileItem {
  std::string FileName;  // upper case
  TFileState State = ftNormal;
  std::string Url;
  std::string Path;
  bool Zip = false;
  bool MiniServer = false;
  TupDownKind DownKind = dkHttp;
};

class TFileDownManager {
 public:
  void AddFile(std::string_view AFileName, std::string_view AUrl, TupDownKind ADownKind, bool AZip, bool AMiniServer,
               std::string_view APath);
  // The item registered under AFileName (any letter case); null when there is none.
  const TFileItem* FindFile(std::string_view AFileName) const;
  std::size_t Count() const { return FFiles.size(); }

 private:
  std::map<std::string, TFileItem, std::less<>> FFiles;
};

}  // namespace brevlin
