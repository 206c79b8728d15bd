/*
 * Checks a typed save folder and copies it, trimmed, into the logged-in user's saved login record.
 */
#include "settings/local/save_path_store.h"

#include "core/login/login_logic.h"
#include "core/stores/user_info.h"
#include "core/text/fixed_text.h"

namespace {

constexpr UINT kPathEmpty = 956;
constexpr UINT kPathTooLong = 54011;

LoginInfo* LoggedInLogin() { return FindSavedLogin(FixedText(g_szCurUser)); }

}  // namespace

UINT StoreSavePath(const std::string& typed, std::string* stored) {
  const std::string folder = TrimBlanks(typed);
  if (folder.empty()) return kPathEmpty;
  // The record needs room for the terminator, so a folder exactly as long as the record is
  // refused.
  if (folder.size() >= sizeof(LoginInfo::SavePath)) return kPathTooLong;
  // With no saved login for the current user nothing is kept, but 0 is still returned.
  if (LoginInfo* login = LoggedInLogin()) CopyFixedText(login->SavePath, folder.c_str());
  if (stored != nullptr) *stored = folder;
  return 0;
}
