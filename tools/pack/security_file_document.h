// The operator's protected-file list as brevlin-pack reads it: stricter than the launcher,
// because a list that names no file protects nothing and the game client cannot tell.
#pragma once

#include <string_view>

#include "model/server_items.h"

namespace brevlin::pack {

// Fills `files` from an XML document whose root is TSecurityFiles. Throws UsageError when
// the root is another element or an entry has no FileName (naming the entry by position
// and Name).
void ReadSecurityFileDocument(std::string_view document, TSecurityFiles& files);

}  // namespace brevlin::pack
