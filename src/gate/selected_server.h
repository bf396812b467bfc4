// The server the player picked last: what the game client is started for. Written when
// a server is selected (the login-gate connection), read by the game launch. Main
// thread only.
#pragma once

#include <string>

namespace brevlin {

inline std::string SelServerName;  // the server's DisplayName (UTF-8)
inline std::string SelServerKey;   // the server's Key as 8-bit (code page 936) text
inline std::string SelServerHost;  // the address actually connected to, after resolution
inline int SelServerPort = 0;

}  // namespace brevlin
