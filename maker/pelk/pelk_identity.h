// The TLS identity of a relay instance and the servers a viewer knows.
//
// Identity: this instance's own private key and self-signed certificate,
// made at the first start and kept in one file of its configuration folder
// ("RelayIdentity.pem", readable by its user only). Peers never check it
// against an authority: a viewer remembers the certificate's fingerprint at
// its first login to a server and refuses that server once it presents
// another one (pelk_protocol.txt, "Encryption").
//
// Known servers: those fingerprints, one line per server in the file
// "RelayKnownServers.txt" of the viewer's configuration folder:
//   <address>:<port> <fingerprint>
#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <string>

namespace pelk {

constexpr char kIdentityFileName[] = "RelayIdentity.pem";
constexpr char kKnownServersFileName[] = "RelayKnownServers.txt";

// "SHA256:" and the SHA-256 digest of the certificate's DER form in
// upper-case hexadecimal pairs joined by ':'; empty for a null certificate.
std::string Fingerprint(const QSslCertificate& certificate);

struct Identity {
  QSslKey key;
  QSslCertificate certificate;
  std::string fingerprint;
  bool IsValid() const { return !key.isNull() && !certificate.isNull(); }
};

// Reads the identity from `folder` (the program's form of a path); when the file is missing
// a new key and certificate are made and written (mode 0600) first. Two
// processes that start at once with one folder end with the same identity: the
// file appears whole or not at all, and the one written first is kept. False
// (with a log line) when there is no identity to be had.
bool LoadOrMakeIdentity(const std::string& folder, Identity* out);

// What a viewer knows of a server ("address:port") against the fingerprint it
// presents now. The file lies in `folder` (the program's form of a path);
// with an empty folder nothing is read or written and every server is new.
enum class KnownServer { kUnknown, kSame, kChanged };
KnownServer CheckKnownServer(const std::string& folder, const std::string& server, const std::string& fingerprint,
                             std::string* remembered = nullptr);
// Remembers the server's fingerprint unless it has one already; the file is
// replaced whole. False when it could not be written.
bool RememberServer(const std::string& folder, const std::string& server, const std::string& fingerprint);

}  // namespace pelk
