// A device changed or deleted on the device page writes several files:
// "DevInfo.xml", then every store that names the device (the table of
// device_references.h, here without windows, as at a start). The program is
// stopped after each write in turn (a crash, a kill, a power cut) and started
// again: every store then names the device wholly as before or wholly as
// after, in memory and in its files, and every record scheme entry names a
// record that is there (the recording thread records it).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alarm_map_wall/tvwall/tv_wall_board.h"
#include "common/file_bytes.h"
#include "settings/devices/dev_delete.h"
#include "settings/devices/dev_modify.h"
#include "shell/devices/device_references.h"
#include "tests/shell/device_stores_fixture.h"

namespace {

using namespace device_stores;

struct SimulatedCrash {};

// What the windows do when a device is deleted, as the main window's removal
// host has them do it (CVistarelDlg::RemovalHost), without the windows, from
// the files as a start read them: the TV wall's monitors let the device go
// (the wall's board saves "TVWall.xml"), a pane that shows it stops (its grid
// saves the panes it shows in "Recover.xml"), and the map takes its point off
// (and saves the map files).
class DeleteWindowSteps final : public CTVWallBoardHost {
 public:
  DeleteWindowSteps() : wall_(*this, nullptr, nullptr) {
    wall_.LoadTVWall();
    maps_.Load(GetModuleDir());
  }
  void AddTo(DevRemovalHost& host) {
    host.unbindDevice = [this](const char* devId) { wall_.UnbindDevice(devId); };
    host.stopWatch = [](DevInfo& dev, int flag) {
      if (flag != 0) return;  // a changed device's pane waits for it
      if (ForgetInSurStatus(dev.DevId, dev.DevName) > 0) SaveRecoverInfo();
    };
    host.removeMapPoint = [this](const char* devName) {
      if (maps_.RemovePoint(devName)) maps_.Save(GetModuleDir());
    };
  }

 private:
  void Repaint() override {}
  void SetSizeAllCursor(bool) override {}
  void SelectionPatrolPicture(UINT) override {}
  void MainPatrolPicture(UINT) override {}
  void ShowMessage(UINT) override {}
  void ShowSaveFailed(const std::string&) override {}

  CTVWallBoard wall_;
  CMapStore maps_;
};

// One device change: the device as it is, and what the form makes of it.
struct Change {
  const char* what;
  std::vector<DevInfo> before;
  std::function<std::vector<DevInfo>(const std::vector<DevInfo>&)> after;
};

class DeviceChangeCrashTest : public DeviceStoresTest {
 protected:
  // Runs `change` (what the device page does), stopped after the `stopAfter`-th
  // file written (0: never). The number of files written.
  static int StoppedAfter(int stopAfter, const std::function<void()>& change) {
    int written = 0;
    SetProgramFileWrittenForTest([&](const std::string&) {
      if (++written == stopAfter) throw SimulatedCrash{};
    });
    try {
      change();
    } catch (const SimulatedCrash&) {
    }
    SetProgramFileWrittenForTest(nullptr);
    return written;
  }

  // Changes the device as the device page does: "DevInfo.xml" first, then the
  // records replaced and the stores following.
  int ChangeDevice(const Change& change, int stopAfter) {
    const std::vector<DevInfo> after = change.after(change.before);
    return StoppedAfter(stopAfter, [&] {
      const std::string devId = FixedText(change.before.front().DevId);
      const DevRecordMatch match = [&](const DevInfo& dev) { return FixedTextView(dev.DevId) == devId; };
      const std::vector<const DevInfo*> going = RecordsToRemove(match);
      std::vector<DevInfo> before;
      for (const DevInfo* dev : going) before.push_back(*dev);
      if (WriteDevChangeFirst(going, before, after) != DevListSave::kWritten) return;
      DevRemovalHost host;
      host.references = DeviceReferenceTable(DeviceReferenceWindows());
      RemoveDeviceRecords(match, DevRemoval::kModify, host);
      g_lstDevInfo.insert(g_lstDevInfo.end(), after.begin(), after.end());
      FollowDevChange(before, after, host);
    });
  }

  // Deletes the device as the device page does (DeleteDeviceRecords), with
  // the windows' steps: the panes restored at the start show the devices.
  int DeleteDevice(const std::string& devId, int stopAfter) {
    for (DevInfo& dev : g_lstDevInfo) {
      for (const SurStatus& pane : g_lstSurStatus) {
        if (FixedTextView(pane.DevName) == FixedTextView(dev.DevName)) dev.bWatched = 1;
      }
    }
    DeleteWindowSteps windows;
    return StoppedAfter(stopAfter, [&] {
      DevRemovalHost host;
      windows.AddTo(host);
      host.references = DeviceReferenceTable(DeviceReferenceWindows());
      DeleteDeviceRecords([&](const DevInfo& dev) { return FixedTextView(dev.DevId) == devId; }, host, false, nullptr);
    });
  }
};

}  // namespace

TEST_F(DeviceChangeCrashTest, AStopAfterAnyWriteStartsAgainWithTheDeviceWholeAsBeforeOrAsAfter) {
  struct Case {
    Change change;
    std::string oldName;  // what named the device before and no file names once it changed
  };
  const std::vector<Case> cases = {
      {{"a camera renamed",
        {Record("Porch", "Porch", 1)},
        [](const std::vector<DevInfo>&) { return std::vector<DevInfo>{Record("Back porch", "Back porch", 1)}; }},
       "Porch"},
      {{"an NVR renamed: its channels keep their places",
        {Record("Store", "Store", 4, 0, 2), Record("Store", "Channel-1", 4, 1, 2),
         Record("Store", "Channel-2", 4, 2, 2)},
        [](const std::vector<DevInfo>& before) {
          std::vector<DevInfo> after = {Record("Shop", "Shop", 4)};
          KeepNvrChannels(before, after);
          return after;
        }},
       "Store"},
      {{"a video server made a camera: its first stream's place is the camera's, the others go",
        {Record("Hall", "Hall-Stream1", 0), Record("Hall", "Hall-Stream2", 0), Record("Hall", "Hall-Stream3", 0)},
        [](const std::vector<DevInfo>&) { return std::vector<DevInfo>{Record("Lobby", "Lobby", 1)}; }},
       "Hall-Stream1"},
  };
  for (const Case& c : cases) {
    const Change& change = c.change;
    SCOPED_TRACE(change.what);
    const std::vector<DevInfo> after = change.after(change.before);
    // The whole change, once, to count its writes.
    ASSERT_NO_FATAL_FAILURE(WriteStores(change.before));
    Start();
    const int writes = ChangeDevice(change, 0);
    ASSERT_GE(writes, 4) << "DevInfo.xml and the stores that name the device";
    // A stream or channel gone in the change leaves the patrol plans and the
    // broadcast list at once, before any start reads them again.
    const std::vector<int> partners = PairChangedRecords(change.before, after);
    for (size_t i = 0; i < partners.size(); ++i) {
      if (partners[i] >= 0) continue;
      for (const char* file : {"Config/PatrolInfo.xml", "Config/BroadcastInfo.xml"}) {
        const std::string text = ReadFile(folder_.File(file));
        EXPECT_FALSE(FileNames(text, FixedText(change.before[i].DevName)))
            << file << " names " << change.before[i].DevName << ":\n"
            << text;
      }
    }

    // Stopped before the first write, after each one, and not at all.
    for (int stop = 0; stop <= writes + 1; ++stop) {
      SCOPED_TRACE("stopped after write " + std::to_string(stop));
      ASSERT_NO_FATAL_FAILURE(WriteStores(change.before));
      Start();
      if (stop > 0) ChangeDevice(change, stop);
      Start();  // the next start
      const bool changed = FindDevInfo(after.front().DevName, after.front().DevId) != nullptr;
      EXPECT_EQ(changed, stop >= 1) << "DevInfo.xml is the first write";
      EXPECT_EQ(Named(), changed ? Expected(after) : Expected(change.before));
      // Every scheme entry names a record that is there: it records.
      for (const RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
        for (const DevInfo& entry : scheme->lstDev)
          EXPECT_NE(FindDevInfo(entry.DevName, entry.DevId), nullptr) << entry.DevId << " " << entry.DevName;
      }
      // Once read, a file names the device as it is now.
      if (!changed) continue;
      for (const char* file : {"Config/RecInfo.xml", "Config/Recover.xml", "Config/PatrolInfo.xml",
                               "Config/BroadcastInfo.xml", "Config/TVWall.xml", "MapData/MapDevInfo.dll"}) {
        const std::string text = ReadFile(folder_.File(file));
        EXPECT_FALSE(FileNames(text, c.oldName)) << file << " names " << c.oldName << ":\n" << text;
      }
    }
  }
}

// A delete writes "DevInfo.xml" first and then every store that names the
// device, also those the windows write (the TV wall, the panes, the map);
// stopped after any write, the next start finds the device wholly there or
// wholly gone in every store (a store a crash left naming it forgets it when
// read, in memory and in its file), and a later device of its name takes none
// of its places.
TEST_F(DeviceChangeCrashTest, AStopAfterAnyWriteOfADeleteStartsAgainWithTheDeviceWhollyThereOrWhollyGone) {
  struct Case {
    const char* what;
    std::vector<DevInfo> records;
  };
  const std::vector<Case> cases = {
      {"a camera", {Record("Porch", "Porch", 1)}},
      {"a video server's streams", {Record("Hall", "Hall-Stream1", 0), Record("Hall", "Hall-Stream2", 0)}},
      {"an NVR and its channels",
       {Record("Store", "Store", 4, 0, 2), Record("Store", "Channel-1", 4, 1, 2),
        Record("Store", "Channel-2", 4, 2, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string devId = FixedText(c.records.front().DevId);
    ASSERT_NO_FATAL_FAILURE(WriteStores(c.records));
    Start();
    const int writes = DeleteDevice(devId, 0);
    ASSERT_GE(writes, 4) << "DevInfo.xml and the stores that name the device";

    for (int stop = 0; stop <= writes + 1; ++stop) {
      SCOPED_TRACE("stopped after write " + std::to_string(stop));
      ASSERT_NO_FATAL_FAILURE(WriteStores(c.records));
      Start();
      if (stop > 0) DeleteDevice(devId, stop);
      Start();  // the next start
      const bool gone = FindDevInfo(c.records.front().DevName, c.records.front().DevId) == nullptr;
      EXPECT_EQ(gone, stop >= 1) << "DevInfo.xml is the first write";
      EXPECT_EQ(Named(), gone ? Expected({}) : Expected(c.records));
      if (!gone) continue;
      for (const char* file : {"Config/RecInfo.xml", "Config/Recover.xml", "Config/PatrolInfo.xml",
                               "Config/BroadcastInfo.xml", "Config/TVWall.xml", "MapData/MapDevInfo.dll"}) {
        const std::string text = ReadFile(folder_.File(file));
        for (const DevInfo& dev : c.records) {
          EXPECT_FALSE(FileNames(text, FixedText(dev.DevName))) << file << " names " << dev.DevName << ":\n" << text;
        }
      }
      // A later device of the name takes none of the deleted one's places.
      g_lstDevInfo.push_back(Record(c.records.front().DevId, c.records.front().DevName, 1));
      ASSERT_TRUE(SaveDevInfo());
      Start();
      EXPECT_EQ(Named(), Expected({})) << "a new device of the name is in no store";
    }
  }
}
