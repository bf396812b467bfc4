// Where a request's data lie on the operator's resource site (site_format.h).
//   image part  Data\Vorgue.wzl3  ->  Data/Vorgue/Vorgue.wzl3  (folder, base name, base
//               name again with the extension and part number)
//   file        Wav\Hit.wav.z     ->  Wav/Hit.wav.z
#pragma once

#include <string>
#include <string_view>

#include "mini/mini_res_request.h"

namespace brevlin {

// The site-relative path of a queued request (its name carries the part number or ".z").
std::string SitePathOf(const TMiniResRequest& Request);

// Percent-encodes every byte of a path that is not an unreserved URL character, keeping
// "/" between the folders, so any name reaches the server as the same bytes.
std::string EncodeUrlPath(std::string_view Path);

}  // namespace brevlin
