// The network settings: the children of networkparam in the whole
// configuration, sent back one by one as sections 12 (network), 13 (DDNS),
// 14 (NTP), 15 (email) and 16 (managehosts). Addresses are 32-bit IPv4 in
// network order.
#pragma once

#include <cstdint>

#include "harlen/link/sections/unread_fields.h"

struct NetworkCfg {
  uint8_t cardtype;  // 1 to 6
  uint8_t upnp;
  uint16_t MTU;
  uint32_t IP;
  uint32_t MASK;
  uint32_t GW;
  uint8_t MAC[6];
  uint16_t DHCP;
  uint16_t svrport;
  uint16_t httpport;
  uint32_t MULTICAST;
  uint32_t DNS1;
  uint32_t DNS2;
  UnreadFields unread;
};

constexpr const char* kDdnsProvider = "veltar";  // the provider keyword of type 1

struct DdnsCfg {
  uint8_t enable;
  uint8_t type;  // 1 for the provider keyword, 0 for anything else
  uint16_t port;
  char domainname[128];
  char user[16];
  char password[16];
  char devdomainname[128];
  UnreadFields unread;
};

struct NtpCfg {
  uint8_t enable;
  int8_t timezone;  // signed, so that a zone west of Greenwich goes back as it came
  uint16_t port;
  char server[128];
  uint32_t interval;
  UnreadFields unread;
};

constexpr int kEmailRecipients = 10;

struct EmailRecipient {
  char name[16];
  char email[32];
};

// A flag of a byte each, so that each can be read, or not read, on its own.
struct EmailCfg {
  uint8_t enable;
  uint8_t ssl;
  uint8_t attach;
  uint8_t count;  // recipients, 0 to 10
  uint16_t port;
  char server[128];
  char username[16];
  char password[16];
  EmailRecipient recipients[kEmailRecipients];
  UnreadFields unread;
};

struct ManageHost {
  uint16_t enable;
  uint16_t port;
  uint32_t address;
};

struct ManageHostsCfg {
  ManageHost ipvs;
  ManageHost mobile;
  ManageHost vemo;
  UnreadFields unread;
};
