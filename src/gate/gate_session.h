// The login-gate connection of the application object: picking a server connects to its
// gate; the three account requests go out over that connection, framed
// "#" <sequence digit> <encoded header> <encoded body> "!"; the gate's replies
// ("#" <encoded header> <encoded body> "!", messages 504..509) update the account dialogs
// and are shown to the player. Everything runs on the main event loop.
//
// Passwords travel in the requests (the gate's wire format) but never reach the status
// line or a log line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "gate/account_requests.h"
#include "gate/client_socket.h"
#include "gate/gate_host.h"
#include "state/launcher_state.h"

namespace asio {
class io_context;
}

namespace brevlin {

class TFrmNewAccount;
class TFRMChangePWD;
class TfrmGetBackPwd;
class TuCollectionItem;

// The three ways a socket error is reported to the player.
enum TGateErrorKind : std::uint8_t {
  gkSilent,       // not a socket (the handle is already gone): no message
  gkUnreachable,  // timed out or refused: the gate is not there
  gkFailed,       // anything else
};
TGateErrorKind ClassifyGateError(std::error_code ErrorCode);

class TGateSession : public IAccountRequests {
 public:
  // Selected receives the server the player picks (what the game client is started for).
  TGateSession(asio::io_context& io, IGateHost& Host, IServerViews& Views, TSelectedServer& Selected);
  TGateSession(const TGateSession&) = delete;
  TGateSession& operator=(const TGateSession&) = delete;

  // The dialogs the replies act on (any may be null).
  void SetDialogs(TFrmNewAccount* NewAccount, TFRMChangePWD* ChangePassword, TfrmGetBackPwd* GetBackPassword);

  // Server tree and combobox events.
  void TreeMouseDown(int X, int Y);
  void ServerComboboxChange();
  void TreeChangeNode() {}

  // The account requests; dropped silently while the connection is down.
  void SendUpdateAccount(const TUserEntry& ue) override;
  void SendChgPw(std::string_view sAccount, std::string_view sPasswd, std::string_view sNewPasswd) override;
  void SendGetBackPassword(std::string_view sAccount, std::string_view sQuest1, std::string_view sAnswer1,
                           std::string_view sQuest2, std::string_view sAnswer2, std::string_view sBirthDay,
                           std::string_view sNewPassword) override;
  // Frames one request body (8-bit text) with the sequence digit and sends it.
  void SendGateMessage(std::string_view Body);

  // Socket events.
  void DoGateConnect(TuClientSocket& Socket);
  void DoGateDisconnect(TuClientSocket& Socket);
  void DoGateError(TuClientSocket& Socket, TErrorEvent ErrorEvent, std::error_code& ErrorCode);
  void DoGateRead(TuClientSocket& Socket);
  // Acts on one reply body (8-bit text between the frame marks).
  void HandleGateReply(std::string_view Body);

  // Closes the connection (the launcher is closing).
  void Disconnect();

  bool Connected() const { return FConnected; }
  bool TryConnecting() const { return FTryConnecting; }
  std::uint8_t Code() const { return FCode; }
  const std::string& BufferStr() const { return FBufferStr; }
  TuClientSocket& ClientSocket() { return FClientSocket; }

 private:
  void SelectServer(TuCollectionItem* Object, bool FromTree);
  void ShowReplyBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon = miNone);

  IGateHost& FHost;
  IServerViews& FViews;
  TSelectedServer& FSelected;
  TuClientSocket FClientSocket;
  bool FConnected = false;
  bool FTryConnecting = false;
  std::uint8_t FCode = 0;
  std::string FBufferStr;   // 8-bit text received and not yet taken as messages
  std::string FNewAccount;  // 8-bit account name of the last new-account request
  TFrmNewAccount* FFrmNewAccount = nullptr;
  TFRMChangePWD* FFrmChangePWD = nullptr;
  TfrmGetBackPwd* FFrmGetBackPwd = nullptr;
};

}  // namespace brevlin
