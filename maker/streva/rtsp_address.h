// Stream addresses: parsing of rtsp:// and vmq:// texts and the URL handed to FFmpeg.
#pragma once

#include <string>

namespace rtspaddress {

struct Address {
  bool forceTcp = false;  // vmq://
  std::string user;       // decoded
  std::string password;   // decoded
  bool hasCredentials = false;
  std::string host;  // without brackets
  int port = 554;
  std::string path;  // from the first '/' on (may be "/")
};

// false for anything that is not "rtsp://" or "vmq://" (any case) with a
// non-empty host, a port of 1-65535 and no blanks or control characters.
bool Parse(const std::string& url, Address* address);

// "rtsp://user:password@host:port/path" with percent-encoded credentials
// (none when user is empty); IPv6 hosts in brackets. hostOverride replaces
// the host (a resolved address) when not empty.
std::string ToFfmpegUrl(const Address& address, const std::string& hostOverride = {});

}  // namespace rtspaddress
