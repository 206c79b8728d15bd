// A host name looked up with a bound on the time it may take: the system's
// resolver can wait much longer for a name server that does not answer, and
// the device page must neither freeze nor wait for it without end.
#pragma once

#include <string>

// The dotted IPv4 address of `address`: itself when it is one, else the
// first IPv4 address the name resolves to within `timeoutMs`; empty when it
// resolves to none in that time. The lookup itself may go on afterwards on a
// thread of its own, which touches nothing but its own result. Any thread.
std::string LookUpIpv4(const std::string& address, int timeoutMs);

// The page's bound: a name that has not resolved within 5 s counts as unknown.
constexpr int kHostLookupMs = 5000;

// A dotted IPv4 address ("192.168.1.20"; "999.1.1.1" is none).
bool IsIpv4Text(const std::string& text);
// A text that may name a host: labels of letters, digits and '-' (not at a
// label's ends) of 1 to 63 characters, joined by '.', 253 characters at most,
// and not all digits and dots (a broken IPv4 address). Whether it resolves is
// LookUpIpv4's question.
bool IsHostNameText(const std::string& text);
