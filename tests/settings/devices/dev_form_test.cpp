// The device form's checks and the records an added device gets, without a window.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "core/program/startup_settings.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "settings/devices/dev_form.h"

namespace {

// This camera form passes CheckDevForm unchanged, and each case alters one thing in it. With no
// installer number set, its password is stored as typed.
DevForm Camera() {
  DevForm form;
  form.group = "Default";
  form.name = "Gate";
  form.address = "192.168.1.64";
  form.videoPort = "554";
  form.ptzPort = "80";
  form.ptzAddress = "1";
  form.login = "admin";
  form.password = "secret";
  form.type = kDevFormIpc;
  return form;
}

// Only the fields CheckDevDuplicate compares are set: id, name, address and both ports.
DevInfo Listed(const char* id, const char* name, const char* ip, int video, int ptz) {
  DevInfo dev;
  CopyFixedText(dev.DevId, id);
  CopyFixedText(dev.DevName, name);
  CopyFixedText(dev.IPAddr, ip);
  dev.VideoPort = video;
  dev.PtzPort = ptz;
  return dev;
}

// Md5UpperHex writes 32 hex characters and a terminator, hence the 33 bytes.
std::string Digest(const char* text) {
  char out[33];
  Md5UpperHex(text, out);
  return out;
}

// Sets g_szInstallNumber for one scope and empties it on exit, so later code runs without an
// installer number.
class InstallNumberGuard {
 public:
  explicit InstallNumberGuard(const char* number) { CopyFixedText(g_szInstallNumber, number); }
  ~InstallNumberGuard() { g_szInstallNumber[0] = '\0'; }
};

}  // namespace

TEST(DevFormTest, EveryRefusalOfTheFormComesBeforeAnyChange) {
  struct Case {
    const char* what;
    void (*change)(DevForm&);
    UINT message;
  } cases[] = {
      {"all filled", [](DevForm&) {}, 0},
      {"no group", [](DevForm& f) { f.group.clear(); }, kMsgDevIncomplete},
      {"no name", [](DevForm& f) { f.name.clear(); }, kMsgDevIncomplete},
      {"no address", [](DevForm& f) { f.address.clear(); }, kMsgDevIncomplete},
      {"no login", [](DevForm& f) { f.login.clear(); }, kMsgDevIncomplete},
      {"no password", [](DevForm& f) { f.password.clear(); }, kMsgDevIncomplete},
      {"no video port", [](DevForm& f) { f.videoPort.clear(); }, kMsgDevIncomplete},
      {"no PTZ port", [](DevForm& f) { f.ptzPort.clear(); }, kMsgDevIncomplete},
      // Longer than the record keeps: refused, never cut.
      {"name of 256 bytes", [](DevForm& f) { f.name.assign(256, 'n'); }, kMsgDevIncomplete},
      {"name of 255 bytes", [](DevForm& f) { f.name.assign(255, 'n'); }, 0},
      {"address of 256 bytes", [](DevForm& f) { f.address.assign(256, 'a'); }, kMsgDevIncomplete},
      {"group of 256 bytes", [](DevForm& f) { f.group.assign(256, 'g'); }, kMsgDevIncomplete},
      {"login of 40 bytes", [](DevForm& f) { f.login.assign(40, 'l'); }, kMsgDevIncomplete},
      {"login of 39 bytes", [](DevForm& f) { f.login.assign(39, 'l'); }, 0},
      {"password of 40 bytes", [](DevForm& f) { f.password.assign(40, 'p'); }, kMsgDevIncomplete},
      {"serial number of 32 bytes",
       [](DevForm& f) {
         // With kVisitNat, the address is stored as the serial number, so its limit is 31 bytes
         // and 32 is refused.
         f.visitMode = kVisitNat;
         f.address.assign(32, 's');
       },
       kMsgDevIncomplete},
      {"serial number of 31 bytes",
       [](DevForm& f) {
         f.visitMode = kVisitNat;
         f.address.assign(31, 's');
       },
       0},
      {"video server name too long for its channels",
       [](DevForm& f) {
         f.type = kDevFormDvs;
         f.name.assign(248, 'n');  // + "-Stream1" = 256
       },
       kMsgDevIncomplete},
      {"decoder without ports",
       [](DevForm& f) {
         f.type = kDevFormDecoder;
         f.videoPort.clear();
         f.ptzPort.clear();
       },
       0},
      {"'#' in the name", [](DevForm& f) { f.name = "Ga#te"; }, kMsgNoHashCharacter},
      {"'#' in the address", [](DevForm& f) { f.address = "10.0.0.1#"; }, kMsgNoHashCharacter},
      {"'#' in the login", [](DevForm& f) { f.login = "#admin"; }, kMsgNoHashCharacter},
      {"'#' in the password", [](DevForm& f) { f.password = "pa#ss"; }, 0},
      // The name names the device's record folder.
      {"'/' in the name", [](DevForm& f) { f.name = "Gate/5"; }, kMsgNameSeparator},
      {"'\\' in the name", [](DevForm& f) { f.name = "Gate\\5"; }, kMsgNameSeparator},
      {"the name \".\"", [](DevForm& f) { f.name = "."; }, kMsgNameDots},
      {"the name \"..\"", [](DevForm& f) { f.name = ".."; }, kMsgNameDots},
      {"dots inside the name", [](DevForm& f) { f.name = "Gate..5"; }, 0},
      {"a Chinese name whose second byte is a backslash's", [](DevForm& f) { f.name = "\xB9\x5C\xC3\xC5"; },
       0},  // GBK: its bytes are no separator
      {"a relay server's name, which names no folder",
       [](DevForm& f) {
         f.type = kDevFormVss;
         f.name = "Relay/1";
       },
       0},
      {"tab in the name", [](DevForm& f) { f.name = "Ga\tte"; }, kMsgControlCharacter},
      {"line break in the password", [](DevForm& f) { f.password = "se\ncret"; }, kMsgControlCharacter},
      {"delete in the group", [](DevForm& f) { f.group = "De\x7F"; }, kMsgControlCharacter},
      {"port 0", [](DevForm& f) { f.videoPort = "0"; }, kMsgPortRange},
      {"port 65536", [](DevForm& f) { f.ptzPort = "65536"; }, kMsgPortRange},
      {"port 65535", [](DevForm& f) { f.ptzPort = "65535"; }, 0},
      {"port with letters", [](DevForm& f) { f.videoPort = "55a"; }, kMsgPortRange},
      {"negative port", [](DevForm& f) { f.ptzPort = "-80"; }, kMsgPortRange},
      {"decoder with a PTZ port of letters",
       [](DevForm& f) {
         f.type = kDevFormDecoder;
         f.ptzPort = "abc";
       },
       kMsgPortRange},
      {"relay server without a port",
       [](DevForm& f) {
         // The relay server's blank video port is refused as out of range rather than as
         // incomplete.
         f.type = kDevFormVss;
         f.videoPort.clear();
       },
       kMsgPortRange},
      {"relay server with a long password: it is kept as its digest",
       [](DevForm& f) {
         f.type = kDevFormVss;
         f.password.assign(64, 'p');
       },
       0},
      {"PTZ address 256", [](DevForm& f) { f.ptzAddress = "256"; }, kMsgPtzAddressRange},
      {"PTZ address of letters", [](DevForm& f) { f.ptzAddress = "x"; }, kMsgPtzAddressRange},
      {"no PTZ address", [](DevForm& f) { f.ptzAddress.clear(); }, 0},
  };
  // Each case starts from a fresh Camera(), so the changes never add up. The expected value is the
  // first refusal, or 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DevForm form = Camera();
    c.change(form);
    EXPECT_EQ(CheckDevForm(form), c.message);
  }
  // With the installer's number the password is kept as its digest: any length fits.
  InstallNumberGuard number("7");
  DevForm form = Camera();
  form.password.assign(64, 'p');
  // Once the number is set, a 64-byte camera password passes, though 40 bytes is refused without
  // it.
  EXPECT_EQ(CheckDevForm(form), 0u);
}

TEST(DevFormTest, ADeviceIsRefusedWhenItsNameIdOrAddressIsTaken) {
  // The listed channel has DevId "Gate" and name "Gate-Stream1", so both the id and the channel
  // name count as taken.
  const std::list<DevInfo> devices = {
      Listed("Gate", "Gate-Stream1", "10.0.0.5", 554, 8091),  // a video server's first channel
      Listed("Hall", "Hall", "10.0.0.6", 554, 80),
  };
  struct Case {
    const char* what;
    void (*change)(DevForm&);
    UINT message;
  } cases[] = {
      {"a new name and address", [](DevForm&) {}, 0},
      {"the name of a device", [](DevForm& f) { f.name = "Hall"; }, kMsgDevExists},
      // A second video server "Gate" elsewhere: its records would share the DevId.
      {"the DevId of a video server",
       [](DevForm& f) {
         // A new video server named "Gate" clashes through its DevId, even at another address.
         f.type = kDevFormDvs;
         f.name = "Gate";
         f.address = "10.0.0.99";
       },
       kMsgDevExists},
      {"a camera named as a channel", [](DevForm& f) { f.name = "Gate-Stream1"; }, kMsgDevExists},
      {"the address and both ports under another name",
       [](DevForm& f) {
         // Same address and both ports under a new name is refused. Changing the video port alone,
         // as in the next case, passes, so all three must match.
         f.address = "10.0.0.6";
         f.videoPort = "554";
         f.ptzPort = "80";
       },
       kMsgDevExists},
      {"the address with another video port",
       [](DevForm& f) {
         f.address = "10.0.0.6";
         f.videoPort = "555";
         f.ptzPort = "80";
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DevForm form = Camera();
    // Every case starts from the name "Porch", which is free in the list, unless it sets its own.
    form.name = "Porch";
    c.change(form);
    EXPECT_EQ(CheckDevDuplicate(form, devices), c.message);
  }
  // A device changed: one that shares its address and ports is another device.
  DevForm shared = Camera();
  shared.name = "Porch";
  shared.address = "10.0.0.6";
  shared.videoPort = "554";
  shared.ptzPort = "80";
  // With "Porch" as the old name and false as the last argument, a matching address and ports
  // pass. Renaming to the listed "Hall" is still refused.
  EXPECT_EQ(CheckDevDuplicate(shared, devices, "Porch", false), 0u);
  shared.name = "Hall";
  EXPECT_EQ(CheckDevDuplicate(shared, devices, "Porch", false), kMsgDevExists);
}

TEST(DevFormTest, AVideoServerHasFiveChannelRecords) {
  DevForm form = Camera();
  form.type = kDevFormDvs;
  // Each record's name is the form name, a '-' and one label, and all five records share DevId
  // "Gate".
  form.streamLabels = {"Stream1", "Stream2", "Stream3", "Stream4", "Stream5"};
  const std::vector<DevInfo> records = BuildDevRecords(form);
  ASSERT_EQ(records.size(), 5u);
  // The five channels get Resolution "10", "20", "30", "40" and then "cif", DefRes stays empty,
  // and the form's PTZ port 80 goes on every channel.
  const char* resolutions[] = {"10", "20", "30", "40", "cif"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(FixedText(records[i].DevName), "Gate-Stream" + std::to_string(i + 1));
    EXPECT_STREQ(records[i].DevId, "Gate");
    EXPECT_STREQ(records[i].Resolution, resolutions[i]);
    EXPECT_STREQ(records[i].DefRes, "");
    EXPECT_EQ(records[i].DevType, kDevFormDvs);
    EXPECT_EQ(records[i].PtzPort, 80);
  }
}

TEST(DevFormTest, RecordsOfACameraARecorderADecoderAndADeviceReachedByItsSerialNumber) {
  DevForm camera = Camera();
  // Stream 0 gives Resolution and DefRes "cif". Stream 1 leaves Resolution empty.
  camera.stream = 0;
  std::vector<DevInfo> records = BuildDevRecords(camera);
  ASSERT_EQ(records.size(), 1u);
  const DevInfo& cam = records[0];
  EXPECT_STREQ(cam.DevName, "Gate");
  EXPECT_STREQ(cam.DevId, "Gate");
  EXPECT_STREQ(cam.GroupName, "Default");
  EXPECT_STREQ(cam.IPAddr, "192.168.1.64");
  EXPECT_STREQ(cam.LoginPsw, "secret");  // no installer number: as typed
  EXPECT_EQ(cam.VideoPort, 554);
  EXPECT_EQ(cam.PtzPort, 80);
  EXPECT_EQ(cam.PtzAddr, 1);
  EXPECT_EQ(cam.RtpOverRtsp, 1);
  EXPECT_EQ(cam.CfgPort, 0);
  EXPECT_STREQ(cam.Resolution, "cif");  // the sub-stream
  EXPECT_STREQ(cam.DefRes, "cif");
  EXPECT_STREQ(cam.DevSN, "");
  camera.stream = 1;
  EXPECT_STREQ(BuildDevRecords(camera)[0].Resolution, "");

  // For an NVR, the form's PTZ port moves to CfgPort and PtzPort becomes the video port plus one.
  // Video 6000 gives PtzPort 6001, and 8091 lands in CfgPort.
  DevForm nvr = Camera();
  nvr.type = kDevFormNvr;
  nvr.videoPort = "6000";
  nvr.ptzPort = "8091";
  records = BuildDevRecords(nvr);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].PtzPort, 6001);  // its messages go to the port after the video port
  EXPECT_EQ(records[0].CfgPort, 8091);

  DevForm decoder = Camera();
  decoder.type = kDevFormDecoder;
  // A decoder gets no Resolution and no DefRes.
  records = BuildDevRecords(decoder);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].Resolution, "");
  EXPECT_STREQ(records[0].DefRes, "");

  DevForm byHost = Camera();
  byHost.visitMode = kVisitNat;
  byHost.address = "SN0042";
  // With kVisitNat, the typed address becomes DevSN.
  EXPECT_STREQ(BuildDevRecords(byHost)[0].DevSN, "SN0042");

  DevForm relay = Camera();
  relay.type = kDevFormVss;
  EXPECT_TRUE(BuildDevRecords(relay).empty());  // a relay server has no device record

  InstallNumberGuard number("7");
  // With an installer number set, the stored LoginPsw is the uppercase MD5 hex of the typed
  // password.
  EXPECT_EQ(FixedText(BuildDevRecords(Camera())[0].LoginPsw), Digest("secret"));
}
