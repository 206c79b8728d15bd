/*
 * Loads address children of an XML element. LoadHostAddresses reads IP, MASK and GW through
 * LoadRequiredIpv4 and HW directly, each on its own so one failure does not stop the rest. It
 * returns a bitmask of the parts that failed. LoadLenientIpv4Child takes a child that must exist
 * even when its address does not read.
 */
#include "harlen/link/sections/address_elements.h"

#include <tinyxml.h>

#include "harlen/link/xml/harlen_trace.h"
#include "harlen/link/xml/section_xml.h"

namespace {

// Returns -1 both when the child is missing and when it does not read. The caller supplies each
// message.
int LoadRequiredIpv4(const TiXmlElement* parent, const char* name, const char* missing, const char* unreadable,
                     uint32_t& address) {
  const TiXmlElement* e = parent->FirstChildElement(name);
  if (e == nullptr) {
    HarlenTrace("%s", missing);
    return -1;
  }
  if (LoadIpv4Element(e, address) != 0) {
    HarlenTrace("%s", unreadable);
    return -1;
  }
  return 0;
}

}  // namespace

unsigned LoadHostAddresses(const TiXmlElement* parent, uint32_t& ip, uint32_t& mask, uint32_t& gateway,
                           uint8_t mac[6]) {
  unsigned failed = 0;
  if (LoadRequiredIpv4(parent, "IP", "IP element not found. return.", "get IPV4  error. return.", ip) != 0) {
    failed |= kHostIp;
  }
  if (LoadRequiredIpv4(parent, "MASK", "MASK element not found. return.", "get mask IPV4  error. return.", mask) != 0) {
    failed |= kHostMask;
  }
  if (LoadRequiredIpv4(parent, "GW", "gateway element not found. return.", "get mask IPV4  error. return.", gateway) !=
      0) {
    failed |= kHostGateway;
  }
  const TiXmlElement* hw = parent->FirstChildElement("HW");
  // HW is read into a local array and copied only on success, so mac keeps its old bytes on
  // failure. For example, a missing GW and an unreadable HW give 4 | 8 = 12.
  uint8_t read[6] = {};
  if (hw == nullptr) {
    HarlenTrace("HW element not found. return.");
    failed |= kHostHw;
  } else if (LoadHwElement(hw, read) != 0) {
    HarlenTrace("get HW address  error. return.");
    failed |= kHostHw;
  } else {
    for (int i = 0; i < 6; ++i) mac[i] = read[i];
  }
  return failed;
}

int LoadLenientIpv4Child(const TiXmlElement* parent, const char* name, uint32_t& address, bool* unreadable) {
  const TiXmlElement* e = parent->FirstChildElement(name);
  // Only a missing child fails; the address is left untouched then.
  if (e == nullptr) {
    HarlenTrace("%s element not found. return.", name);
    return -1;
  }
  uint32_t value = 0;
  const bool read = LoadIpv4Element(e, value) == 0;
  if (!read) HarlenTrace("get %s IPV4  error. return.", name);
  if (unreadable != nullptr) *unreadable = !read;
  // Once the child exists, address is always assigned and 0 returned. An unreadable address shows
  // only through the trace and the optional flag.
  address = value;
  return 0;
}
