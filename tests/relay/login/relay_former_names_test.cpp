// "Config\RelayFormerNames.xml" read as every store is: a file cut short is
// told, kept aside as it was, and every entry it holds whole is still used and
// written back; a file that cannot be read is told and never written over; a
// file of another store is told and kept aside; a file of an earlier version
// is read in the order it stands.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/relay_camera.h"
#include "common/temp_folder.h"
#include "core/config_files/config_file_notice.h"
#include "core/config_files/store_problems.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"

namespace fs = std::filesystem;

namespace {

constexpr char kMac[] = "00-11-22-33-44-01";
constexpr int64_t kT = 1767600000;  // 2026-01-05

RelayDevice Camera(const char* ip, const char* name, const char* serial) { return RelayCamera(kMac, ip, name, serial); }

// The server gives this list at `when`.
void Listed(const std::vector<RelayDeviceEntry>& list, int64_t when) {
  NoteRelayDeviceList("192.168.1.20", 8899, list, when);
}

class RelayFormerNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stringtable::SetFolder(paths::NativePath(paths::ProgramFolder() + "Lang/"));
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    paths::SetProgramFolder(folder_.Path());
    fs::create_directories(folder_.File("Config"));
    ResetRelayFormerNames();
    ClearStoreProblems();
  }
  void TearDown() override {
    ResetRelayFormerNames();
    ClearStoreProblems();
    FreeLanguageLibrary();
    stringtable::SetFolder("");
    paths::SetProgramFolder("");
  }
  std::string Path() const { return folder_.File("Config/RelayFormerNames.xml"); }

  // Three renames learned from a server's lists: Gate is Porch, then Door;
  // Yard is East. And Hall took Door's first name Gate.
  void LearnRenames() {
    const RelayDevice gate = Camera("10.0.0.1", "Gate", "SN1"), yard = Camera("10.0.0.2", "Yard", "SN2");
    const RelayDevice porch = Camera("10.0.0.1", "Porch", "SN1"), door = Camera("10.0.0.1", "Door", "SN1");
    const RelayDevice east = Camera("10.0.0.2", "East", "SN2"), hall = Camera("10.0.0.3", "Gate", "SN3");
    Listed({gate, yard}, kT);
    Listed({porch, yard}, kT + 100);
    Listed({door, east}, kT + 200);
    Listed({door, east, hall}, kT + 300);
  }
  // What is known of the three cameras: their former names (the newest
  // first, with the moment each went) and the moments names were taken.
  static std::vector<std::string> Known() {
    std::vector<std::string> known;
    for (const RelayDevice& device : {Camera("10.0.0.1", "Door", "SN1"), Camera("10.0.0.2", "East", "SN2")}) {
      for (const RelayFormerName& former : RelayFormerNamesOf(device)) {
        known.push_back(FixedText(device.DevName) + " was " + former.name + " until " +
                        std::to_string(former.until - kT));
      }
    }
    for (const KeySpan& span : RelayKeySpans()) {
      if (!span.until && span.since) {
        known.push_back(span.record.second + " took its name at " + std::to_string(span.since->at - kT));
      }
    }
    return known;
  }
  static const std::vector<std::string>& AllKnown() {
    static const std::vector<std::string> all{"Door was Porch until 200", "Door was Gate until 100",
                                              "East was Yard until 200", "Gate took its name at 300"};
    return all;
  }
  void Write(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary | std::ios::trunc) << bytes; }

  TempFolder folder_;
};

}  // namespace

// The file cut short anywhere after the root's start tag: told with the number
// of entries left out (the one cut through), kept aside byte for byte, every
// whole entry still used, and what was read written back whole: the next
// start reads it without a word.
TEST_F(RelayFormerNamesTest, AFileCutShortIsToldKeptAsideAndEveryWholeEntryStillUsed) {
  LearnRenames();
  ASSERT_EQ(Known(), AllKnown());
  const std::string whole = ReadFile(Path());
  ASSERT_NE(whole.find("<Taken "), std::string::npos) << whole;
  ASSERT_NE(whole.find("<Device "), std::string::npos) << whole;
  const size_t lastEntry = whole.rfind("<Taken ");
  const struct {
    const char* where;
    size_t size;
    int leftOut;
    bool takeoverRead;  // the takeover is read
    bool listRead;      // the server's list is read
  } cuts[] = {
      {"before the end tag of the root", whole.rfind("</RelayFormerNames>"), 0, true, true},
      {"inside the last entry", lastEntry + 20, 1, false, false},
      {"just after the last entry's name", lastEntry + 6, 1, false, false},
      {"inside the server's list", whole.rfind("<Device ") + 10, 1, true, false},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.where);
    const std::string damaged = whole.substr(0, cut.size);
    fs::remove(Path() + ".bad");
    Write(damaged);
    ResetRelayFormerNames();
    LoadRelayFormerNames();
    const std::vector<ConfigFileProblem> told = TakeStoreProblems();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, ConfigFileProblem::kPartlyRead);
    EXPECT_EQ(told[0].leftOut, cut.leftOut);
    EXPECT_EQ(paths::NativePath(told[0].copy), Path() + ".bad");
    EXPECT_EQ(ReadFile(Path() + ".bad"), damaged) << "kept aside as it was";
    const QString notice = QString::fromStdWString(StoreFilesNotice(told)).replace('\n', ' ');
    EXPECT_TRUE(
        notice.contains("Config/RelayFormerNames.xml (the names the devices of relay servers had before a "
                        "rename) is damaged"))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains("Config/RelayFormerNames.xml.bad")) << notice.toStdString();

    std::vector<std::string> expected = AllKnown();
    if (!cut.takeoverRead) expected.pop_back();  // the takeover was cut through
    EXPECT_EQ(Known(), expected) << "every whole entry is used";
    // A list cut through is no list: nothing is taken from what it lacks.
    EXPECT_EQ(ReadFile(Path()).find("<List ") != std::string::npos, cut.listRead);
    // Written back whole: read again, the same without a word.
    ResetRelayFormerNames();
    ClearStoreProblems();
    EXPECT_EQ(Known(), expected);
    EXPECT_TRUE(TakeStoreProblems().empty());
    EXPECT_FALSE(fs::exists(Path() + ".bad.2"));
    Write(whole);
    ClearStoreProblems();
  }
}

// What cannot be used is told once, and the file is never written over from
// what stands in its place: one that cannot be read (a folder) stays as it is
// while renames are learned; one of another store, or bytes that are no XML,
// is kept aside and replaced; entries of no use (a moment that is no number,
// no name, nested 100,000 deep) cost only themselves.
TEST_F(RelayFormerNamesTest, AFileThatCannotBeUsedIsToldAndNeverWrittenOverFromItsEmptiness) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RelayFormerNames>\n";
  const std::string good =
      "<Name Mac=\"00-11-22-33-44-01\" Ip=\"10.0.0.1\" Type=\"1\" Now=\"Door\" Was=\"Gate\" "
      "Until=\"1767600100\" UntilSeq=\"1\" />\n";
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  const struct {
    const char* what;
    std::string bytes;  // empty: a folder in the file's place
    ConfigFileProblem::Kind kind;
    int leftOut;
    bool readsGate;  // the good entry is read
  } cases[] = {
      {"a folder in its place", "", ConfigFileProblem::kUnreadable, 0, false},
      {"another store's file", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<UserInfo />\n",
       ConfigFileProblem::kSetAside, 0, false},
      {"bytes that are no XML", RandomBytes(3000, 5), ConfigFileProblem::kSetAside, 0, false},
      {"a moment that is no number",
       head + good +
           "<Name Mac=\"00-11-22-33-44-01\" Ip=\"10.0.0.2\" Type=\"1\" Now=\"East\" Was=\"Yard\" Until=\"soon\" />\n"
           "</RelayFormerNames>\n",
       ConfigFileProblem::kPartlyRead, 1, true},
      {"an entry without a name",
       head + "<Taken Mac=\"00-11-22-33-44-01\" Ip=\"10.0.0.3\" Type=\"1\" Since=\"1\" SinceSeq=\"2\" />\n" + good +
           "</RelayFormerNames>\n",
       ConfigFileProblem::kPartlyRead, 1, true},
      {"an entry nested 100,000 deep", head + "<Name>" + nested + "</Name>\n" + good + "</RelayFormerNames>\n",
       ConfigFileProblem::kPartlyRead, 1, true},
  };
  const RelayDevice door = Camera("10.0.0.1", "Door", "SN1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Path());
    fs::remove(Path() + ".bad");
    if (c.bytes.empty()) {
      fs::create_directory(Path());
    } else {
      Write(c.bytes);
    }
    ResetRelayFormerNames();
    ClearStoreProblems();
    LoadRelayFormerNames();
    LoadRelayFormerNames();
    const std::vector<ConfigFileProblem> told = TakeStoreProblems();
    ASSERT_EQ(told.size(), 1u) << "told once";
    EXPECT_EQ(told[0].kind, c.kind);
    EXPECT_EQ(told[0].leftOut, c.leftOut);
    EXPECT_EQ(RelayFormerNamesOf(door).size(), c.readsGate ? 1u : 0u);
    const QString notice = QString::fromStdWString(StoreFilesNotice(told)).replace('\n', ' ');
    EXPECT_TRUE(notice.contains("Config/RelayFormerNames.xml")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("under a name it had before")) << notice.toStdString();

    // A rename learned afterwards.
    const RelayDevice yard = Camera("10.0.0.2", "Yard", "SN2"), east = Camera("10.0.0.2", "East", "SN2");
    Listed({door, yard}, kT + 400);
    Listed({door, east}, kT + 500);
    ASSERT_EQ(RelayFormerNamesOf(east).size(), 1u) << "known until the exit";
    if (c.kind == ConfigFileProblem::kUnreadable) {
      EXPECT_TRUE(fs::is_directory(Path())) << "left as it is, not written over";
      EXPECT_TRUE(IsUnreadStore(told[0].path));
    } else {
      EXPECT_EQ(ReadFile(Path() + ".bad"), c.bytes) << "kept aside as it was";
      ResetRelayFormerNames();
      EXPECT_EQ(RelayFormerNamesOf(door).size(), c.readsGate ? 1u : 0u) << "what was read is written";
      EXPECT_EQ(RelayFormerNamesOf(east).size(), 1u) << "and what was learned";
      EXPECT_TRUE(TakeStoreProblems().empty());
    }
  }
  fs::remove_all(Path());
}

// A file of an earlier version (no moments' places, no takes) is read in the
// order it stands, the oldest first; what is learned then is written with it.
TEST_F(RelayFormerNamesTest, AFileOfAnEarlierVersionIsReadInItsOrder) {
  Write(
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RelayFormerNames>\n"
      "    <Name Mac=\"00-11-22-33-44-01\" Ip=\"10.0.0.1\" Type=\"1\" Now=\"Door\" Was=\"Gate\" Until=\"1767600100\" "
      "/>\n"
      "    <Name Mac=\"00-11-22-33-44-01\" Ip=\"10.0.0.1\" Type=\"1\" Now=\"Door\" Was=\"Porch\" Until=\"1767600200\" "
      "/>\n"
      "</RelayFormerNames>\n");
  const RelayDevice door = Camera("10.0.0.1", "Door", "SN1"), gate = Camera("10.0.0.3", "Gate", "SN3");
  std::vector<uint64_t> order;
  for (const KeySpan& span : RelayKeySpans()) order.push_back(span.until->seq);
  EXPECT_EQ(order, (std::vector<uint64_t>{1, 2}));
  EXPECT_TRUE(TakeStoreProblems().empty());

  // A camera listed under Door's first name takes it now, after both.
  Listed({door, gate}, kT + 300);
  ResetRelayFormerNames();
  ASSERT_EQ(RelayFormerNamesOf(door).size(), 2u);
  EXPECT_EQ(RelayFormerNamesOf(door)[0].name, "Porch");
  const std::vector<KeySpan> spans = RelayKeySpans();
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[2].record, RelayRecordKey(gate));
  ASSERT_TRUE(spans[2].since.has_value());
  EXPECT_EQ(spans[2].since->at, kT + 300);
  EXPECT_EQ(spans[2].since->seq, 3u);
}

// A file of an earlier version keeps no server's list: what it says of a
// device of the MAC that the first list shows, but not under that name (Door
// renamed meanwhile, the camera that took Gate removed), no longer holds and
// is closed at that list: those names are free from then on, and a camera
// listed under one later takes it then. Nothing is guessed: Door's new name
// has no past. The lists and names closed go with the alarm logs' days.
TEST_F(RelayFormerNamesTest, WhatAnEarlierFileSaysOfDevicesNoLongerListedIsClosedAtTheFirstList) {
  Write(
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RelayFormerNames>\n"
      "    <Name Mac=\"00-11-22-33-44-01\" Ip=\"10.0.0.1\" Type=\"1\" Now=\"Door\" Was=\"Gate\" Until=\"1767600100\" "
      "/>\n"
      "    <Taken Mac=\"00-11-22-33-44-01\" Ip=\"10.0.0.3\" Type=\"1\" Now=\"Gate\" Since=\"1767600150\" />\n"
      "    <Name Mac=\"00-11-22-33-44-99\" Ip=\"10.0.0.1\" Type=\"1\" Now=\"Far\" Was=\"Near\" Until=\"1767600100\" "
      "/>\n"
      "</RelayFormerNames>\n");
  const RelayDevice door = Camera("10.0.0.1", "Door", "SN1"), yard = Camera("10.0.0.1", "Yard", "SN1");
  const RelayDevice porch = Camera("10.0.0.2", "Porch", "SN2");
  RelayDeviceEntry far = Camera("10.0.0.1", "Far", "");
  CopyFixedText(far.MACAddr, "00-11-22-33-44-99");  // of a MAC this server does not list
  Listed({yard, porch}, kT + 500);
  EXPECT_TRUE(RelayFormerNamesOf(door).empty());
  EXPECT_TRUE(RelayFormerNamesOf(yard).empty()) << "a rename it did not see is not guessed";
  EXPECT_EQ(RelayFormerNamesOf(far).size(), 1u) << "another server's device is not this list's";
  const auto tookAt = [](const RelayDeviceEntry& device) -> int64_t {
    for (const KeySpan& span : RelayKeySpans()) {
      if (span.record == RelayRecordKey(device) && !span.until && span.since) return span.since->at - kT;
    }
    return -1;
  };
  const RelayDevice newDoor = Camera("10.0.0.4", "Door", "SN4"), newGate = Camera("10.0.0.5", "Gate", "SN5");
  Listed({yard, porch, newDoor, newGate}, kT + 600);
  EXPECT_EQ(tookAt(newDoor), 600);
  EXPECT_EQ(tookAt(newGate), 600);
  // The names closed end at the moment this client learned it.
  const std::string file = ReadFile(Path());
  EXPECT_NE(file.find("Now=\"Door\" Was=\"Door\" Until=\"1767600500\""), std::string::npos) << file;
  EXPECT_NE(file.find("Now=\"Gate\" Was=\"Gate\" Since=\"1767600150\""), std::string::npos) << file;
  EXPECT_NE(file.find("<List Server=\"192.168.1.20\" Port=\"8899\""), std::string::npos) << file;

  // Sixteen days on, what was closed and the lists not seen since are gone.
  NoteRelayDeviceList("192.168.1.21", 8899, {Camera("10.0.0.9", "Hall", "SN9")}, kT + 17 * 86400);
  const std::string later = ReadFile(Path());
  EXPECT_EQ(later.find("Was=\"Door\""), std::string::npos) << later;
  EXPECT_EQ(later.find("Server=\"192.168.1.20\""), std::string::npos) << later;
  EXPECT_NE(later.find("Server=\"192.168.1.21\""), std::string::npos) << later;
}

// A device that two servers list (one relays the other's) is still there
// while either lists it: it leaves when neither does.
TEST_F(RelayFormerNamesTest, ADeviceTwoServersListLeavesWhenNeitherListsIt) {
  const RelayDevice gate = Camera("10.0.0.1", "Gate", "SN1"), porch = Camera("10.0.0.1", "Porch", "SN1");
  const RelayDevice yard = Camera("10.0.0.2", "Yard", "SN2");
  const auto relaying = [](const std::vector<RelayDeviceEntry>& list, int64_t when) {
    NoteRelayDeviceList("192.168.1.30", 8899, list, when);
  };
  Listed({gate, yard}, kT);
  relaying({gate, yard}, kT);
  Listed({porch, yard}, kT + 100);
  relaying({porch, yard}, kT + 100);
  ASSERT_EQ(RelayFormerNamesOf(porch).size(), 1u);
  relaying({yard}, kT + 200);  // the relaying server lost the other
  EXPECT_EQ(RelayFormerNamesOf(porch).size(), 1u) << "still listed by its own server";
  Listed({yard}, kT + 300);
  EXPECT_TRUE(RelayFormerNamesOf(porch).empty()) << "left";
}

// A server's list is kept up to 4096 devices; a longer one is not kept (the
// server's next list is compared with nothing), and the one kept before goes.
TEST_F(RelayFormerNamesTest, AListOfMoreDevicesThanTheBoundIsNotKept) {
  for (const size_t count : {4096u, 4097u}) {
    SCOPED_TRACE(count);
    std::vector<RelayDeviceEntry> list;
    for (size_t i = 0; i < count; ++i) {
      list.push_back(Camera(("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250)).c_str(),
                            ("Cam " + std::to_string(i)).c_str(), ""));
    }
    Listed({Camera("10.0.0.1", "Gate", "SN1")}, kT);
    Listed(list, kT + 100);
    const std::string file = ReadFile(Path());
    EXPECT_EQ(file.find("<List ") != std::string::npos, count == 4096u);
    EXPECT_EQ(file.find("Now=\"Gate\" Sn=\"SN1\""), std::string::npos) << "the list before is not kept either";
  }
}
