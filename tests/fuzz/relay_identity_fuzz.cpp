// Feeds arbitrary bytes to the relay's two files of the configuration folder,
// as a damaged or hand-edited file holds them: the first byte picks the file,
// the rest is its content. An identity file that does not hold a key and its
// certificate is no identity (and is never replaced by a new one); the known
// servers are looked up, a new one is remembered, and then it is known with
// the same fingerprint.
#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "common/temp_folder.h"
#include "maker/pelk/pelk_identity.h"

namespace {

TempFolder& Folder() {
  static TempFolder folder;
  return folder;
}

void Write(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(Folder().File(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

constexpr char kNew[] = "10.9.8.7:8899";
constexpr char kPrint[] = "SHA256:AB:CD";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QLoggingCategory::setFilterRules(QStringLiteral("vemo.*=false"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string folder = Folder().Path();
  if (data[0] % 2 == 0) {
    Write(pelk::kIdentityFileName, data + 1, size - 1);
    pelk::Identity identity;
    if (pelk::LoadOrMakeIdentity(folder, &identity) && !identity.IsValid()) __builtin_trap();
  } else {
    Write(pelk::kKnownServersFileName, data + 1, size - 1);
    pelk::CheckKnownServer(folder, "127.0.0.1:9000", kPrint);
    const pelk::KnownServer before = pelk::CheckKnownServer(folder, kNew, kPrint);
    if (pelk::RememberServer(folder, kNew, kPrint) && before != pelk::KnownServer::kChanged &&
        pelk::CheckKnownServer(folder, kNew, kPrint) != pelk::KnownServer::kSame) {
      __builtin_trap();
    }
  }
  return 0;
}
