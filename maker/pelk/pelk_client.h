// Client: the viewing side of the relay. Pelk_Login connects to another
// client's forwarding server over TLS, checks the server's certificate against
// the one it presented before (its first login remembers it), and logs in;
// the invitations go to it as requests, and its answers, data and notices come
// back as the program's messages and callbacks. A connection that ends posts
// WM_RELAY_SERVER_CLOSED.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pelk/pelk.h"
#include "pelk/pelk_auth.h"
#include "pelk/pelk_link.h"

namespace pelk {

class Engine;
class PayloadReader;

class Client : public LinkHandler {
 public:
  explicit Client(Engine& engine) : engine_(engine) {}
  ~Client() override { LogOutAll(); }

  LONG Login(const char* ipAddr, LONG port, const char* userName, const char* password);
  // Why the calling thread's last Login returned 0 (PELK_LOGIN_*), with a text
  // for the log.
  static LONG LastLoginError();
  static std::string LastLoginErrorText();
  LONG LogOut(LONG login);
  void LogOutAll();
  LONG IsInnerIp(LONG login);

  LONG InviteDeviceList(LONG login);
  LONG InviteDeviceVideo(LONG login, const char* key, LONG stream, LONG channel);
  LONG InviteCloseDeviceVideo(LONG login, const char* key, LONG stream, LONG channel);
  LONG InviteReplaySearch(LONG login, const ReplaySearchRequest& request);
  LONG InviteReplaySearchByDate(LONG login, const char* key, LONG channel, int year, int month, int day);
  LONG InviteReplayStart(LONG login, const char* key, LONG stream, LONG channel, LONG kind, const char* path);
  LONG InviteDloadStart(LONG login, const char* key, LONG stream, LONG channel, LONG kind, const char* path);
  LONG InviteReplayStartByDate(LONG login, const ReplayByDateRequest& request);
  // A file replay's control: what (control code, key-table entry, serving
  // speed) and value, by its session words.
  LONG ReplayControl(LONG login, DWORD session2, uint32_t what, DWORD value);
  // A day replay's control, by key and channel.
  LONG ByDateControl(LONG login, const char* key, LONG channel, uint32_t what, DWORD value);
  LONG InviteDloadStop(LONG login, const char* key, const char* path);
  LONG SendRecord(LONG login, uint16_t type, const void* record, size_t size);

  size_t Logins() const;
  // For tests that hand a server's frames to OnFrame themselves: takes the
  // link as a logged-in login (its handle the link's id) without starting its threads.
  void AdoptLogin(std::shared_ptr<Link> link);

  void OnSecured(Link& link) override;
  void OnFrame(Link& link, uint16_t type, const uint8_t* payload, size_t length) override;
  void OnClosed(Link& link) override;

 private:
  enum class Kind { kDeviceList, kSearch, kSearchDate, kReplay, kByDate, kDownload };
  struct Pending {
    Kind kind = Kind::kDeviceList;
    std::string key;
    DWORD stream = 0;
    DWORD channel = 0;
    std::string path;
    bool stopped = false;  // stopped before the server opened it
  };
  struct Session {
    Kind kind = Kind::kReplay;
    uint32_t rid = 0;
    std::string key;
    DWORD stream = 0;
    DWORD channel = 0;
    std::string path;
    DWORD handle = 0;  // the server's relay handle word
    uint64_t size = 0;
  };
  // A login under way, by its link's id: its exchange runs on the link's thread.
  struct Attempt {
    std::string server;  // "address:port"
    std::string user;
    std::string password;
    std::string configFolder;
    std::weak_ptr<Link> link;
    Nonce clientNonce{};
    bool done = false;
    bool abandoned = false;  // Login gave up waiting
    LONG error = PELK_LOGIN_UNREACHABLE;
    std::string errorText;
    uint32_t status = 0;
  };

  struct LoginState {
    std::shared_ptr<Link> link;
    bool serverStopping = false;  // the server said it stops: its end is no failure
    uint32_t nextRid = 1;
    std::map<uint32_t, Pending> pending;   // by request id
    std::map<uint32_t, Session> sessions;  // by session word
  };

  // The login exchange on the link's thread.
  void LoginFrame(Link& link, Attempt& attempt, uint16_t type, const uint8_t* payload, size_t length);
  // Ends the attempt (under mutex_); a successful one becomes a login.
  void EndAttempt(Link& link, Attempt& attempt, LONG error, const std::string& text);

  // The login's state, under mutex_; null when the login is gone.
  LoginState* Find(LONG login) {
    auto found = logins_.find(login);
    return found == logins_.end() ? nullptr : &found->second;
  }
  // Sends a frame on the login's connection; false when there is none.
  bool Send(LONG login, std::vector<uint8_t> frame);
  // Registers a pending request and returns its id (0: no such login).
  uint32_t AddPending(LONG login, const Pending& pending);
  // A copy of the login's session of that word (erased when `erase`); false when none.
  bool TakeSession(LONG login, DWORD word, Session* out, bool erase);

  // A server's frame after the login (pelk_client_frames.cpp): the decoder of
  // its type reads it, or it is skipped with a log line.
  void Dispatch(LONG login, uint16_t type, const uint8_t* payload, size_t length);
  // A decoder of one frame type of the server's, or of types that share one
  // decoding, given the frame's type and payload.
  using FrameDecoder = void (Client::*)(LONG login, uint16_t type, PayloadReader& reader);
  // The decoder of a frame type; null for a type no server sends after the login.
  static FrameDecoder DecoderOf(uint16_t type);
  void DecodePing(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeDeviceList(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeVideoAnswer(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeVideoFrame(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeSessionOpened(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeSearchResult(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeSearchDateResult(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeReplayStartResult(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeDownloadStartResult(LONG login, uint16_t type, PayloadReader& reader);
  // REPLAY_DATA, BYDATE_DATA and DOWNLOAD_DATA: a session's data to its callback.
  void DecodeSessionData(LONG login, uint16_t type, PayloadReader& reader);
  // REPLAY_END, BYDATE_END and DOWNLOAD_END: the session ends.
  void DecodeSessionEnd(LONG login, uint16_t type, PayloadReader& reader);
  void DecodePresetList(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeDeviceState(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeDeviceListChanged(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeAlarm(LONG login, uint16_t type, PayloadReader& reader);
  void DecodeServerStopping(LONG login, uint16_t type, PayloadReader& reader);

  Engine& engine_;
  mutable std::mutex mutex_;
  std::condition_variable attemptsCv_;
  std::map<LONG, LoginState> logins_;                      // by login handle (= the link's id)
  std::map<uint32_t, std::shared_ptr<Attempt>> attempts_;  // by link id
};

// The serving table's speed code for a requester's speed code.
DWORD ServingSpeed(LONG requesterSpeed);

}  // namespace pelk
