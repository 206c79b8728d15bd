#include "core/config_file_notice.h"

#include <QString>

#include "core/client_log.h"
#include "core/save_failure.h"
#include "core/user_info_store.h"
#include "platform/string_table.h"

namespace {

constexpr UINT kMsgAccountsUnreadable = 54720;
constexpr UINT kMsgAccountsSetAside = 54721;
constexpr UINT kMsgAccountsLeft = 54722;

}  // namespace

CStringW AccountsFileNotice(const ConfigFileProblem& problem) {
  const QString file = QString::fromStdWString(ShownFileName(problem.path));
  switch (problem.kind) {
    case ConfigFileProblem::kUnreadable: return LoadStringW(kMsgAccountsUnreadable).arg(file).toStdWString();
    case ConfigFileProblem::kSetAside:
      return LoadStringW(kMsgAccountsSetAside).arg(file, QString::fromStdWString(ShownFileName(problem.copy))).toStdWString();
    case ConfigFileProblem::kLeft: return LoadStringW(kMsgAccountsLeft).arg(file).toStdWString();
    case ConfigFileProblem::kNone: break;
  }
  return {};
}

void LogAccountsFileProblem(const ConfigFileProblem& problem) {
  if (problem.kind == ConfigFileProblem::kNone) return;
  OpenDefaultClientLog();
  const char* file = problem.path.c_str();
  switch (problem.kind) {
    case ConfigFileProblem::kUnreadable:
      WriteLog(3, "AppInit: the accounts file %s cannot be read (a folder, or no right to read it): left as it is, "
                  "no account can log in", file);
      break;
    case ConfigFileProblem::kSetAside:
      WriteLog(3, "AppInit: the accounts file %s could not be used (damaged, or too large): kept as %s, the default "
                  "accounts file took its place", file, problem.copy.c_str());
      break;
    case ConfigFileProblem::kLeft:
      WriteLog(3, "AppInit: the accounts file %s could not be used (damaged, or too large) and could not be put "
                  "aside: left as it is, no account can log in", file);
      break;
    case ConfigFileProblem::kNone: break;
  }
}
