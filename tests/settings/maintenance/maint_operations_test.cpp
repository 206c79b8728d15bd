// What the maintenance page does with its devices, without the page: what is
// sent (and what cannot be), the rows' states, the waits for a restart and a
// device that leaves. Records without a control stand for devices that
// nothing can be sent to; "gate" is a fake device behind a real control.
#include "settings/maintenance/maint_operations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "gimbro/gimbro.h"
#include "maker/gimbro/gimbro_link.h"
#include "quick_timings.h"
#include "settings/maintenance/maint_messages.h"

namespace {

using maint::Notice;
using maint::Operations;
using maint::Status;
using maint::Transfer;

constexpr char kVersion[] = "<RESPONSE_PARAM FileSystemVersion=\"V2.1\" />";

class MaintOperationsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Operations::SetRestartWait(0);
    if (ctrl_) ctrl_->Release();
  }

  // An online record with registration `gimbroId`, without a control, and its row.
  DevInfo& Uncontrolled(const char* name, LONG gimbroId) {
    DevInfo& dev = devices_.emplace_back();
    CopyFixedText(dev.DevId, name);
    CopyFixedText(dev.DevName, name);
    CopyFixedText(dev.IPAddr, "10.0.0.7");
    dev.nOnline = 1;
    dev.GimbroId = gimbroId;
    bool made = false;
    EXPECT_NE(ops_.TakeVersion(gimbroId, kVersion, &made), nullptr);
    EXPECT_TRUE(made);
    return dev;
  }
  // The fake device "gate" behind a control, logged in, and its row.
  DevInfo* Gate() {
    GimbroTimingsForNewLinks() = QuickGimbroTimings();
    gate_ = std::make_unique<FakeDeviceProcess>();
    if (!gate_->Ready() || gate_->Command("reboot never") != "OK") return nullptr;
    ctrl_ = std::make_unique<CGimbroCtrl>();
    DevInfo& dev = devices_.emplace_back();
    CopyFixedText(dev.DevId, "gate");
    CopyFixedText(dev.DevName, "gate");
    CopyFixedText(dev.IPAddr, "10.0.0.8");
    dev.nOnline = 1;
    dev.pGimbroCtrl = ctrl_.get();
    dev.GimbroId = ctrl_->AddDevice("127.0.0.1", gate_->Port(), "admin", "secret");
    // Logged in once the control takes a message for it.
    if (!WaitFor([&] { return Operations::Send(dev, maint::CMD_SYSTEM_VERSION_GET); }, 30000)) return nullptr;
    bool made = false;
    if (ops_.TakeVersion(dev.GimbroId, kVersion, &made) == nullptr) return nullptr;
    return &dev;
  }
  Status StatusOf(const char* devId) {
    return ops_.RowOf(devId) != nullptr ? ops_.RowOf(devId)->status : Status::kNone;
  }

  std::list<DevInfo> devices_;
  int64_t now_ = 1000;
  Operations ops_{devices_, [this] { return now_; }};
  std::unique_ptr<FakeDeviceProcess> gate_;
  std::unique_ptr<CGimbroCtrl> ctrl_;
  TempFolder folder_;
};

// Nothing that cannot be sent is shown as under way: a record without a
// control (the device tree has not registered it yet) reads "Offline" on its
// row, the page says so, and no restart is awaited.
TEST_F(MaintOperationsTest, WhatCannotBeSentWithoutAControlIsOfflineNeverUnderWay) {
  Uncontrolled("porch", 7);
  const std::vector<std::string> ticked = {"porch"};
  const std::string image = folder_.File("image.bin");
  std::ofstream(image) << "firmware";
  struct Case {
    const char* name;
    std::function<maint::Outcome()> run;
    Status status;
  } cases[] = {
      {"restart", [&] { return ops_.RunCommand(maint::CMD_SYSTEM_REBOOT, ticked); }, Status::kNotSent},
      {"factory reset", [&] { return ops_.RunCommand(maint::CMD_CONFIG_RESTORE, ticked); }, Status::kNotSent},
      {"clock", [&] { return ops_.SetClock(ticked, "<REQUEST_PARAM />"); }, Status::kNotSent},
      {"download", [&] { return ops_.StartDownload(ticked, folder_.Path()); }, Status::kNotSent},
      {"firmware", [&] { return ops_.StartUpload(Transfer::kFirmware, ticked, image, true); }, Status::kUploadFailed},
  };
  for (const Case& c : cases) {
    ops_.RowOf("porch")->status = Status::kNone;
    const maint::Outcome outcome = c.run();
    EXPECT_EQ(outcome.notice, Notice::kOffline) << c.name;
    EXPECT_FALSE(outcome.started) << c.name;
    EXPECT_EQ(StatusOf("porch"), c.status) << c.name;
    EXPECT_FALSE(ops_.AwaitsRestarts()) << c.name;
    EXPECT_EQ(ops_.Busy().upgrade + ops_.Busy().download, 0) << c.name;
  }
  // The device's yes to a factory reset, whose restart cannot be sent.
  ops_.TakeRestoreAnswer(7);
  EXPECT_EQ(StatusOf("porch"), Status::kNotSent);
  EXPECT_FALSE(ops_.StartStorage(devices_.front(), 0, true));
  EXPECT_EQ(ops_.Busy().format, 0);
}

TEST_F(MaintOperationsTest, TickedRowsWithoutADeviceAndBusyTransfersSendNothing) {
  EXPECT_EQ(ops_.RunCommand(maint::CMD_SYSTEM_REBOOT, {"gone"}).notice, Notice::kSelectDevice);
  EXPECT_EQ(ops_.SetClock({}, "<REQUEST_PARAM />").notice, Notice::kSelectDevice);
  EXPECT_EQ(ops_.StartDownload({}, folder_.Path()).notice, Notice::kSelectDevice);
  DevInfo* gate = Gate();
  ASSERT_NE(gate, nullptr);
  const maint::Outcome download = ops_.StartDownload({"gate"}, folder_.Path());
  EXPECT_TRUE(download.started);
  EXPECT_EQ(download.notice, Notice::kNone);
  EXPECT_EQ(StatusOf("gate"), Status::kConfigDownloading);
  // The busy checks, in their order.
  EXPECT_EQ(ops_.TransferBusy(), Notice::kBusyDownload);
  EXPECT_EQ(ops_.RunCommand(maint::CMD_SYSTEM_REBOOT, {"gate"}).notice, Notice::kBusyDownload);
  EXPECT_EQ(gate_->Take("AUX 1007", 0.5), "") << "nothing sent while busy";
}

// A restart is awaited for the wait, by the clock: the device's version
// answer ends it, else the row reads "Restart not seen"; a device that leaves
// while it restarts comes back empty.
TEST_F(MaintOperationsTest, ARestartIsAwaitedForTheWaitAndEndsEitherWay) {
  Operations::SetRestartWait(5000);
  DevInfo* gate = Gate();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(ops_.RunCommand(maint::CMD_SYSTEM_REBOOT, {"gate"}).notice, Notice::kNone);
  EXPECT_EQ(StatusOf("gate"), Status::kRebooting);
  EXPECT_FALSE(gate_->Take("AUX 1007 ", 10).empty());
  EXPECT_TRUE(ops_.AwaitsRestarts());
  now_ += 4999;
  ops_.RestartTick();
  EXPECT_EQ(StatusOf("gate"), Status::kRebooting);
  bool made = true;
  ops_.TakeVersion(gate->GimbroId, kVersion, &made);
  EXPECT_FALSE(made);
  EXPECT_EQ(StatusOf("gate"), Status::kNone) << "back";
  EXPECT_FALSE(ops_.AwaitsRestarts());

  ops_.RunCommand(maint::CMD_SYSTEM_REBOOT, {"gate"});
  now_ += 5000;
  ops_.RestartTick();
  EXPECT_EQ(StatusOf("gate"), Status::kRestartNotSeen);
  EXPECT_FALSE(ops_.AwaitsRestarts());

  ops_.RunCommand(maint::CMD_SYSTEM_REBOOT, {"gate"});
  const Operations::Removal removal = ops_.Remove(*gate);
  EXPECT_TRUE(removal.hadRow);
  EXPECT_FALSE(removal.transferStopped);
  EXPECT_FALSE(ops_.AwaitsRestarts());
  ops_.TakeVersion(gate->GimbroId, kVersion, &made);
  EXPECT_TRUE(made);
  EXPECT_EQ(StatusOf("gate"), Status::kNone) << "the restart came";
}

// A device that leaves in the middle of a transfer: the transfer fails with
// it, no longer counts as running, and the row comes back failed.
TEST_F(MaintOperationsTest, ADeviceThatLeavesMidTransferComesBackFailed) {
  DevInfo* gate = Gate();
  ASSERT_NE(gate, nullptr);
  ASSERT_EQ(gate_->Command("upload hold"), "OK");
  const std::string image = folder_.File("image.bin");
  std::ofstream(image) << std::string(400 * 1024, 'x');
  const maint::Outcome upload = ops_.StartUpload(Transfer::kConfigUpload, {"gate"}, image, true);
  ASSERT_TRUE(upload.started);
  EXPECT_EQ(ops_.Busy().configUpload, 1);
  const Operations::Removal removal = ops_.Remove(*gate);
  EXPECT_TRUE(removal.transferStopped);
  EXPECT_EQ(ops_.Busy().configUpload, 0);
  EXPECT_EQ(ops_.RowOf("gate"), nullptr);
  bool made = false;
  ops_.TakeVersion(gate->GimbroId, kVersion, &made);
  EXPECT_TRUE(made);
  EXPECT_EQ(StatusOf("gate"), Status::kConfigUploadFailed);
}

}  // namespace
