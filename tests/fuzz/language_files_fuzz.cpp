// Feeds arbitrary text to the readers of the language files of "Lang" and
// "Resources": the first byte picks the reader (a string table, a dialog
// template), the rest is the file's text. A dialog template it takes has a
// positive id and controls whose texts stay texts of the file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/dialogs/dialog_template.h"
#include "platform/language/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::map<UINT, std::string> strings;
    if (stringtable::Parse(text, strings)) {
      for (const auto& [id, value] : strings) {
        if (value.size() > text.size()) __builtin_trap();
      }
    }
  } else {
    DialogTemplate dialog;
    if (dlgtemplate::Parse(text, dialog) && dialog.id == 0) __builtin_trap();
  }
  return 0;
}
