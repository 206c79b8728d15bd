/*
 * Makes, loads and checks the TLS identity files. LoadOrMakeIdentity reads the identity PEM, or
 * creates it once with OpenSSL and re-reads it through Qt, so every process ends up holding the
 * file that actually won on disk. CheckKnownServer and RememberServer share one mutex and read the
 * whole known-servers text each call, matching each line's first word against "address:port".
 */
#include "pelk/pelk_identity.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QList>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "pelk/pelk_log.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace pelk {

namespace {

// The certificate's life: long enough never to end while a viewer pins it.
constexpr long kValiditySeconds = 50L * 365 * 24 * 3600;

// Lets unique_ptr release OpenSSL objects with their own free functions, so every early return
// frees the key, certificate and BIO.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// A new P-256 key and a self-signed certificate for it, as PEM text (key first).
std::string MakeIdentityPem() {
  KeyPtr key(EVP_EC_gen("P-256"));
  CertPtr cert(X509_new());
  if (!key || !cert) return {};
  // Eight random bytes become the serial. Clearing the top bit keeps it positive, and the bytes
  // are packed big-endian, so 0x81 0x02 … yields 0x0102….
  unsigned char serial[8];
  if (RAND_bytes(serial, sizeof serial) != 1) return {};
  serial[0] &= 0x7F;  // a positive number
  uint64_t number = 0;
  for (unsigned char byte : serial) number = (number << 8) | byte;
  // Version value 2 means an X.509 v3 certificate. notBefore one hour in the past tolerates a peer
  // whose clock runs slightly behind.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), number);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vemo relay"), -1, -1, 0);
  // The issuer is set to the subject, which makes the certificate self-signed by its own key.
  X509_set_issuer_name(cert.get(), name);
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return {};
  BioPtr bio(BIO_new(BIO_s_mem()));
  // The key and then the certificate go into one memory BIO, so a single PEM text holds both and
  // ReadIdentity can parse both from it.
  if (!bio || PEM_write_bio_PrivateKey_traditional(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_X509(bio.get(), cert.get()) != 1) {
    return {};
  }
  return BioText(bio.get());
}

// Loops over partial writes and retries after EINTR. fsync makes the content durable before
// CreateExclusive links the name to it.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return ::fsync(fd) == 0;
}

// Writes `text` as `path` unless that exists: a temporary file of mode 0600 is
// written whole and then linked to the name, which fails when another process
// was first. True when `path` exists afterwards.
bool CreateExclusive(const std::string& path, const std::string& text) {
  // The temporary name carries the process id so two starting processes never write the same
  // temporary file. fchmod sets exactly 0600 whatever the umask left.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text);
  ::close(fd);
  // link fails with EEXIST when another process linked first, which still counts as success. The
  // temporary name is removed in every case.
  const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temporary.c_str());
  return linked;
}

// The key is parsed as an EC private key and the first certificate in the text is used. Both must
// be non-null.
bool ReadIdentity(const std::string& path, Identity* out) {
  std::string text;
  if (!fileapi::ReadWhole(paths::FromNativePath(path), text) || text.empty()) return false;
  const QByteArray pem = QByteArray::fromStdString(text);
  const QSslKey key(pem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
  const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
  if (key.isNull() || certificates.isEmpty() || certificates.first().isNull()) return false;
  out->key = key;
  out->certificate = certificates.first();
  out->fingerprint = Fingerprint(out->certificate);
  return true;
}

}  // namespace

std::string Fingerprint(const QSslCertificate& certificate) {
  if (certificate.isNull()) return {};
  const QByteArray digest = certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper();
  return "SHA256:" + digest.toStdString();
}

bool LoadOrMakeIdentity(const std::string& folder, Identity* out) {
  const std::string native = paths::NativePath(folder);
  const std::string path = native + (native.empty() || native.back() == '/' ? "" : "/") + kIdentityFileName;
  if (ReadIdentity(path, out)) {
    // Kept private even when someone loosened it.
    struct stat info {};
    // Clears any group or other permission bits on an existing readable file.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(path.c_str(), 0600);
    return true;
  }
  // An existing file that cannot be parsed is left untouched, and the instance runs without TLS
  // rather than replacing it.
  if (fileapi::Exists(paths::FromNativePath(path))) {
    qCWarning(lcPelk) << "relay identity" << path.c_str() << "cannot be read: no relay over TLS";
    return false;
  }
  ::mkdir(native.c_str(), 0700);
  const std::string pem = MakeIdentityPem();
  // Re-reading after CreateExclusive makes a process that lost the race adopt the winner's key and
  // certificate.
  if (pem.empty() || !CreateExclusive(path, pem) || !ReadIdentity(path, out)) {
    qCWarning(lcPelk) << "relay identity" << path.c_str() << "cannot be made:" << strerror(errno);
    return false;
  }
  qCInfo(lcPelk) << "relay identity made:" << out->fingerprint.c_str();
  return true;
}

namespace {

// One reader or writer of a known-servers file at a time in this process.
std::mutex g_knownMutex;

// The server's remembered fingerprint in the file's text; empty when none.
std::string Remembered(const std::string& text, const std::string& server) {
  // Lines with fewer than two words are skipped, and the first line naming the server wins.
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, known;
    if (words >> name >> known && name == server) return known;
  }
  return {};
}

}  // namespace

KnownServer CheckKnownServer(const std::string& folder, const std::string& server, const std::string& fingerprint,
                             std::string* remembered) {
  if (folder.empty()) return KnownServer::kUnknown;
  std::lock_guard<std::mutex> lock(g_knownMutex);
  std::string text;
  // A missing or unreadable file leaves text empty, so the server counts as unknown.
  fileapi::ReadWhole(paths::ChildPath(folder, kKnownServersFileName), text);
  const std::string known = Remembered(text, server);
  if (remembered) *remembered = known;
  if (known.empty()) return KnownServer::kUnknown;
  return known == fingerprint ? KnownServer::kSame : KnownServer::kChanged;
}

bool RememberServer(const std::string& folder, const std::string& server, const std::string& fingerprint) {
  if (folder.empty() || server.empty() || fingerprint.empty()) return false;
  std::lock_guard<std::mutex> lock(g_knownMutex);
  const std::string path = paths::ChildPath(folder, kKnownServersFileName);
  std::string text;
  fileapi::ReadWhole(path, text);
  // An already remembered server keeps its old fingerprint and counts as written; the file is
  // never rewritten for it.
  if (!Remembered(text, server).empty()) return true;
  // Adds a missing final newline so the new entry starts on its own line.
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += server + " " + fingerprint + "\n";
  fileapi::MakeDirectory(folder);
  return fileapi::WriteWhole(path, text.data(), text.size());
}

}  // namespace pelk
