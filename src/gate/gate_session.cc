/*
 * Connects to the gate of the server the player picks, frames the three account requests onto that
 * connection and turns the gate's replies into dialog updates and message boxes. SelectServer
 * fills TSelectedServer and opens the socket. The socket's four events then drive FConnected,
 * FTryConnecting and the buttons. DoGateRead gathers bytes in FBufferStr and hands each complete
 * frame to HandleGateReply. FCode numbers outgoing frames, and FNewAccount remembers the last
 * registered account for the "taken" reply.
 */
#include "gate/gate_session.h"

#include <asio/error.hpp>

#include "base/frame.h"
#include "base/msg_encoding.h"
#include "crypto/keys.h"
#include "gate/change_password_dialog.h"
#include "gate/gate_messages.h"
#include "gate/get_back_password_dialog.h"
#include "gate/ip_address.h"
#include "gate/new_account_dialog.h"
#include "log/logger.h"
#include "model/server_items.h"
#include "platform/codepage.h"
#include "platform/resolve.h"
#include "stored/gate_texts.h"

namespace brevlin {

namespace texts = stored::gate;

namespace {

// Separates the fields of a text request.
constexpr char kTab = '\t';
// Separates lines inside a message box text, as IGateHost::ShowMessageBox expects.
constexpr char kLineBreak = '\r';

// Joins the parts with tabs and no trailing separator, e.g. {"a", "b", "c"} gives "a\tb\tc"; an
// empty list gives an empty string.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view p : parts) {
    if (!first) out += kTab;
    out += p;
    first = false;
  }
  return out;
}

// Requests carry only the message number; every other header field is zero.
std::string RequestHeader(std::uint16_t MsgId) { return EncodeMsgHeader(MakeMsgHeader(MsgId, 0, 0, 0, 0)); }

// When a connection ends, a message it left without its "!" can never complete. Complete
// replies stay: a read loop suspended under a message box still takes them.
void DropIncompleteTail(std::string& Buffer) {
  // E.g. "#1abc!#2de" keeps "#1abc!"; with no "!" at all the whole buffer is cleared.
  std::size_t last_end = Buffer.rfind('!');
  Buffer.erase(last_end == std::string::npos ? 0 : last_end + 1);
}

}  // namespace

// Picks the player-facing message in DoGateError. not_socket is silent and is also left out of the
// log; timed_out and connection_refused mean the gate is not reachable.
TGateErrorKind ClassifyGateError(std::error_code ErrorCode) {
  if (ErrorCode == asio::error::not_socket) return gkSilent;
  if (ErrorCode == asio::error::timed_out || ErrorCode == asio::error::connection_refused) return gkUnreachable;
  return gkFailed;
}

TGateSession::TGateSession(asio::io_context& io, IGateHost& Host, IServerViews& Views, TSelectedServer& Selected)
    : FHost(Host), FViews(Views), FSelected(Selected), FClientSocket(io) {
  // The session owns the socket, so these handlers route every socket event back to this session's
  // members.
  FClientSocket.OnConnect = [this](TuClientSocket& s) { DoGateConnect(s); };
  FClientSocket.OnDisconnect = [this](TuClientSocket& s) { DoGateDisconnect(s); };
  FClientSocket.OnError = [this](TuClientSocket& s, TErrorEvent e, std::error_code& c) { DoGateError(s, e, c); };
  FClientSocket.OnRead = [this](TuClientSocket& s) { DoGateRead(s); };
}

void TGateSession::SetDialogs(TFrmNewAccount* NewAccount, TFRMChangePWD* ChangePassword,
                              TfrmGetBackPwd* GetBackPassword) {
  FFrmNewAccount = NewAccount;
  FFrmChangePWD = ChangePassword;
  FFrmGetBackPwd = GetBackPassword;
}

// ---- Picking a server ----

void TGateSession::TreeMouseDown(int X, int Y) {
  // No value means the click missed every node and is ignored; a node without an object still goes
  // on and gets the no-server message.
  std::optional<TuCollectionItem*> node = FViews.TreeNodeAt(X, Y);
  if (!node) return;
  SelectServer(*node, true);
}

void TGateSession::ServerComboboxChange() {
  // Combobox changes made while the start-up checks run must not start a connection.
  if (FHost.CheckVer()) return;
  SelectServer(FViews.ComboboxSelection(), false);
}

void TGateSession::SelectServer(TuCollectionItem* Object, bool FromTree) {
  // The buttons stay disabled from here until DoGateConnect enables them, also when the candidate
  // is refused below.
  FHost.SetButtonsEnabled(false);
  auto* Candidate = dynamic_cast<TServerItem*>(Object);
  if (Candidate == nullptr || !Candidate->Selectable()) {
    FHost.Print(mtWaringin, DecryptText(FromTree ? texts::kTreeNoServer : texts::kComboNoServer));
    return;
  }
  // An attempt still in progress is dropped silently here, before the host lookup; Open would
  // otherwise ignore the new target.
  if (FTryConnecting) FClientSocket.Close();
  std::string address = Candidate->Host();
  if (!IsIPAddress(address)) address = platform::ResolveHost(address);
  Candidate->SetActive(true);
  FSelected.Name = Candidate->DisplayName();
  // The key is stored 8-bit, unlike the display name.
  FSelected.Key = platform::Utf8ToAnsi(Candidate->Key());
  FSelected.Host = address;
  FSelected.Port = Candidate->Port();
  // Closing an established connection reports it (connection-lost message, flags and
  // buttons cleared) before the new attempt is marked and announced.
  FClientSocket.Close();
  // Set only after the Close above: a disconnect event there clears both flags, and setting them
  // first would lose this attempt's state.
  FTryConnecting = true;
  FConnected = false;
  FClientSocket.SetAddress(address);
  FClientSocket.SetPort(Candidate->Port());
  FHost.Print(mtWaringin, DecryptText(FromTree ? texts::kTreeConnecting : texts::kComboConnecting));
  // Whatever an earlier connection left belongs to no reply of this one.
  FBufferStr.clear();
  FClientSocket.Open();
}

void TGateSession::Disconnect() {
  // Only an established connection is closed; an attempt in progress is left running.
  if (FConnected) FClientSocket.Close();
}

// ---- Socket events ----

void TGateSession::DoGateConnect(TuClientSocket& Socket) {
  // Guards against an event that arrives after the connection is no longer active.
  if (!Socket.Connected()) return;
  FConnected = true;
  FTryConnecting = false;
  FHost.Print(mtNormal, DecryptText(texts::kConnected));
  FHost.SetButtonsEnabled(true);
}

void TGateSession::DoGateDisconnect(TuClientSocket& /*Socket*/) {
  DropIncompleteTail(FBufferStr);
  // FConnected is read before it is cleared: a lost established connection gets kConnectionLost,
  // otherwise kConnectionClosed.
  FHost.Print(mtError, DecryptText(FConnected ? texts::kConnectionLost : texts::kConnectionClosed));
  FConnected = false;
  FTryConnecting = false;
  FHost.SetButtonsEnabled(false);
}

void TGateSession::DoGateError(TuClientSocket& Socket, TErrorEvent /*ErrorEvent*/, std::error_code& ErrorCode) {
  // Both kinds of failure, connecting or an established link, end here with the socket closed.
  // FConnected is left unchanged.
  FTryConnecting = false;
  DropIncompleteTail(FBufferStr);  // the socket is closed after an error
  TGateErrorKind kind = ClassifyGateError(ErrorCode);
  if (kind != gkSilent) {
    TLogger::AddLog(DecryptText(texts::kLogGateSocketError) + Socket.Address() + ":" + std::to_string(Socket.Port()) +
                    " " + ErrorCode.message() + " (" + std::to_string(ErrorCode.value()) + ")");
  }
  switch (kind) {
    case gkSilent:
      break;
    case gkUnreachable:
      FHost.Print(mtError, DecryptText(texts::kGateUnreachable));
      break;
    case gkFailed:
      FHost.Print(mtError, DecryptText(texts::kConnectFailed));
      break;
  }
  FHost.SetButtonsEnabled(false);
  // ErrorCode is passed by reference, so clearing it tells the socket layer the error was handled.
  ErrorCode.clear();  // handled: the socket layer reports nothing further
}

void TGateSession::DoGateRead(TuClientSocket& Socket) {
  // Replies can arrive split or several per read, so input is appended and only complete frames
  // are taken.
  FBufferStr += Socket.ReceiveText();
  while (FBufferStr.size() >= 2 && FBufferStr.find('!') != std::string::npos) {
    TFrameSplit split = TakeFrame(FBufferStr);
    FBufferStr = std::move(split.Rest);
    // Empty bodies are skipped; anything left after the loop waits in FBufferStr for the next
    // read.
    if (!split.Body.empty()) HandleGateReply(split.Body);
  }
  CapPendingInput(FBufferStr);
}

// ---- Requests ----

void TGateSession::SendGateMessage(std::string_view Body) {
  // Requests made while the link is down are dropped, and FCode does not advance.
  if (!FClientSocket.Active()) return;
  std::string frame;
  // Three extra bytes: "#", the sequence digit and "!".
  frame.reserve(Body.size() + 3);
  frame += '#';
  frame += static_cast<char>('0' + FCode);
  frame += Body;
  frame += '!';
  FClientSocket.SendText(frame);
  // FCode starts at 0, so the first frame carries '0'. After that it cycles 1..9 and never returns
  // to 0: 9 becomes 1.
  FCode = static_cast<std::uint8_t>(FCode + 1 >= 10 ? 1 : FCode + 1);
}

void TGateSession::SendUpdateAccount(const TUserEntry& ue) {
  // Recorded before sending, so a later 505 "taken" reply can name the account. The record's field
  // is already 8-bit.
  FNewAccount = std::string(ue.sAccount.View());
  SendGateMessage(RequestHeader(kMsgNewAccount) + EncodeMsgRecord(&ue, sizeof ue));
}

void TGateSession::SendChgPw(std::string_view sAccount, std::string_view sPasswd, std::string_view sNewPasswd) {
  // The whole tab-joined text is converted to 8-bit at once, after joining.
  std::string text = platform::Utf8ToAnsi(Joined({sAccount, sPasswd, sNewPasswd}));
  SendGateMessage(RequestHeader(kMsgChangePassword) + EncodeMsgText(text));
}

void TGateSession::SendGetBackPassword(std::string_view sAccount, std::string_view sQuest1, std::string_view sAnswer1,
                                       std::string_view sQuest2, std::string_view sAnswer2, std::string_view sBirthDay,
                                       std::string_view sNewPassword) {
  std::string text =
      platform::Utf8ToAnsi(Joined({sAccount, sQuest1, sAnswer1, sQuest2, sAnswer2, sBirthDay, sNewPassword}));
  SendGateMessage(RequestHeader(kMsgGetBackPassword) + EncodeMsgText(text));
}

// ---- Replies ----

void TGateSession::ShowReplyBox(std::string_view Caption, std::string_view Text, TMsgBoxIcon Icon) {
  // The box is modal, so the caller's steps after it wait until the player closes it.
  FHost.ShowMessageBox(Caption, Text, Icon);
}

void TGateSession::HandleGateReply(std::string_view Body) {
  // Bodies starting with "+" are not account replies and are ignored, as are bodies too short for
  // a header.
  if (!Body.empty() && Body.front() == '+') return;
  if (Body.size() < kEncodedMsgHeaderSize) return;
  TMsgHeader header = DecodeMsgHeader(Body.substr(0, kEncodedMsgHeaderSize));
  std::string_view payload = Body.substr(kEncodedMsgHeaderSize);
  // Message numbers outside 504..509 fall to the default and are ignored.
  switch (header.MsgId) {
    case kMsgNewAccountOk: {
      std::string text = DecryptText(texts::kRegisterOkLine1) + kLineBreak + DecryptText(texts::kRegisterOkLine2) +
                         kLineBreak + DecryptText(texts::kRegisterOkLine3);
      ShowReplyBox(DecryptText(texts::kRegisterOkCaption), text);
      // The dialog closes only after the player dismisses the modal box.
      if (FFrmNewAccount) FFrmNewAccount->Close();
      break;
    }
    case kMsgNewAccountFail: {
      std::string text;
      switch (header.Status) {
        case kNewAccountForbidden:
          text = DecryptText(texts::kRegisterFailForbidden);
          break;
        case kNewAccountTaken: {
          text = DecryptText(texts::kRegisterFailTaken);
          std::size_t at = text.find("%s");
          // Only the first "%s" is replaced, with the remembered 8-bit account converted back to
          // UTF-8.
          if (at != std::string::npos) text.replace(at, 2, platform::AnsiToUtf8(FNewAccount));
          break;
        }
        case kNewAccountRefused:
          text = DecryptText(texts::kRegisterFailRefused);
          break;
        default:
          text = DecryptText(texts::kRegisterFailCode) + std::to_string(header.Status);
      }
      ShowReplyBox(DecryptText(texts::kRegisterFailCaption), text);
      // Re-enables OK so the player can correct the form and try again.
      if (FFrmNewAccount) FFrmNewAccount->EnableOK();
      break;
    }
    case kMsgChangePasswordOk:
      // Here the dialog closes before the box is shown, the reverse of the new-account order.
      if (FFrmChangePWD) FFrmChangePWD->Close();
      ShowReplyBox(DecryptText(texts::kChangeOkCaption), DecryptText(texts::kChangeOk));
      break;
    case kMsgChangePasswordFail: {
      if (FFrmChangePWD) FFrmChangePWD->EnableOK();
      // Unknown status values share the generic failure text.
      std::string_view stored = header.Status == kChangePasswordLocked      ? texts::kChangeFailLocked
                                : header.Status == kChangePasswordWrong     ? texts::kChangeFailWrongPassword
                                : header.Status == kChangePasswordNoAccount ? texts::kChangeFailNoAccount
                                                                            : texts::kChangeFailOther;
      ShowReplyBox(DecryptText(texts::kChangeFailCaption), DecryptText(stored));
      break;
    }
    case kMsgGetBackPasswordOk:
      // The payload is decoded and shown in the dialog's password field. OK stays disabled.
      if (FFrmGetBackPwd) FFrmGetBackPwd->ShowRecoveredPassword(platform::AnsiToUtf8(DecodeMsgText(payload)));
      ShowReplyBox(DecryptText(texts::kRecoverOkCaption), DecryptText(texts::kRecoverOk));
      break;
    case kMsgGetBackPasswordFail: {
      if (FFrmGetBackPwd) FFrmGetBackPwd->EnableOK();
      std::string text;
      switch (header.Status) {
        case kGetBackPasswordMismatch:
          text = DecryptText(texts::kRecoverFailMismatch);
          break;
        case kGetBackPasswordLocked:
          text = DecryptText(texts::kRecoverFailLockedLine1) + kLineBreak + DecryptText(texts::kRecoverFailLockedLine2);
          break;
        case kGetBackPasswordWrongAnswer:
          text = DecryptText(texts::kRecoverFailWrongAnswer);
          break;
        case kGetBackPasswordNoAccount:
          text = DecryptText(texts::kRecoverFailNoAccount);
          break;
        default:
          text = DecryptText(texts::kRecoverFailOther);
      }
      // Only recovery failures use the error icon.
      ShowReplyBox(DecryptText(texts::kRecoverFailCaption), text, miError);
      break;
    }
    default:
      break;
  }
}

}  // namespace brevlin
