// Findro: the LAN search control.
//
// It finds the cameras and recorders that answer on the local network, reads
// what they say about themselves, changes a found device's network settings and
// resets it to its factory settings.
//
// The search speaks ONVIF: a WS-Discovery Probe (SOAP 1.2 over UDP) goes to the
// multicast group 239.255.255.250, port 3702, out of every IPv4 interface that
// is up and can multicast, all at once, and is sent a second time a moment
// later (a datagram can be lost). Two probes go each time: one for the type
// "tds:Device" that every ONVIF device has, one for the type
// "dn:NetworkVideoTransmitter" that older cameras announce alone. Devices answer
// with ProbeMatches to the sender. Answers are taken for as long as the search
// runs; an answer is dropped when it comes from outside the network of the
// interface it was probed on, when it is larger than kMaxAnswerBytes, or when it
// is not a ProbeMatches envelope. A device is one device by its endpoint
// address (the "urn:uuid:..." it names itself with), however often and from
// wherever it answers; at most kMaxDevices devices are kept a search.
//
// Each device found is then read over ONVIF at its device service, with the
// search's login ("admin" / "admin" unless VEMO_FINDRO_LOGIN says otherwise): GetDeviceInformation (model, serial
// number), GetNetworkInterfaces (MAC, address, mask, DHCP), GetNetworkDefaultGateway, GetDNS and GetNetworkProtocols
// (RTSP and HTTP ports). The device is counted (GetDeviceCount) once that reading is done, or has failed: a device
// whose login is refused, that is not ONVIF or that does not answer is listed with what its answer to the probe said
// (its address, the model of its scopes).
//
// Settings (environment, read once, when the first search starts; tests change
// FindroSettingsForNewSearches() instead):
//   VEMO_FINDRO_PROBE=ADDRESS[:PORT]  probe out of the one interface that holds
//       the IPv4 ADDRESS, and to PORT in place of 3702. "127.0.0.1" keeps the
//       search on this machine's loopback: tests, benchmarks and the demo use
//       it with fake devices that answer there. An ADDRESS that no interface
//       holds probes nothing (it never falls back to the real networks).
//   VEMO_FINDRO_LOGIN=USER:PASSWORD   the login the search reads devices with
//       and writes into the found records.
//
// Threads: create, call and destroy the control on one thread (the UI thread).
// The network work runs on a thread of the control's own. StartSearch,
// StopSearch, GetDeviceCount and GetDeviceInfo never wait for the network;
// ModifyDeviceNet and RestoreDevice wait for the device's answers, at most
// kChangeWaitMs. Texts are the program's 8-bit ANSI (GBK) texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/fixed_text.h"
#include "platform/win_types.h"

// The found-device record: 4028 bytes that the caller allocates (zero-filled)
// and the control fills. Every text is zero-terminated within its field.
struct FindroDeviceInfo {
  char SerialNo[32];      //    0  serial number
  char Model[36];         //   32  model
  char LoginName[40];     //   68  the search's login name
  char LoginPsw[40];      //  108  and password
  char Endpoint[128];     //  148  the device's endpoint address ("urn:uuid:...")
  char ServiceAddr[256];  //  276  its ONVIF device service ("http://...")
  char Manufacturer[64];  //  532
  char Firmware[64];      //  596
  char Reserved[1808];    //  660
  int32_t Auth;           // 2468  1 when the search's login was taken
  int32_t VideoPort;      // 2472  RTSP port
  int32_t Reserved2;      // 2476
  int32_t Port;           // 2480  ONVIF (HTTP) port of the device service
  int32_t WebPort;        // 2484  HTTP port of the web interface
  char MACAddr[256];      // 2488  "00:1A:2B:3C:4D:5E"
  int32_t EnableDHCP;     // 2744  1 when the address comes from DHCP
  char IPAddr[256];       // 2748
  char NetMask[256];      // 3004  "255.255.255.0"
  char GateWay[256];      // 3260
  char DNS1[256];         // 3516
  char DNS2[256];         // 3772
};
static_assert(sizeof(FindroDeviceInfo) == 4028, "the found-device record is 4028 bytes");
static_assert(offsetof(FindroDeviceInfo, Model) == 32 && offsetof(FindroDeviceInfo, LoginName) == 68 &&
                  offsetof(FindroDeviceInfo, LoginPsw) == 108 && offsetof(FindroDeviceInfo, Auth) == 2468 &&
                  offsetof(FindroDeviceInfo, VideoPort) == 2472 && offsetof(FindroDeviceInfo, Port) == 2480 &&
                  offsetof(FindroDeviceInfo, WebPort) == 2484 && offsetof(FindroDeviceInfo, MACAddr) == 2488 &&
                  offsetof(FindroDeviceInfo, EnableDHCP) == 2744 && offsetof(FindroDeviceInfo, IPAddr) == 2748 &&
                  offsetof(FindroDeviceInfo, NetMask) == 3004 && offsetof(FindroDeviceInfo, GateWay) == 3260 &&
                  offsetof(FindroDeviceInfo, DNS1) == 3516 && offsetof(FindroDeviceInfo, DNS2) == 3772,
              "the found-device record keeps its byte offsets");
constexpr LONG FINDRO_RECORD_SIZE = static_cast<LONG>(sizeof(FindroDeviceInfo));

// Results of the methods.
enum : LONG {
  FINDRO_OK = 0,
  FINDRO_ERR_NO_DEVICE = -1,  // no such index, or the record names no device of this search
  FINDRO_ERR_ARGUMENT = -2,   // a null record, a size below 4028, an address that is not IPv4,
                              // a mask that is not one
  FINDRO_ERR_REFUSED = -3,    // the device refused the login or the change
  FINDRO_ERR_NO_ANSWER = -4,  // the device did not answer in time, or not in ONVIF
  FINDRO_ERR_RELEASED = -5,   // the control is being destroyed
};

class CFindroCtrl {
 public:
  static constexpr int kMaxDevices = 1024;
  static constexpr int kMaxAnswerBytes = 32 * 1024;
  static constexpr int kChangeWaitMs = 15000;

  CFindroCtrl();
  ~CFindroCtrl();  // stops the search and the network thread
  CFindroCtrl(const CFindroCtrl&) = delete;
  CFindroCtrl& operator=(const CFindroCtrl&) = delete;

  // Forgets the devices of the last search and starts a new one (a search
  // already running starts again).
  LONG StartSearch();
  // Stops the probes, the reading of devices and the taking of answers; the
  // devices found so far stay until the next StartSearch.
  LONG StopSearch();
  // The number of devices found and read so far.
  LONG GetDeviceCount();
  // Copies device `index` (0 .. count-1, in the order they were counted) into
  // `record` of `size` bytes (at least FINDRO_RECORD_SIZE).
  LONG GetDeviceInfo(LONG index, BYTE* record, LONG size);
  // Gives the device of `record` (its endpoint; the device at `index` when the
  // record names none) the record's address, mask, gateway and DNS addresses:
  // DNS, then gateway, then the interface, and a restart when the device says
  // it needs one. Manual addressing (no DHCP) from then on.
  LONG ModifyDeviceNet(LONG index, BYTE* record, LONG size);
  // Resets the device of `record` (or of `index`) to its factory settings,
  // keeping its network settings so that it stays where it is.
  LONG RestoreDevice(LONG index, BYTE* record, LONG size);
  // This computer's network values on the interface the search probes first
  // (the interface of the default route when it is among them): 1 the subnet
  // mask, 2 the default gateway, 3 and 4 the first and second DNS server; ""
  // when unknown. GetLocalAddress is that interface's IPv4 address.
  std::string GetLocalNetParam(DWORD n);
  std::string GetLocalAddress();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// What a search starts with: the probe setting (empty: every interface, port
// 3702) and the login. Taken from the environment when first asked for; a
// search takes a copy when it starts.
struct FindroSettings {
  std::string probe;
  std::string login = "admin";
  std::string password = "admin";
};
FindroSettings& FindroSettingsForNewSearches();

// The text of a record's field, never past the field.
template <size_t N>
std::string FindroText(const char (&field)[N]) {
  return FixedText(field);
}
