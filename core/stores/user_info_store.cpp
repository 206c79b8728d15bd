/*
 * Loads and saves UserInfo.xml: the display settings held in globals, the buffer and logging
 * switches, the auto-login flag, the saved logins, and the user, group and role lists.
 * LoadUserInfoNotingProblem walks the root's children in document order and hands each known
 * element to a reader that fills a global list or setting. The XmlField tables and setting tables
 * map element names to members and are shared by reading and writing. SaveUserInfo reloads the
 * existing file and rebuilds in place only the sections it finds there; other elements such as
 * mlog and BufferTick keep their text. Passwords are written as digests.
 */
#include "core/stores/user_info_store.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/config_files/config_xml.h"
#include "core/config_files/xml_fields.h"
#include "core/logs/client_log.h"
#include "core/program/module_path.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "core/text/text_convert.h"

std::list<LoginInfo> g_lstLoginInfo;
std::list<UserInfo> g_lstUserInfo;
std::list<GroupInfo> g_lstGroupInfo;
std::list<RoleInfo> g_lstRoleInfo;
char g_szCurPassword[100];
int g_nCurRights[kRightCount];

namespace {

constexpr size_t kDefaultBlockSize = 3072;
// The default file holds one user, group and role, each tied to the group and role named default;
// the role has every listed right at 1 except HighLeve. The user's password is already a
// 32-character digest, so StoredUser leaves it as it is.
constexpr const char* kDefaultDocument =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n"
    "<UserInfo>\n"
    "\t<DispInfoSetting>\n"
    "\t\t<DispInfo></DispInfo>\n"
    "\t\t<Title>Vemo</Title>\n"
    "\t\t<Version></Version>\n"
    "\t\t<AutoSwitchStream>1</AutoSwitchStream>\n"
    "\t\t<ShowLastFrame>0</ShowLastFrame>\n"
    "\t\t<BufferTick>500</BufferTick>\n"
    "\t</DispInfoSetting>\n"
    "\t<mlog>1</mlog>\n"
    "\t<LoginSetting>\n"
    "\t\t<AutoLogin>0</AutoLogin>\n"
    "\t</LoginSetting>\n"
    "\t<LoginList />\n"
    "\t<UserList>\n"
    "\t\t<User>\n"
    "\t\t\t<UserName>admin</UserName>\n"
    "\t\t\t<Password>7C1E9A04B3D25F86E0A47B19C3D8F265</Password>\n"
    "\t\t\t<GroupName>default</GroupName>\n"
    "\t\t\t<RoleName>default</RoleName>\n"
    "\t\t\t<Desc></Desc>\n"
    "\t\t</User>\n"
    "\t</UserList>\n"
    "\t<GroupList>\n"
    "\t\t<Group>\n"
    "\t\t\t<GroupName>default</GroupName>\n"
    "\t\t\t<RoleName>default</RoleName>\n"
    "\t\t\t<Desc></Desc>\n"
    "\t\t</Group>\n"
    "\t</GroupList>\n"
    "\t<RoleList>\n"
    "\t\t<Role>\n"
    "\t\t\t<RoleName>default</RoleName>\n"
    "\t\t\t<SurPTZ>1</SurPTZ>\n"
    "\t\t\t<Record>1</Record>\n"
    "\t\t\t<Alarm>1</Alarm>\n"
    "\t\t\t<PTZ>1</PTZ>\n"
    "\t\t\t<UserManager>1</UserManager>\n"
    "\t\t\t<HighLeve>0</HighLeve>\n"
    "\t\t\t<Desc></Desc>\n"
    "\t\t</Role>\n"
    "\t</RoleList>\n"
    "</UserInfo>";

// The settings of "DispInfoSetting" in the writer's order ("SyncTime" follows).
struct TextSetting {
  // Each entry pairs an element name with the global it fills, and WriteDispInfoSetting writes
  // from the same table, so one entry covers both directions.
  const char* name;
  CString* value;
};
struct IntSetting {
  const char* name;
  int* value;
};
// The order of these tables is the order in which the section is written.
const TextSetting kTextSettings[] = {{"DispInfo", &g_strDispInfo}, {"Title", &g_strTitle}, {"Version", &g_strVersion}};
// FilpMode fills g_nFullDisp, which a Login's FullDisp element also sets, so whichever of the two
// comes later in the file wins.
const IntSetting kIntSettings[] = {{"AutoSwitchStream", &g_bAutoSwitchStream},
                                   {"ShowLastFrame", &g_bShowLastFrame},
                                   {"CapturePicFmt", &g_nCapturePicFmt},
                                   {"DefDisplayMode", &g_nDefDisplayMode},
                                   {"KbConfigMode", &g_nKbConfigMode},
                                   {"MonitorMode", &g_nMonitorMode},
                                   {"FilpMode", &g_nFullDisp},
                                   {"FilterAlarm", &g_bFilterAlarm},
                                   {"LoginType", &g_nLoginType}};

// Order matters here: WriteLogins splits this table after its seventh entry, LastUsingFlg, to put
// FullDisp before SavePath, so SavePath must stay last.
constexpr XmlField kLoginFields[] = {VEMO_XML_TEXT(LoginInfo, UserName),    VEMO_XML_TEXT(LoginInfo, Password),
                                     VEMO_XML_TEXT(LoginInfo, SvrIp),       VEMO_XML_TEXT(LoginInfo, SvrPort),
                                     VEMO_XML_INT(LoginInfo, LoginSvrFlg),  VEMO_XML_INT(LoginInfo, SaveFlg),
                                     VEMO_XML_INT(LoginInfo, LastUsingFlg), VEMO_XML_TEXT(LoginInfo, SavePath)};
constexpr XmlField kUserFields[] = {VEMO_XML_TEXT(UserInfo, UserName), VEMO_XML_TEXT(UserInfo, Password),
                                    VEMO_XML_TEXT(UserInfo, GroupName), VEMO_XML_TEXT(UserInfo, RoleName),
                                    VEMO_XML_TEXT(UserInfo, Desc)};
constexpr XmlField kGroupFields[] = {VEMO_XML_TEXT(GroupInfo, GroupName), VEMO_XML_TEXT(GroupInfo, RoleName),
                                     VEMO_XML_TEXT(GroupInfo, Desc)};
// Reserved has no entry, so it is neither read nor written and stays 0 after a load.
constexpr XmlField kRoleFields[] = {VEMO_XML_TEXT(RoleInfo, RoleName), VEMO_XML_INT(RoleInfo, SurPTZ),
                                    VEMO_XML_INT(RoleInfo, Record),    VEMO_XML_INT(RoleInfo, Alarm),
                                    VEMO_XML_INT(RoleInfo, PTZ),       VEMO_XML_INT(RoleInfo, UserManager),
                                    VEMO_XML_INT(RoleInfo, HighLeve),  VEMO_XML_TEXT(RoleInfo, Desc)};

// Each value changes only when its attribute is present; otherwise g_SyncTime keeps its previous
// value.
void ReadSyncTime(const TiXmlElement* e) {
  if (const char* v = e->Attribute("enable")) g_SyncTime.enable = std::atoi(v);
  if (const char* v = e->Attribute("interval")) g_SyncTime.interval = std::atoi(v);
  if (const char* v = e->Attribute("diff")) g_SyncTime.diff = std::atoi(v);
}

// SyncTime is handled apart because it carries attributes rather than text. A child that matches
// no table entry is ignored, and a name that appears twice takes its last value.
void ReadDispInfoSetting(const TiXmlElement* parent) {
  for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsElement(e, "SyncTime")) {
      ReadSyncTime(e);
      continue;
    }
    for (const TextSetting& s : kTextSettings) {
      if (IsElement(e, s.name)) *s.value = GetNodeText(e);
    }
    for (const IntSetting& s : kIntSettings) {
      if (IsElement(e, s.name)) *s.value = ElementInt(e);
    }
  }
}

void WriteDispInfoSetting(TiXmlElement* parent) {
  // Clearing drops every child, including unknown ones, so the section is rebuilt exactly from the
  // tables plus SyncTime.
  parent->Clear();
  for (const TextSetting& s : kTextSettings) AppendTextElement(parent, s.name, s.value->c_str());
  for (const IntSetting& s : kIntSettings) AppendIntElement(parent, s.name, *s.value);
  auto* sync = new TiXmlElement("SyncTime");
  sync->SetAttribute("enable", g_SyncTime.enable);
  sync->SetAttribute("interval", g_SyncTime.interval);
  sync->SetAttribute("diff", g_SyncTime.diff);
  parent->LinkEndChild(sync);
}

constexpr char kDefaultTitle[] = "Vemo";  // the title of the default document

// The client log's file in "D:\\<title>-Log", its folder created first.
void SwitchFileLogOn(const std::string& title = g_strTitle) {
  // With a title of "Cam" the log goes to D:\Cam-Log\clientlog.txt. The default argument is read
  // at each call, so it uses the title known at that moment.
  const std::string folder = "D:\\" + title + "-Log";
  CreateDirectoryTree(folder);
  OpenLogFile((folder + "\\clientlog.txt").c_str());
}

void ReadLogins(const TiXmlElement* list) {
  // The list is cleared so that reading a LoginList replaces the saved logins instead of adding to
  // them.
  g_lstLoginInfo.clear();
  for (const TiXmlElement* l = list->FirstChildElement("Login"); l; l = l->NextSiblingElement("Login")) {
    LoginInfo login;
    for (const TiXmlElement* e = l->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsElement(e, "FullDisp")) {
        g_nFullDisp = ElementInt(e);  // one setting for all: the last one read wins
      } else {
        ReadXmlField(e, &login, kLoginFields);
      }
    }
    g_lstLoginInfo.push_back(login);
  }
}

template <class Record>
void ReadList(const TiXmlElement* list, const char* itemName, std::span<const XmlField> fields,
              std::list<Record>& out) {
  // The list is cleared even when there are no items, so an empty UserList in the file empties
  // g_lstUserInfo.
  out.clear();
  for (const TiXmlElement* e = list->FirstChildElement(itemName); e; e = e->NextSiblingElement(itemName)) {
    Record record;
    ReadXmlFields(e, &record, fields);
    out.push_back(record);
  }
}

template <class Record>
void WriteList(TiXmlElement* list, const char* itemName, std::span<const XmlField> fields,
               const std::list<Record>& records) {
  // Existing items are removed first, including children that no table names.
  list->Clear();
  for (const Record& record : records) {
    auto* element = new TiXmlElement(itemName);
    list->LinkEndChild(element);
    WriteXmlFields(element, &record, fields);
  }
}

void WriteLogins(TiXmlElement* list) {
  list->Clear();
  for (const LoginInfo& login : g_lstLoginInfo) {
    auto* element = new TiXmlElement("Login");
    list->LinkEndChild(element);
    // Writer's order: ... LastUsingFlg, FullDisp, SavePath.
    WriteXmlFields(element, &login, std::span(kLoginFields).first(7));
    AppendIntElement(element, "FullDisp", g_nFullDisp);
    WriteXmlFields(element, &login, std::span(kLoginFields).subspan(7));
  }
}

// A password that is not yet a 32-character digest is stored as its digest.
UserInfo StoredUser(const UserInfo& user) {
  UserInfo stored = user;
  const std::string password = FixedText(user.Password);
  // A password such as "1234" (length 4) is replaced by its digest; a stored 32-character digest
  // passes through unchanged, so saving twice does not hash it twice.
  if (password.size() != 32) Md5UpperHex(password.c_str(), stored.Password);
  return stored;
}

void WriteLoginSetting(TiXmlElement* parent) {
  // An existing AutoLogin keeps its position and only its text is replaced; otherwise a new
  // element is appended.
  TiXmlElement* autoLogin = parent->FirstChildElement("AutoLogin");
  if (autoLogin) {
    autoLogin->Clear();
    char text[16];
    // Sixteen bytes hold the decimal form of any int with its sign and terminator.
    std::snprintf(text, sizeof text, "%d", g_bAutoLogin);
    autoLogin->LinkEndChild(new TiXmlText(text));
  } else {
    AppendIntElement(parent, "AutoLogin", g_bAutoLogin);
  }
}

}  // namespace

// The log folder is derived from the default document's title, without reading the file.
void OpenDefaultClientLog() { SwitchFileLogOn(kDefaultTitle); }

int LoadUserInfo() { return LoadUserInfoNotingProblem(nullptr); }

int LoadUserInfoNotingProblem(ConfigFileProblem* problem) {
  const std::string path = ConfigFilePath("UserInfo.xml");
  TiXmlDocument doc;
  // -1 covers both an unloadable file and a missing root; 0 means the file was read.
  if (!LoadConfigOrWriteDefault(path, doc, kDefaultDocument, kDefaultBlockSize, nullptr, nullptr, problem)) return -1;
  const TiXmlElement* root = doc.RootElement();
  if (!root) return -1;
  // Elements take effect in document order ("mlog" uses the title read so far).
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsElement(e, "DispInfoSetting")) {
      ReadDispInfoSetting(e);
    } else if (IsElement(e, "BufferCount")) {
      g_nBufferCount = ElementInt(e);
    } else if (IsElement(e, "BufferTick")) {
      g_nBufferTick = ElementInt(e);
    } else if (IsElement(e, "mlog")) {
      // With Title "Cam" read earlier in DispInfoSetting, mlog 1 opens D:\Cam-Log; if mlog comes
      // first, the title in g_strTitle before this load is used.
      if (ElementInt(e) != 0) SwitchFileLogOn();
    } else if (IsElement(e, "LoginSetting")) {
      // Only the first AutoLogin child is read.
      if (const TiXmlElement* a = e->FirstChildElement("AutoLogin")) g_bAutoLogin = ElementInt(a);
    } else if (IsElement(e, "LoginList")) {
      ReadLogins(e);
    } else if (IsElement(e, "UserList")) {
      ReadList(e, "User", kUserFields, g_lstUserInfo);
    } else if (IsElement(e, "GroupList")) {
      ReadList(e, "Group", kGroupFields, g_lstGroupInfo);
    } else if (IsElement(e, "RoleList")) {
      ReadList(e, "Role", kRoleFields, g_lstRoleInfo);
    }
  }
  return 0;
}

bool SaveUserInfo() {
  const std::string path = ConfigFilePath("UserInfo.xml");
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return false;
  if (TiXmlElement* root = doc.RootElement()) {
    std::list<UserInfo> users;
    // Only the copies are digested; g_lstUserInfo itself is left as it was.
    for (const UserInfo& user : g_lstUserInfo) users.push_back(StoredUser(user));
    // Only sections already present in the file are rewritten; a section missing from it is not
    // added, and BufferCount, BufferTick and mlog are not touched.
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsElement(e, "DispInfoSetting")) WriteDispInfoSetting(e);
      else if (IsElement(e, "LoginSetting")) WriteLoginSetting(e);
      else if (IsElement(e, "LoginList")) WriteLogins(e);
      else if (IsElement(e, "UserList")) WriteList(e, "User", kUserFields, users);
      else if (IsElement(e, "GroupList")) WriteList(e, "Group", kGroupFields, g_lstGroupInfo);
      else if (IsElement(e, "RoleList")) WriteList(e, "Role", kRoleFields, g_lstRoleInfo);
    }
  }
  // Without a root element the loaded document is written back unchanged.
  return SaveConfigXml(doc, path);
}
