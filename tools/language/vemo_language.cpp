// vemo_language: sets the interface language of Vemo as its installer does,
// in the registry value "Language" of the program's uninstall key (the file
// of platform/files/registry_store.h: $VEMO_REGISTRY_FILE, else
// ~/.config/vemo/registry.ini). Vemo reads it at its next start.
//
//   vemo_language English                 # or "Simplified Chinese" (the default)
//   vemo_language                         # prints the language set now
//
// Only the languages whose string tables the program ships are taken. Ends
// with 2 for any other (nothing is written), 3 when the value cannot be
// written.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/program/registry.h"

namespace {

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vemo";
const char* const kLanguages[] = {"Simplified Chinese", "English"};  // Lang/LangSC.xml, Lang/LangEn.xml

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    CString language;
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.OpenRead(HKEY_LOCAL_MACHINE, kUninstallKey)) reg.ReadString("Language", language);
    std::printf("%s\n", language.empty() ? "Simplified Chinese" : language.c_str());
    return 0;
  }
  const std::string wanted = argv[1];
  bool known = false;
  for (const char* language : kLanguages) known = known || wanted == language;
  if (!known) {
    std::fprintf(stderr, "vemo_language: Vemo has no texts in \"%s\"; one of:", wanted.c_str());
    for (const char* language : kLanguages) std::fprintf(stderr, " \"%s\"", language);
    std::fprintf(stderr, "\n");
    return 2;
  }
  CRegistry reg(HKEY_LOCAL_MACHINE);
  if (!reg.Create(HKEY_LOCAL_MACHINE, kUninstallKey) || !reg.WriteString("Language", wanted.c_str())) {
    std::fprintf(stderr, "vemo_language: the setting could not be written\n");
    return 3;
  }
  return 0;
}
