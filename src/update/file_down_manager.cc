/*
 * Registers on-demand files in an ordered map keyed by the ASCII upper-cased name, so AddFile and
 * FindFile find the same entry whatever letter case callers use.
 */
#include "update/file_down_manager.h"

#include "base/text.h"

namespace brevlin {

void TFileDownManager::AddFile(std::string_view AFileName, std::string_view AUrl, TupDownKind ADownKind, bool AZip,
                               bool AMiniServer, std::string_view APath) {
  std::string key = UpperAscii(AFileName);
  if (FFiles.contains(key)) return;
  // Every item starts as ftNormal, and its FileName is the upper-cased key, not the caller's
  // spelling.
  TFileItem item{key, ftNormal, std::string(AUrl), std::string(APath), AZip, AMiniServer, ADownKind};
  FFiles.emplace(std::move(key), std::move(item));
}

const TFileItem* TFileDownManager::FindFile(std::string_view AFileName) const {
  auto it = FFiles.find(UpperAscii(AFileName));
  return it == FFiles.end() ? nullptr : &it->second;
}

}  // namespace brevlin
