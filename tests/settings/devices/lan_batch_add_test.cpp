// The rules of the batch add of found cameras: what is left out, and the
// records each model gives.
#include <gtest/gtest.h>

#include <cstring>

#include "core/text/fixed_text.h"
#include "settings/devices/lan_batch_add.h"

namespace {

// Builds a found camera with every field zeroed, then fixed login, network values and ports. Tests
// vary only the address, model and serial. The fixed values reappear in the record test below.
FindroDeviceInfo Found(const char* address, const char* model, const char* serial = "") {
  FindroDeviceInfo found;
  // Zeroing first leaves every text buffer not copied into empty and every number not set at 0.
  std::memset(&found, 0, sizeof(found));
  CopyFixedText(found.IPAddr, address);
  CopyFixedText(found.Model, model);
  CopyFixedText(found.SerialNo, serial);
  CopyFixedText(found.LoginName, "admin");
  CopyFixedText(found.LoginPsw, "secret");
  CopyFixedText(found.MACAddr, "02:7F:00:02:9C:41");
  CopyFixedText(found.NetMask, "255.255.255.0");
  CopyFixedText(found.GateWay, "192.168.1.1");
  CopyFixedText(found.DNS1, "192.168.1.53");
  found.VideoPort = 554;
  found.Port = 8000;
  found.WebPort = 80;
  found.Auth = 1;
  return found;
}

// A listed device given only a name, an address and a serial, the three fields the skip cases
// compare against.
DevInfo Device(const char* name, const char* address, const char* serial = "") {
  DevInfo device;
  CopyFixedText(device.DevName, name);
  CopyFixedText(device.IPAddr, address);
  CopyFixedText(device.DevSN, serial);
  return device;
}

// A camera is left out with why: what of it a listed device has, and which.
TEST(LanBatchAdd, KnownCamerasAreLeftOutWithWhy) {
  const std::list<DevInfo> devices = {Device("Gate", "192.168.1.10", "SN10"), Device("192.168.1.11", "cam.local"),
                                      Device("Hall", "", ""), Device("192.168.1.12-Stream3", "10.0.0.3")};
  // skip says whether the camera is added, left out as known, or counted as done. why gives the
  // match, and device names the listed device that matched.
  struct Case {
    const char *address, *model, *serial;
    BatchSkip skip;
    BatchSkipReason::Why why;
    const char* device;
  } cases[] = {
      {"192.168.1.11", "IPC", "", BatchSkip::kKnown, BatchSkipReason::kNameTaken, "192.168.1.11"},  // its name
      {"192.168.1.12", kVideoServerModel, "", BatchSkip::kKnown, BatchSkipReason::kNameTaken,
       "192.168.1.12-Stream3"},                                                  // a stream's name
      {"192.168.1.12", "IPC", "", BatchSkip::kAdd, BatchSkipReason::kNone, ""},  // a camera has no stream names
      {"192.168.1.50", "IPC", "SN10", BatchSkip::kKnown, BatchSkipReason::kSerialKnown, "Gate"},
      {"192.168.1.11", "IPC", "SN10", BatchSkip::kKnown, BatchSkipReason::kNameTaken, "192.168.1.11"},  // name first
      {"192.168.1.10", "IPC", "SN99", BatchSkip::kCounted, BatchSkipReason::kAddressTaken, "Gate"},
      {"192.168.1.50", "IPC", "", BatchSkip::kAdd, BatchSkipReason::kNone, ""},  // no serial number matches none
      {"192.168.1.50", "IPC", "SN50", BatchSkip::kAdd, BatchSkipReason::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " " + c.model + " " + c.serial);
    const BatchSkipReason reason = BatchSkipOf(Found(c.address, c.model, c.serial), devices);
    EXPECT_EQ(reason.skip, c.skip);
    EXPECT_EQ(reason.why, c.why);
    EXPECT_EQ(reason.device, c.device);
  }
}

// One plain camera gives one record. Name and id are both the address, the found values are
// copied, and PtzAddr is the passed 6 + 1 = 7.
TEST(LanBatchAdd, ACameraBecomesOneRecordWithTheFoundValues) {
  const BatchDevice device = BatchRecords(Found("192.168.1.20", "IPC 200", "SN20"), "Hall", 6);
  ASSERT_EQ(device.records.size(), 1u);
  const DevInfo& r = device.records[0];
  EXPECT_EQ(r.DevType, 1);
  EXPECT_EQ(FixedText(r.DevName), "192.168.1.20");
  EXPECT_EQ(FixedText(r.DevId), "192.168.1.20");
  EXPECT_EQ(FixedText(r.DevSN), "SN20");
  EXPECT_EQ(FixedText(r.GroupName), "Hall");
  EXPECT_EQ(FixedText(r.LoginName), "admin");
  EXPECT_EQ(FixedText(r.LoginPsw), "secret");
  EXPECT_EQ(FixedText(r.MACAddr), "02:7F:00:02:9C:41");
  EXPECT_EQ(FixedText(r.NetMask), "255.255.255.0");
  EXPECT_EQ(FixedText(r.GateWay), "192.168.1.1");
  EXPECT_EQ(FixedText(r.DNS1), "192.168.1.53");
  EXPECT_EQ(FixedText(r.Resolution), "cif");
  EXPECT_EQ(FixedText(r.DefRes), "cif");
  EXPECT_EQ(r.VideoPort, 554);
  EXPECT_EQ(r.PtzPort, 8000);
  EXPECT_EQ(r.WebPort, 80);
  EXPECT_EQ(r.CfgPort, 0);
  EXPECT_EQ(r.Auth, 1);
  // Access mode 0 and transport 1 are the camera defaults, the same values the form gives
  // (RtpOverRtsp 1 there being TCP).
  EXPECT_EQ(r.VisitMod, 0);
  EXPECT_EQ(r.RtpOverRtsp, 1);
  EXPECT_EQ(r.PtzAddr, 7);
  EXPECT_EQ(r.bNvrFlag, 0);
}

// The model name chooses the kind. kVideoServerModel gives five stream records with resolutions
// "10" to "40" and then "cif", an empty DefRes, DevType 0 and PtzAddr 0 + 1 = 1.
TEST(LanBatchAdd, TheModelDecidesTheKindOfDevice) {
  const BatchDevice dvs = BatchRecords(Found("192.168.1.30", kVideoServerModel), "Hall", 0);
  ASSERT_EQ(dvs.records.size(), 5u);
  const char* resolutions[] = {"10", "20", "30", "40", "cif"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(FixedText(dvs.records[i].DevName), "192.168.1.30-Stream" + std::to_string(i + 1));
    EXPECT_EQ(FixedText(dvs.records[i].DevId), "192.168.1.30");
    EXPECT_EQ(FixedText(dvs.records[i].Resolution), resolutions[i]);
    EXPECT_EQ(FixedText(dvs.records[i].DefRes), "");
    EXPECT_EQ(dvs.records[i].DevType, 0);
    EXPECT_EQ(dvs.records[i].PtzAddr, 1);
  }
  // A decoder is flagged on the batch and gets DevType 2, the decoder group and no resolution.
  const BatchDevice decoder = BatchRecords(Found("192.168.1.31", kDecoderModel), "Hall", 0);
  ASSERT_EQ(decoder.records.size(), 1u);
  EXPECT_TRUE(decoder.decoder);
  EXPECT_EQ(decoder.records[0].DevType, 2);
  EXPECT_EQ(FixedText(decoder.records[0].GroupName), kDecoderGroup);
  EXPECT_EQ(FixedText(decoder.records[0].Resolution), "");

  // The three NVR models give DevType kDevTypeNvr. "NVR" alone keeps bNvrFlag 0, while "NVR-16"
  // and "XNVR-8" set it. PtzPort is 554 + 1 = 555, and CfgPort takes the found Port 8000.
  for (const auto& [model, flag] : {std::pair<const char*, int>{"NVR", 0}, {"NVR-16", 1}, {"XNVR-8", 1}}) {
    const BatchDevice nvr = BatchRecords(Found("192.168.1.32", model), "Hall", 0);
    ASSERT_EQ(nvr.records.size(), 1u) << model;
    const DevInfo& r = nvr.records[0];
    EXPECT_EQ(r.DevType, kDevTypeNvr) << model;
    EXPECT_EQ(r.bNvrFlag, flag) << model;
    EXPECT_EQ(r.VisitMod, 1) << model;
    EXPECT_EQ(r.RtpOverRtsp, 2) << model;
    EXPECT_EQ(r.PtzPort, 555) << model;  // the video port + 1
    EXPECT_EQ(r.CfgPort, 8000) << model;
    EXPECT_EQ(FixedText(r.Resolution), "cif") << model;
  }
  // Exact names only: these are cameras.
  for (const char* model : {"nvr", "NVR16", "DVS-4", "decoder"}) {
    EXPECT_EQ(BatchRecords(Found("192.168.1.33", model), "Hall", 0).records[0].DevType, 1) << model;
  }
}

// PtzAddr is the passed number + 1 up to 255. Past that it wraps: 255 gives 0.
TEST(LanBatchAdd, PtzAddressesFollowTheListUpTo255) {
  EXPECT_EQ(BatchRecords(Found("192.168.1.20", "IPC"), "", 253).records[0].PtzAddr, 254);
  EXPECT_EQ(BatchRecords(Found("192.168.1.20", "IPC"), "", 254).records[0].PtzAddr, 255);
  EXPECT_EQ(BatchRecords(Found("192.168.1.20", "IPC"), "", 255).records[0].PtzAddr, 0);
}

// The whole batch is planned before anything is added: each camera is
// checked against the list and the records of the cameras before it, and
// numbered by the list as they leave it; the list itself stays as it is.
TEST(LanBatchAdd, ABatchIsPlannedAgainstTheListAsItGrows) {
  // Traced: the video server's five records take PtzAddr 1 + 1 = 2 from the one listed device.
  // SN30 is then known through Stream1 (why 2), and .30 is counted (why 3). The decoder takes 1 +
  // 5 + 1 = 7, the next .31 camera finds its name taken (why 1), and .32 takes 8.
  const std::list<DevInfo> devices = {Device("Gate", "192.168.1.10", "SN10")};
  const std::vector<FindroDeviceInfo> cameras = {
      Found("192.168.1.30", kVideoServerModel, "SN30"),
      Found("192.168.1.40", "IPC", "SN30"),  // the video server's serial number: known
      Found("192.168.1.30", "IPC", "SN41"),  // at the video server's address: counted as done
      Found("192.168.1.31", kDecoderModel),
      Found("192.168.1.31", "IPC", "SN42"),  // the decoder is named after this address: known
      Found("192.168.1.32", "IPC 200", "SN43"),
  };
  const BatchPlan plan = PlanBatchAdd(cameras, "Hall", devices);
  // done is true here even though two cameras are left out as known.
  EXPECT_TRUE(plan.done);
  EXPECT_TRUE(plan.decoder);
  std::string leftOut;  // each camera left out: its address, why, and the device of the batch that has it
  for (const BatchLeftOut& camera : plan.leftOut) {
    leftOut += camera.address + " " + std::to_string(camera.reason.why) + " " + camera.reason.device + "; ";
  }
  EXPECT_EQ(leftOut,
            "192.168.1.40 2 192.168.1.30-Stream1; 192.168.1.30 3 192.168.1.30-Stream1; 192.168.1.31 1 192.168.1.31; ");
  std::string names;
  for (const DevInfo& r : plan.records) names += FixedText(r.DevName) + "#" + std::to_string(r.PtzAddr) + " ";
  EXPECT_EQ(names,
            "192.168.1.30-Stream1#2 192.168.1.30-Stream2#2 192.168.1.30-Stream3#2 192.168.1.30-Stream4#2 "
            "192.168.1.30-Stream5#2 192.168.1.31#7 192.168.1.32#8 ");
  // Planning works on copies, so the caller's list still holds one device.
  EXPECT_EQ(devices.size(), 1u);

  // Only cameras at listed addresses: nothing to add, but done.
  const BatchPlan counted = PlanBatchAdd({Found("192.168.1.10", "IPC", "SN99")}, "Hall", devices);
  EXPECT_TRUE(counted.done);
  EXPECT_TRUE(counted.records.empty());
  EXPECT_FALSE(PlanBatchAdd({Found("192.168.1.50", "IPC", "SN10")}, "Hall", devices).done);
}

// AddDecoderGroup appends the decoder group with nType 0 and returns true. It returns false and
// adds nothing if the group is already there.
TEST(LanBatchAdd, TheDecoderGroupIsAddedOnce) {
  std::list<DevGroupInfo> groups(1);
  CopyFixedText(groups.front().GroupName, "Default");
  groups.front().nType = 1;
  EXPECT_TRUE(AddDecoderGroup(groups));
  EXPECT_FALSE(AddDecoderGroup(groups));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(FixedText(groups.back().GroupName), kDecoderGroup);
  EXPECT_EQ(groups.back().nType, 0);
}

// BatchGroup returns the shown group name if one is given. Otherwise it returns the group with
// nType 1, and "" if there is none.
TEST(LanBatchAdd, TheGroupIsTheShownOneOrTheDefault) {
  DevGroupInfo plain, fallback;
  CopyFixedText(plain.GroupName, "Hall");
  CopyFixedText(fallback.GroupName, "Default");
  fallback.nType = 1;
  EXPECT_EQ(BatchGroup("Gate", {plain, fallback}), "Gate");
  EXPECT_EQ(BatchGroup("", {plain, fallback}), "Default");
  EXPECT_EQ(BatchGroup("", {plain}), "");
}

}  // namespace
