// The address children that the network element and a camera search entry
// share: IP, MASK, GW and HW (required), DNS1 and DNS2 (required, but an
// address that does not read only leaves 0).
#pragma once

#include <cstdint>

class TiXmlElement;

// The parts of LoadHostAddresses, as bits of its result.
enum HostAddressPart : unsigned { kHostIp = 1, kHostMask = 2, kHostGateway = 4, kHostHw = 8 };

// IP, MASK and GW (IPv4 elements) and HW (a0 to a5) of parent, each loaded on
// its own: the parts that are missing or do not read, each traced by what it
// lacks (0 when all four loaded). A part that did not load is left as it was.
unsigned LoadHostAddresses(const TiXmlElement* parent, uint32_t& ip, uint32_t& mask, uint32_t& gateway, uint8_t mac[6]);

// A required IPv4 child that may fail to read: -1 (trace "<name> element not
// found. return.") when missing; an address that does not read is traced
// ("get <name> IPV4  error. return."), leaves 0 and sets `*unreadable`.
int LoadLenientIpv4Child(const TiXmlElement* parent, const char* name, uint32_t& address, bool* unreadable = nullptr);
