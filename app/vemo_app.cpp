#include "app/vemo_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/login_dlg.h"
#include "app/single_instance.h"
#include "core/config_files/config_file_notice.h"
#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/config_files/store_problems.h"
#include "core/devices/device_store_hold.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/program/module_path.h"
#include "core/program/startup_settings.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "maker/pelk/pelk.h"
#include "platform/desktop/screen_saver.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "platform/input_lock/lock_gate.h"
#include "platform/language/string_table.h"
#include "ui/pages/splash_dlg.h"

CSingleInstance* g_hSingleInstance = nullptr;
CSplashDlg* g_pSplashDlg = nullptr;
int g_nScreenWidth = 0;
int g_nScreenHeight = 0;

namespace {

constexpr UINT kMsgRunning = 228;
constexpr UINT kOkText = 850;  // "OK"
constexpr UINT kMsgLoggingIn = 275;
constexpr char kPolicyKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// The maker's libraries are linked into the program: "registering" one checks
// that its stand-in is there. All of them are; a library marked missing here
// would have its line in the log.
struct MakerLibrary {
  const char* loadFailed;
  const char* registerFailed;  // kept for the table; a linked library cannot fail to register
  const char* entryMissing;    // likewise
  bool present;
};

constexpr MakerLibrary kMakerLibraries[] = {
    {"LoadLibrary gimbronew failed.", "gimbronew dllregister failed.", "get gimbronew dllregister proc address failed.",
     true},
    {"LoadLibrary Streva failed.", "Streva dllregister failed.", "get Streva dllregister proc address failed.", true},
    {"LoadLibrary Clipta failed.", "Clipta dllregister failed.", "get Clipta dllregister proc address failed.", true},
    {"LoadLibrary Findro failed.", "Findro dllregister failed.", "get Findro dllregister proc address failed.", true},
    {"LoadLibrary Morvik failed.", "Morvik dllregister failed.", "get Morvik dllregister proc address failed.", true},
    {"LoadLibrary Tessaly failed.", "Tessaly dllregister failed.", "get Tessaly dllregister proc address failed.",
     true},
};

void RegisterActiveXDlls() {
  for (const MakerLibrary& library : kMakerLibraries) {
    if (!library.present) WriteLog(6, "%s", library.loadFailed);
  }
}

// What became of an accounts file that was there and could not be used; the
// login window says so.
ConfigFileProblem g_accountsProblem;
std::vector<regstore::FileNote> g_registryNotes;  // what the registry file was at start

void DestroySplash() {
  delete g_pSplashDlg;
  g_pSplashDlg = nullptr;
}

}  // namespace

const char* LanguageLibraryName(int language) {
  switch (language) {
    case 1: return "LangEn.dll";
    case 2: return "LangTC.dll";
    case 3: return "LangRS.dll";
    case 4: return "LangHB.dll";
    case 5: return "LangTK.dll";
    default: return "LangSC.dll";
  }
}

int IsElevated() { return 0; }

bool IsElevationSufficient() {
  DWORD enableLua = 0;
  if (!regstore::ReadDword(kPolicyKey, "EnableLUA", enableLua)) return true;
  if (enableLua != 1) return true;
  // Only a limited token (3) asks for a relaunch; the default type (1), which
  // would need the administrator test, never occurs without a split token.
  return IsElevated() != 3;
}

void AppInit() {
  g_SyncTime = {0, 60, 10};
  CreateDirectoryTree(paths::ProgramFolder() + "Config");
  if (LoadUserInfoNotingProblem(&g_accountsProblem) != 0) LoadUserInfo();
  LogAccountsFileProblem(g_accountsProblem);
  ReadInstallNumber(g_szInstallNumber);
  ReadLanguage();
  CheckAutoRun();
  // A registry file that is no file the program wrote was not read: the
  // settings above kept their defaults.
  g_registryNotes = regstore::TakeFileNotes();
  for (const regstore::FileNote& note : g_registryNotes) WriteLog(3, "AppInit: %s", note.text.c_str());
  WriteLog(6, "==================================Start Vemo2=================================");
  RemoveCutOffWriteLeftovers();
  RegisterActiveXDlls();
  InitializeCriticalSection(&g_csAppData);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    g_nScreenWidth = screen->geometry().width();
    g_nScreenHeight = screen->geometry().height();
  }
  WriteLog(6, "Get screen size: width=%d, height=%d", g_nScreenWidth, g_nScreenHeight);
  // A device list that could not be read is not an empty one: it stays where
  // it is, and the files that name devices are kept as they are until the
  // operator saves a list. Only a missing list gets its default, read then.
  ConfigFileProblem devices;
  if (LoadDevInfo(&devices) != 0 && devices.kind == ConfigFileProblem::kNone) LoadDevInfo();
  if (devices.kind != ConfigFileProblem::kNone) HoldDeviceStores(devices.copy);
  LoadRecInfo();
}

std::vector<std::string> PrepareExit() {
  // The windows' files whose last save failed (noted when they went), then the lists' own.
  std::vector<std::string> unsaved = UnsavedFiles();
  const auto saved = [&](bool ok, const char* name) {
    const std::string path = ConfigFilePath(name);
    if (!ok && std::find(unsaved.begin(), unsaved.end(), path) == unsaved.end()) unsaved.push_back(path);
  };
  saved(SaveUserInfo(), "UserInfo.xml");
  // An unread device list is not saved in place of the file (nothing of it
  // is the operator's); nor are the files held with it.
  if (g_nLoginType == 0 && !DeviceStoresHeld()) saved(SaveDevInfo(), "DevInfo.xml");
  saved(SaveRecInfo(), "RecInfo.xml");
  std::erase_if(unsaved, [](const std::string& path) {
    if (!IsHeldDeviceStore(path) && !IsUnreadStore(path)) return false;
    WriteLog(6, "Prepare Exit: %s is kept as it was: it could not be read, or names devices of a list not read",
             path.c_str());
    return true;
  });
  for (const std::string& path : unsaved) WriteLog(3, "Prepare Exit: %s could not be saved", path.c_str());
  WriteLog(6, "Prepare Exit: begin release RecSchemeInfo list ");
  FreeRecSchemeList();
  WriteLog(6, "====================================End Vemo2 (USERS:%s)=================================", g_szCurUser);
  CloseLogFile();
  DeleteCriticalSection(&g_csAppData);
  return unsaved;
}

void ShowExitNotSaved(const std::vector<std::string>& unsaved) {
  if (unsaved.empty()) return;
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdWString(ExitNotSavedText(unsaved)));
  box.addButton(LoadStringW(kOkText), QMessageBox::AcceptRole);
  lockgate::RunModal(&box, 0);
}

void MigrateRecordFolders() {
  for (const RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
    for (const char* path : {scheme->StoragePath1, scheme->StoragePath2, scheme->StoragePath3}) {
      if (*path == '\0') continue;
      const std::string oldName = std::string(path) + "VemoRecord";
      const std::string newName = std::string(path) + "Record";
      if (fileapi::IsDirectory(oldName) && !fileapi::IsDirectory(newName)) fileapi::Rename(oldName, newName);
    }
  }
}

CVistarelApp::CVistarelApp(MainWindowRunner runMainWindow) : m_runMainWindow(std::move(runMainWindow)) {}

CVistarelApp::~CVistarelApp() { ExitInstance(); }

namespace {

// A second start: the running program brings its main window to the front,
// and this one says that it runs and ends. It reads only the interface
// language: the running program's log, files and screen saver are its own.
void SayProgramRuns(CSingleInstance& running) {
  running.AskRunningToRaise();
  ReadLanguage();
  const bool loaded = LoadLanguageLibrary(LanguageLibraryName(g_nLanguage)) != FALSE;
  QMessageBox box(QMessageBox::Information, QString(), LoadStringW(kMsgRunning));
  box.addButton(LoadStringW(kOkText), QMessageBox::AcceptRole);  // "OK" in the interface language
  lockgate::RunModal(&box, 0);
  if (loaded) FreeLanguageLibrary();
}

}  // namespace

BOOL CVistarelApp::InitInstance(int argc, char** argv) {
  if (!IsElevationSufficient()) return FALSE;  // never on Linux: see IsElevated
  g_hSingleInstance = new CSingleInstance(QString::fromLatin1(kAppName));
  if (!g_hSingleInstance->Acquire()) {
    SayProgramRuns(*g_hSingleInstance);
    delete g_hSingleInstance;
    g_hSingleInstance = nullptr;
    return FALSE;
  }
  SetScreenSaverActive(false);
  AppInit();
  MigrateRecordFolders();
  m_bLangLoaded = LoadLanguageLibrary(LanguageLibraryName(g_nLanguage)) != FALSE;

  QObject::connect(g_hSingleInstance, &CSingleInstance::raiseRequested, [] {
    CSingleInstance::BringToFront(CSingleInstance::FindMainWindow(QString::fromLatin1(kAppName)));
  });

  g_pSplashDlg = new CSplashDlg();
  g_pSplashDlg->Create(CSplashDlg::IDD, nullptr);
  g_pSplashDlg->show();
  if (argc == 2 && std::strcmp(argv[1], "autologin") == 0) g_bCmdAutoLogin = 1;

  // What became of the accounts and the registry file, told before anyone logs in.
  CStringW notice = AccountsFileNotice(g_accountsProblem);
  const CStringW registry = RegistryFileNotice(g_registryNotes);
  if (!notice.empty() && !registry.empty()) notice += L"\n\n";
  notice += registry;
  if (CLoginDlg::Login(notice) != IDOK) {
    DestroySplash();
    WriteLog(6, "CVistarelApp: Login cancel");
    delete g_hSingleInstance;
    g_hSingleInstance = nullptr;
    ShowExitNotSaved(PrepareExit());
    SetScreenSaverActive(true);
    return FALSE;
  }
  g_pSplashDlg->ShowText(LoadStringW(kMsgLoggingIn).toStdWString());
  Pelk_Init();
  if (m_runMainWindow) m_runMainWindow();
  DestroySplash();
  delete g_hSingleInstance;
  g_hSingleInstance = nullptr;
  ShowExitNotSaved(PrepareExit());
  SetScreenSaverActive(true);
  FreeLanguageLibrary();
  m_bLangLoaded = false;
  Pelk_Release();
  return FALSE;
}

int CVistarelApp::ExitInstance() { return 0; }
