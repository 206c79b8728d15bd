/*
 * Implements the login dialog's rules without its window. It turns typed passwords into digests,
 * checks the input, and matches local accounts, filling g_nCurRights from the account's role. It
 * keeps the saved logins in g_lstLoginInfo and writes them through SaveUserInfo. A cloud login
 * runs one CloudLogin exchange and replaces g_lstDevInfo with the devices in the XML answer. The
 * functions share the current-user globals (g_szCurUser, g_szCurPassword, g_nCurRights,
 * g_nLoginType), so SetCurrentUser must follow a successful CheckLocalLogin to keep the rights
 * that check computed.
 */
#include "core/login/login_logic.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/devices/cloud_device.h"
#include "core/login/cloud_client.h"
#include "core/logs/client_log.h"
#include "core/program/startup_settings.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "core/text/text_convert.h"
#include "platform/text/bounded_xml.h"

int g_bCmdAutoLogin = 0;
int g_bUseLoginSvr = 0;
// Its 64 bytes set the limit in CheckServerInput and the buffer size given to inet_ntop.
char g_szLoginSvrIp[64] = {};
int g_nLoginSvrPort = 0;
char g_szCloudSvrAddr[260] = {};

namespace {

// One bound shared by user names and passwords in CheckLoginInput.
constexpr size_t kMaxNameLength = 32;
// The length of the hex MD5 text; AttemptDigest, CloudDigest and SaveLoginInfo take text of this
// length as a digest already.
constexpr size_t kDigestLength = 32;
constexpr size_t kMaxSavedLogins = 5;

std::string Md5Upper(const std::string& text) {
  // Room for the 32 hex characters of the digest plus the terminator.
  char out[33];
  Md5UpperHex(text.c_str(), out);
  return out;
}

std::string Upper(std::string text) {
  // The cast to unsigned char keeps bytes above 127 out of toupper's undefined negative range.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const char* ChildText(const TiXmlElement* parent, const char* name) {
  return GetNodeText(parent->FirstChildElement(name));
}

// One device of the account's list into `device`; false when it has no address.
bool ReadCloudDevice(const TiXmlElement* node, DevInfo* device) {
  // A listed device without "devip" is dropped. The fixed resolution and group below are set on
  // every kept device, whatever the answer says.
  if (*ChildText(node, "devip") == '\0') return false;
  ReadCloudDeviceFields(node, device);
  device->WebPort = std::atoi(ChildText(node, "devwebport"));
  device->VideoPort = std::atoi(ChildText(node, "devvideoport"));
  CopyFixedText(device->DefRes, "cif");
  CopyFixedText(device->Resolution, "cif");
  CopyFixedText(device->GroupName, "Default");
  return true;
}

}  // namespace

int ResolveLoginServerAddress(const std::string& host) {
  addrinfo hints{};
  // IPv4 only, and only the first result is kept, so a host with several addresses always yields
  // the resolver's first one.
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  const int error = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (error != 0 || list == nullptr) {
    if (list != nullptr) freeaddrinfo(list);
    // A success code with an empty list is still reported as a failure (EAI_NONAME), so callers
    // never see 0 without a filled address.
    return error != 0 ? error : EAI_NONAME;
  }
  // A dotted IPv4 address takes at most 16 bytes, well within the 64 given.
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, g_szLoginSvrIp, sizeof g_szLoginSvrIp);
  freeaddrinfo(list);
  return 0;
}

std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // Example: "  ab \n" gives first 2 and last 3, so substr(2, 2) is "ab"; an all-blank text
  // returned empty above.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

LoginInfo* FindSavedLogin(const std::string& userName) {
  for (LoginInfo& login : g_lstLoginInfo) {
    if (userName == login.UserName) return &login;
  }
  return nullptr;
}

std::string LoggedInSavePath() {
  const LoginInfo* login = FindSavedLogin(FixedText(g_szCurUser));
  return login != nullptr ? FixedText(login->SavePath) : std::string();
}

std::string AttemptDigest(const std::string& userName, const std::string& password, bool lockMode) {
  const LoginInfo* saved = FindSavedLogin(userName);
  if (saved != nullptr && !lockMode &&
      ((saved->SaveFlg != 0 && password.size() == kDigestLength) || g_bCmdAutoLogin != 0)) {
    return password;
  }
  return Md5Upper(password);
}

std::string CloudDigest(const std::string& password) {
  // Example: "abc" is hashed, while a 32- or 40-character text is sent as it is.
  return password.size() < kDigestLength ? Md5Upper(password) : password;
}

int CheckLoginInput(const std::string& userName, const std::string& password) {
  // The checks run name first, so an empty name and an empty password together report only 223.
  if (userName.empty()) return kMsgNoUserName;
  if (userName.size() > kMaxNameLength) return kMsgUserNameTooLong;
  if (password.empty()) return kMsgNoPassword;
  if (password.size() > kMaxNameLength) return kMsgPasswordTooLong;
  return kMsgLoginOk;
}

int CheckServerInput(const std::string& address, const std::string& port) {
  if (address.empty()) return kMsgNoServerAddress;
  if (port.empty()) return kMsgNoServerPort;
  // The terminator needs a byte, so 63 characters pass and 64 are refused.
  if (address.size() >= sizeof g_szLoginSvrIp) return kMsgServerAddressTooLong;
  return kMsgLoginOk;
}

int CheckLockPassword(const std::string& userName, const std::string& digest) {
  if (userName != g_szCurUser) return kMsgNoSuchUser;
  // The name must match exactly, but the digest comparison ignores letter case, unlike
  // CheckLocalLogin.
  return Upper(g_szCurPassword) == Upper(digest) ? kMsgLoginOk : kMsgWrongPassword;
}

void SetUserRights(const std::string& roleName) {
  // Clearing first makes an unknown role leave every right at 0.
  std::fill(std::begin(g_nCurRights), std::end(g_nCurRights), 0);
  for (const RoleInfo& role : g_lstRoleInfo) {
    if (roleName != role.RoleName) continue;
    // This order maps the role's fields to g_nCurRights indices 0 to 6; the first role with the
    // name wins.
    const int rights[kRightCount] = {role.SurPTZ,      role.Alarm,    role.Record,  role.PTZ,
                                     role.UserManager, role.HighLeve, role.Reserved};
    std::copy(std::begin(rights), std::end(rights), g_nCurRights);
    return;
  }
}

int CheckLocalLogin(const std::string& userName, const std::string& digest) {
  for (const UserInfo& user : g_lstUserInfo) {
    if (userName != user.UserName) continue;
    // The stored digest is compared exactly, with letter case counting.
    if (digest != user.Password) return kMsgWrongPassword;
    if (userName == "admin") {
      std::fill(std::begin(g_nCurRights), std::end(g_nCurRights), 1);
      return kMsgLoginOk;
    }
    SetUserRights(user.RoleName);
    // A role whose rights are all 0, or a missing role, refuses the login with 225.
    const bool any = std::any_of(std::begin(g_nCurRights), std::end(g_nCurRights), [](int r) { return r != 0; });
    return any ? kMsgLoginOk : kMsgNoRights;
  }
  return kMsgNoSuchUser;
}

void SetCurrentUser(const std::string& userName, const std::string& digest, bool allRights) {
  CopyFixedText(g_szCurUser, userName.c_str());
  CopyFixedText(g_szCurPassword, digest.c_str());
  // Without allRights the rights are left as they stand, which keeps those CheckLocalLogin just
  // set.
  if (allRights) std::fill(std::begin(g_nCurRights), std::end(g_nCurRights), 1);
}

void FollowLoggedInAccount(const std::string& formerName, const UserInfo& account) {
  // Acts only for a local login and only when the changed account is the one logged in.
  if (g_nLoginType != 0 || formerName.empty() || formerName != g_szCurUser) return;
  CopyFixedText(g_szCurUser, account.UserName);
  CopyFixedText(g_szCurPassword, account.Password);
  WriteLog(6, "FollowLoggedInAccount(): the logged-in user's account changed, user=%s", g_szCurUser);
}

std::string LoggedInLocalUser() { return g_nLoginType == 0 ? std::string(FixedTextView(g_szCurUser)) : std::string(); }

void FollowLoggedInRights() {
  if (g_nLoginType != 0) return;  // a cloud login has every right and no local account
  const auto user = std::find_if(g_lstUserInfo.begin(), g_lstUserInfo.end(),
                                 [](const UserInfo& u) { return std::strcmp(u.UserName, g_szCurUser) == 0; });
  // A logged-in name no longer among the accounts keeps its current rights.
  if (user == g_lstUserInfo.end()) return;
  // The snapshot lets the log line appear only when the recomputed rights differ.
  int before[kRightCount];
  std::copy(std::begin(g_nCurRights), std::end(g_nCurRights), before);
  if (std::strcmp(user->UserName, "admin") == 0) {
    std::fill(std::begin(g_nCurRights), std::end(g_nCurRights), 1);
  } else {
    SetUserRights(user->RoleName);
  }
  if (!std::equal(std::begin(before), std::end(before), std::begin(g_nCurRights))) {
    WriteLog(6, "FollowLoggedInRights(): the logged-in user's rights changed, user=%s, role=%s, rights=%d%d%d%d%d%d%d",
             g_szCurUser, user->RoleName, g_nCurRights[0], g_nCurRights[1], g_nCurRights[2], g_nCurRights[3],
             g_nCurRights[4], g_nCurRights[5], g_nCurRights[6]);
  }
}

bool IsRememberedPassword(const std::string& userName, const std::string& typed) {
  const LoginInfo* saved = FindSavedLogin(userName);
  // An empty typed text never counts as remembered, even when the stored password is empty.
  if (saved == nullptr || typed.empty() || typed != saved->Password) return false;
  return saved->SaveFlg != 0 || g_bCmdAutoLogin != 0;
}

bool ForgetSavedPassword(const std::string& userName) {
  LoginInfo* saved = FindSavedLogin(userName);
  // Nothing remembered means no change, so the file is not rewritten.
  if (saved == nullptr || (saved->SaveFlg == 0 && saved->Password[0] == '\0')) return false;
  saved->SaveFlg = 0;
  CopyFixedText(saved->Password, "");
  WriteLog(6, "ForgetSavedPassword(): the saved password of %s no longer matches and is forgotten", userName.c_str());
  return SaveUserInfo();
}

void SaveLoginInfo(const LoginForm& form) {
  const std::string name = TrimBlanks(form.userName);
  const std::string password = TrimBlanks(form.password);
  // While auto-running, the password is always saved and g_bAutoLogin is left as it was.
  const int saveFlag = g_bAutoRun != 0 ? 1 : (form.savePassword ? 1 : 0);
  if (g_bAutoRun == 0) g_bAutoLogin = form.autoLogin ? 1 : 0;
  // Text of 32 characters is stored as typed, as a digest the window filled in; anything else is
  // hashed first.
  const std::string digest = password.size() == kDigestLength ? password : Md5Upper(password);

  LoginInfo* match = FindSavedLogin(name);
  if (match != nullptr) {
    for (LoginInfo& login : g_lstLoginInfo) {
      if (&login == match) break;
      login.LastUsingFlg = 0;
    }
    match->SaveFlg = saveFlag;
    match->LastUsingFlg = 1;
    CopyFixedText(match->SvrIp, form.svrIp.c_str());
    CopyFixedText(match->SvrPort, form.svrPort.c_str());
    CopyFixedText(match->Password, digest.c_str());
    match->LoginSvrFlg = form.loginServer ? 1 : 0;
  } else {
    // Only one saved login is the last used one.
    for (LoginInfo& login : g_lstLoginInfo) login.LastUsingFlg = 0;
    LoginInfo added;
    CopyFixedText(added.UserName, name.c_str());
    if (saveFlag != 0) CopyFixedText(added.Password, digest.c_str());
    CopyFixedText(added.SvrIp, form.svrIp.c_str());
    CopyFixedText(added.SvrPort, form.svrPort.c_str());
    added.LoginSvrFlg = form.loginServer ? 1 : 0;
    added.SaveFlg = saveFlag;
    added.LastUsingFlg = 1;
    while (g_lstLoginInfo.size() >= kMaxSavedLogins) g_lstLoginInfo.pop_front();
    g_lstLoginInfo.push_back(added);
  }
  SaveUserInfo();
}

int ApplyCloudAnswer(const char* answer) {
  TiXmlDocument document;
  // A null answer is parsed as empty text, fails, and gives -1 below.
  ParseBoundedXml(document, answer != nullptr ? answer : "", "the cloud login answer");
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || root == nullptr) return -1;
  const TiXmlElement* err = root->FirstChildElement("err");
  // An answer without "err" counts as accepted.
  const int result = err != nullptr ? std::atoi(GetNodeText(err)) : 0;
  if (result != 0) return result;  // a refusal keeps the device list as it was

  std::list<DevInfo> devices;
  if (const TiXmlElement* list = root->FirstChildElement("ls")) {
    for (const TiXmlElement* node = list->FirstChildElement(); node != nullptr; node = node->NextSiblingElement()) {
      DevInfo device;
      if (!ReadCloudDevice(node, &device)) continue;
      // Duplicates by DevSN are skipped, so the first entry for a serial wins.
      const bool known = std::any_of(devices.begin(), devices.end(),
                                     [&](const DevInfo& d) { return std::strcmp(d.DevSN, device.DevSN) == 0; });
      if (known) continue;
      WriteLog(6,
               "CSettingDevInfoDlg::OnBnClickedBtnIpcAdd():Add a device channel, DevName=%s, GimbroId=%ld, ip=%s, "
               "port=%d, name=%s, psw=%s",
               device.DevName, static_cast<long>(device.GimbroId), device.IPAddr, device.VideoPort, device.LoginName,
               MaskSecret(device.LoginPsw));
      devices.push_back(device);
    }
  }
  {
    CsLock lock(&g_csAppData);
    // The swap under the lock lets other threads see the whole old list or the whole new one; an
    // accepted answer without "ls" leaves the list empty.
    g_lstDevInfo.swap(devices);
  }
  // The schemes are freed and then reloaded for the new device list, the reload under the data
  // lock.
  FreeRecSchemeList();
  CsLock lock(&g_csAppData);
  LoadRecInfo();
  return 0;
}

int RunCloudLogin(const std::string& host, int port, const std::string& userName, const std::string& digest,
                  int* cloudResult) {
  // The 2 MB answer goes on the heap; its size is the capacity in and the body length out.
  auto answer = std::make_unique<char[]>(kCloudAnswerBufferSize);
  answer[0] = '\0';
  int size = kCloudAnswerBufferSize;
  *cloudResult = CloudLogin(host.c_str(), port, userName.c_str(), digest.c_str(), answer.get(), &size);
  if (*cloudResult != kCloudOk) return kMsgLoginFailed;
  // Blanking makes ApplyCloudAnswer fail to parse, so an incomplete answer ends as kMsgLoginFailed
  // with cloudResult 0.
  if (size == 0) answer[0] = '\0';  // an incomplete answer is no answer
  const int err = ApplyCloudAnswer(answer.get());
  if (err < 0) return kMsgLoginFailed;
  // Any negative value, whether a parse failure or a negative "err", fails the login; a positive
  // "err" reports a wrong password.
  return err == 0 ? kMsgLoginOk : kMsgWrongPassword;
}

// Both results are string literals, so the pointer stays valid for the log call that uses it.
const char* MaskSecret(const char* secret) { return secret != nullptr && *secret != '\0' ? "******" : ""; }
