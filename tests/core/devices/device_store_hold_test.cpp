// The hold of the files that name devices while the device list could not be
// read: which files are held and when; the question before a list takes the
// unread one's place (asked of the owner set last, once for a change and the
// changes made inside it); each held file kept aside byte for byte before the
// list is written (an earlier copy of the same bytes kept instead), a file
// that cannot be read or a full disk said and never taken for done; and the
// hold's end taken once.
#include "core/devices/device_store_hold.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/full_disk.h"
#include "core/config_files/config_xml.h"
#include "core/config_files/store_problems.h"
#include "core/logs/client_log.h"
#include "core/program/module_path.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "platform/files/paths.h"
#include "tests/core/config_test_env.h"

namespace {

namespace fs = std::filesystem;

// The files that name devices, below the program folder, in the order they are kept aside.
const std::vector<std::string> kHeldFiles = {
    "Config/RecInfo.xml", "Config/Recover.xml",  "Config/PatrolInfo.xml",  "Config/BroadcastInfo.xml",
    "Config/TVWall.xml",  "MapData/MapInfo.dll", "MapData/MapDevInfo.dll", "MapData/MapSizeInfo.dll",
};

// A file below the program folder in the program's form ("Config\\RecInfo.xml").
std::string ProgramFile(std::string file) {
  for (char& c : file) {
    if (c == '/') c = '\\';
  }
  return GetModuleDir() + file;
}

// A file found unreadable at the start (a folder, no right to read it).
ConfigFileProblem Unreadable(const std::string& path) {
  ConfigFileProblem problem;
  problem.kind = ConfigFileProblem::kUnreadable;
  problem.path = path;
  return problem;
}

// While it lives, this thread may not read `file`: its rights are taken away,
// and root (who reads whatever the rights say) reads and writes as nobody in a
// program folder that everybody may use.
class NoRightToRead {
 public:
  NoRightToRead(const TempFolder& folder, const std::string& file) : file_(file) {
    fs::permissions(file, fs::perms::none);
    if (::geteuid() != 0) return;
    fs::permissions(folder.Path(), fs::perms::others_exec, fs::perm_options::add);
    for (const char* sub : {"Config", "MapData"}) fs::permissions(folder.File(sub), fs::perms::all);
    ::setfsgid(65534);
    ::setfsuid(65534);
    asNobody_ = true;
  }
  ~NoRightToRead() {
    if (asNobody_) {
      ::setfsuid(0);
      ::setfsgid(0);
    }
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  }
  NoRightToRead(const NoRightToRead&) = delete;
  NoRightToRead& operator=(const NoRightToRead&) = delete;

 private:
  std::string file_;
  bool asNobody_ = false;
};

class DeviceStoreHoldTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    fs::create_directory(folder_.File("MapData"));
    ClearStoreProblems();
  }
  void TearDown() override {
    for (char owner : {'A', 'B', 'C'}) TakeQuestionAway(owner);
    ReleaseDeviceStores();
    ClearStoreProblems();
    ConfigTest::TearDown();
  }
  // The question set by the owner `owner` ('A' to 'C'), answered `ok`; who
  // was asked is noted in asked_.
  void SetQuestion(char owner, bool ok) {
    SetUnreadListReplaceAsker(&owners_[owner - 'A'], [this, owner, ok] {
      asked_ += owner;
      return ok;
    });
  }
  void TakeQuestionAway(char owner) { SetUnreadListReplaceAsker(&owners_[owner - 'A'], nullptr); }
  // Config and MapData afresh, empty.
  void EmptyFolders() const {
    for (const char* sub : {"Config", "MapData"}) {
      fs::remove_all(folder_.File(sub));
      fs::create_directory(folder_.File(sub));
    }
  }
  // Every entry of Config and MapData: a file's bytes, or what is there instead.
  std::map<std::string, std::string> Entries() const {
    std::map<std::string, std::string> entries;
    for (const char* sub : {"Config", "MapData"}) {
      for (const fs::directory_entry& entry : fs::directory_iterator(folder_.File(sub))) {
        const std::string name = std::string(sub) + "/" + entry.path().filename().string();
        entries[name] = entry.is_regular_file() ? ReadFile(entry.path())
                        : entry.is_directory()  ? "(a folder)"
                                                : "(no file)";
      }
    }
    return entries;
  }

  char owners_[3] = {};
  std::string asked_;
};

}  // namespace

// Only the files that name devices are held, under any form of their path,
// and only while the hold lasts; the device list itself is held apart, and
// its copy is told while held.
TEST_F(DeviceStoreHoldTest, TheFilesThatNameDevicesAreHeldOnlyWhileTheListIsUnread) {
  struct Path {
    std::string path;
    bool store;  // a file that names devices
    bool list;   // the device list
  };
  std::vector<Path> cases;
  for (const std::string& file : kHeldFiles) {
    cases.push_back({ProgramFile(file), true, false});
    cases.push_back({folder_.File(file), true, false});  // its native form
  }
  cases.insert(cases.end(), {
                                {ProgramFile("Config/DevInfo.xml"), false, true},
                                {folder_.File("Config/DevInfo.xml"), false, true},
                                {ProgramFile("Config/DevInfo.xml.bad"), false, false},
                                {ProgramFile("Config/RecInfo.xml.bad"), false, false},
                                {ProgramFile("Config/UserInfo.xml"), false, false},
                                {ProgramFile("Config/RelayFormerNames.xml"), false, false},
                                {ProgramFile("MapData/Map.jpg"), false, false},
                                {ProgramFile("RecInfo.xml"), false, false},
                                {ProgramFile("MapData/RecInfo.xml"), false, false},
                                {ProgramFile("Config/RecInfo"), false, false},
                                {ProgramFile("config/recinfo.xml"), false, false},
                            });
  const auto check = [&](bool held) {
    for (const Path& path : cases) {
      SCOPED_TRACE(path.path);
      EXPECT_EQ(IsHeldDeviceStore(path.path), held && path.store);
      EXPECT_EQ(IsHeldDeviceList(path.path), held && path.list);
    }
  };
  {
    SCOPED_TRACE("before the hold");
    check(false);
    EXPECT_EQ(HeldDeviceListCopy(), "");
  }
  const std::string copy = ProgramFile("Config/DevInfo.xml.bad");
  HoldDeviceStores(copy);
  {
    SCOPED_TRACE("held");
    EXPECT_TRUE(DeviceStoresHeld());
    check(true);
    EXPECT_EQ(HeldDeviceListCopy(), copy);
  }
  EndDeviceStoreHold({});
  {
    SCOPED_TRACE("after its end");
    EXPECT_FALSE(DeviceStoresHeld());
    check(false);
    EXPECT_EQ(HeldDeviceListCopy(), "");
  }
  HoldDeviceStores();
  {
    SCOPED_TRACE("held again, no copy of the list kept");
    check(true);
    EXPECT_EQ(HeldDeviceListCopy(), "");
  }
}

// The question is asked of the owner who set his last, once, whatever others
// set and took away before; its answer lasts while the change lives: OK lets
// a list take the unread one's place, Cancel or nobody to ask cancels the change.
TEST_F(DeviceStoreHoldTest, TheQuestionIsAskedOfTheOwnerWhoSetItLast) {
  struct Order {
    const char* steps;  // "A+": A sets a question answered OK, "A-" Cancel, "A0": A takes his away
    const char* asked;
    bool agreed;
  };
  const Order orders[] = {
      {"", "", false},
      {"A+", "A", true},
      {"A-", "A", false},
      {"A+ B-", "B", false},
      {"A- B+", "B", true},
      {"A+ B- B0", "A", true},
      {"A+ B- A0", "B", false},
      {"A+ B- A+", "A", true},
      {"A+ B- C+ B0", "C", true},
      {"A+ B- C+ C0 B0", "A", true},
      {"A+ A-", "A", false},
      {"A- A+", "A", true},
      {"A+ A0", "", false},
      {"A+ B+ A0 B0", "", false},
      {"B0", "", false},
  };
  HoldDeviceStores();
  const std::string list = ConfigFilePath("DevInfo.xml");
  for (const Order& order : orders) {
    SCOPED_TRACE(std::string("\"") + order.steps + "\"");
    for (char owner : {'A', 'B', 'C'}) TakeQuestionAway(owner);
    for (const char* step = order.steps; *step != '\0'; step += step[2] == ' ' ? 3 : 2) {
      if (step[1] == '0') {
        TakeQuestionAway(step[0]);
      } else {
        SetQuestion(step[0], step[1] == '+');
      }
    }
    asked_.clear();
    {
      const UnreadListReplaceAnswer change;
      EXPECT_EQ(asked_, order.asked);
      EXPECT_EQ(change.Cancelled(), !order.agreed);
      EXPECT_EQ(UnreadListReplaceAgreed(), order.agreed);
      EXPECT_EQ(IsHeldDeviceList(list), !order.agreed) << "a list may take its place while the answer OK lives";
    }
    EXPECT_FALSE(UnreadListReplaceAgreed()) << "the answer went with its change";
    EXPECT_TRUE(IsHeldDeviceList(list));
    EXPECT_TRUE(DeviceStoresHeld()) << "an answer alone ends nothing";
    EXPECT_EQ(asked_, order.asked) << "asked once";
  }
}

// A change made inside another takes its answer without a question of its
// own, however deep and however many; each change that is not inside another
// asks anew.
TEST_F(DeviceStoreHoldTest, AChangeInsideAnotherTakesItsAnswer) {
  struct Nesting {
    const char* shape;   // each "(" a change begun, each ")" the last one begun made
    const char* answer;  // "+" OK, "-" Cancel, "" nobody to ask
    const char* asked;
  };
  const Nesting nestings[] = {
      {"()", "+", "A"},          {"()", "-", "A"},          {"()", "", ""},         {"(())", "+", "A"},
      {"(())", "-", "A"},        {"(())", "", ""},          {"((()))", "+", "A"},   {"((()))", "-", "A"},
      {"(()())", "+", "A"},      {"(()())", "-", "A"},      {"()()", "+", "AA"},    {"()()", "-", "AA"},
      {"(())(()())", "+", "AA"}, {"(())(()())", "-", "AA"}, {"(())(()())", "", ""},
  };
  HoldDeviceStores();
  for (const Nesting& nesting : nestings) {
    SCOPED_TRACE(std::string(nesting.shape) + " answered \"" + nesting.answer + "\"");
    TakeQuestionAway('A');
    if (*nesting.answer != '\0') SetQuestion('A', *nesting.answer == '+');
    const bool agreed = *nesting.answer == '+';
    asked_.clear();
    std::vector<std::unique_ptr<UnreadListReplaceAnswer>> changes;
    for (const char* c = nesting.shape; *c != '\0'; ++c) {
      if (*c == '(') {
        changes.push_back(std::make_unique<UnreadListReplaceAnswer>());
        EXPECT_EQ(changes.back()->Cancelled(), !agreed) << "change " << changes.size() << " deep";
      } else {
        changes.pop_back();
      }
      EXPECT_EQ(UnreadListReplaceAgreed(), agreed && !changes.empty()) << (c - nesting.shape);
    }
    EXPECT_EQ(asked_, nesting.asked);
  }
}

// The question is asked only while the files are held and the list could be
// written in the unread one's place: not before the hold, not after its end,
// not when the list could not be read at all (it is never written over).
TEST_F(DeviceStoreHoldTest, TheQuestionIsAskedOnlyWhileAListCanTakeTheUnreadOnesPlace) {
  enum class State { kNotHeld, kHeld, kListCannotBeRead, kEnded, kHeldAgain };
  struct When {
    const char* what;
    State state;
    bool asked;
  };
  const When whens[] = {
      {"not held", State::kNotHeld, false},
      {"held", State::kHeld, true},
      {"held, the list a folder", State::kListCannotBeRead, false},
      {"after the hold's end", State::kEnded, false},
      {"held again at a later start", State::kHeldAgain, true},
  };
  SetQuestion('A', true);
  for (const When& when : whens) {
    SCOPED_TRACE(when.what);
    ReleaseDeviceStores();
    ClearStoreProblems();
    if (when.state != State::kNotHeld) HoldDeviceStores();
    if (when.state == State::kListCannotBeRead) {
      NoteStoreProblem(Unreadable(ConfigFilePath("DevInfo.xml")));
    }
    if (when.state == State::kEnded || when.state == State::kHeldAgain) EndDeviceStoreHold({});
    if (when.state == State::kHeldAgain) HoldDeviceStores();
    asked_.clear();
    const UnreadListReplaceAnswer change;
    EXPECT_EQ(asked_, when.asked ? "A" : "");
    EXPECT_FALSE(change.Cancelled()) << "nothing to cancel";
    EXPECT_EQ(UnreadListReplaceAgreed(), when.asked);
  }
}

// A change begun while the question is shown (its dialog runs the events) is
// not asked again, and may write no list until the operator answered.
TEST_F(DeviceStoreHoldTest, AChangeBegunWhileTheQuestionIsShownWritesNoList) {
  HoldDeviceStores();
  bool agreedInside = true;
  std::string askedInside;
  SetUnreadListReplaceAsker(&owners_[0], [&] {
    asked_ += 'A';
    const UnreadListReplaceAnswer inside;
    agreedInside = UnreadListReplaceAgreed();
    askedInside = asked_;
    return true;
  });
  const UnreadListReplaceAnswer change;
  EXPECT_EQ(asked_, "A");
  EXPECT_EQ(askedInside, "A") << "not asked again";
  EXPECT_FALSE(agreedInside) << "no list written before the answer";
  EXPECT_TRUE(UnreadListReplaceAgreed()) << "the answer, once given";
}

// Each held file that is there is kept beside itself byte for byte, in the
// order of the files; an earlier copy of the same bytes is kept instead of a
// new one; what is no file, or was not read at the start, is not copied. A
// full disk or a file that may not be read stops it: false, no copies told
// (those made stay, nothing else is left behind).
TEST_F(DeviceStoreHoldTest, EachHeldFileIsKeptAsideByteForByteBeforeTheListIsWritten) {
  enum class Kind { kFile, kFolder, kPipe, kNoRight, kUnreadAtStart };
  struct Entry {
    std::string name;  // below the program folder
    std::string bytes;
    Kind kind = Kind::kFile;
  };
  struct Aside {
    const char* what;
    std::vector<Entry> entries;  // what the folders hold before
    bool full;                   // a full disk
    bool done;
    std::vector<std::string> copies;          // the copies told, below the program folder
    std::map<std::string, std::string> made;  // the copies written, and their bytes
  };
  std::vector<Entry> every;
  std::vector<std::string> everyCopy;
  std::map<std::string, std::string> everyMade;
  for (const std::string& file : kHeldFiles) {
    every.push_back({file, "bytes of " + file});
    everyCopy.push_back(file + ".bad");
    everyMade[file + ".bad"] = "bytes of " + file;
  }
  const std::string schemes = "<RecInfo><RecScheme /></RecInfo>\n";
  const std::string panes = std::string("<Recover>\0\x01\xff", 12) + "</Recover>";
  const Aside asides[] = {
      {"none of them there", {}, false, true, {}, {}},
      {"every one there", every, false, true, everyCopy, everyMade},
      {"files that name no device beside them",
       {{"Config/DevInfo.xml", "list"},
        {"Config/UserInfo.xml", "users"},
        {"MapData/Map.jpg", "map"},
        {"Config/RecInfo.xml", schemes}},
       false,
       true,
       {"Config/RecInfo.xml.bad"},
       {{"Config/RecInfo.xml.bad", schemes}}},
      {"bytes that are no text, and an empty file",
       {{"Config/Recover.xml", panes}, {"Config/TVWall.xml", ""}},
       false,
       true,
       {"Config/Recover.xml.bad", "Config/TVWall.xml.bad"},
       {{"Config/Recover.xml.bad", panes}, {"Config/TVWall.xml.bad", ""}}},
      {"the first copy's name taken by other bytes",
       {{"Config/RecInfo.xml", schemes}, {"Config/RecInfo.xml.bad", "older"}},
       false,
       true,
       {"Config/RecInfo.xml.bad.2"},
       {{"Config/RecInfo.xml.bad.2", schemes}}},
      {"a copy of the same bytes kept before",
       {{"Config/RecInfo.xml", schemes}, {"Config/RecInfo.xml.bad", "older"}, {"Config/RecInfo.xml.bad.2", schemes}},
       false,
       true,
       {"Config/RecInfo.xml.bad.2"},
       {}},
      {"a folder and a pipe in files' places",
       {{"Config/RecInfo.xml", "", Kind::kFolder},
        {"Config/TVWall.xml", "", Kind::kPipe},
        {"Config/Recover.xml", panes}},
       false,
       true,
       {"Config/Recover.xml.bad"},
       {{"Config/Recover.xml.bad", panes}}},
      {"a file that could not be read at the start",
       {{"Config/RecInfo.xml", schemes, Kind::kUnreadAtStart}, {"Config/Recover.xml", panes}},
       false,
       true,
       {"Config/Recover.xml.bad"},
       {{"Config/Recover.xml.bad", panes}}},
      {"a full disk", {{"Config/RecInfo.xml", schemes}}, true, false, {}, {}},
      {"a full disk, a copy of each file kept before",
       {{"Config/RecInfo.xml", schemes},
        {"Config/RecInfo.xml.bad", schemes},
        {"Config/Recover.xml", panes},
        {"Config/Recover.xml.bad.3", panes}},
       true,
       true,
       {"Config/RecInfo.xml.bad", "Config/Recover.xml.bad.3"},
       {}},
      {"a full disk, a copy of the first file kept before",
       {{"Config/RecInfo.xml", schemes}, {"Config/RecInfo.xml.bad", schemes}, {"Config/Recover.xml", panes}},
       true,
       false,
       {},
       {}},
      {"a file that may not be read", {{"Config/RecInfo.xml", schemes, Kind::kNoRight}}, false, false, {}, {}},
      {"a file that may not be read after one copied",
       {{"Config/RecInfo.xml", schemes}, {"MapData/MapInfo.dll", "map", Kind::kNoRight}},
       false,
       false,
       {},
       {{"Config/RecInfo.xml.bad", schemes}}},
  };
  HoldDeviceStores();
  for (const Aside& aside : asides) {
    SCOPED_TRACE(aside.what);
    EmptyFolders();
    ClearStoreProblems();
    std::string noRight;
    for (const Entry& entry : aside.entries) {
      const std::string path = folder_.File(entry.name);
      switch (entry.kind) {
        case Kind::kFolder: fs::create_directory(path); break;
        case Kind::kPipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Kind::kNoRight: noRight = path; [[fallthrough]];
        case Kind::kFile: WriteBytes(path, entry.bytes); break;
        case Kind::kUnreadAtStart:
          WriteBytes(path, entry.bytes);
          NoteStoreProblem(Unreadable(ProgramFile(entry.name)));
          break;
      }
    }
    const std::map<std::string, std::string> before = Entries();
    std::vector<std::string> copies = {"left from before"};
    bool done = false;
    {
      std::unique_ptr<NoRightToRead> forbidden;
      if (!noRight.empty()) forbidden = std::make_unique<NoRightToRead>(folder_, noRight);
      std::unique_ptr<FullDisk> full;
      if (aside.full) full = std::make_unique<FullDisk>();
      done = SetHeldStoresAside(&copies);
    }
    EXPECT_EQ(done, aside.done);
    std::vector<std::string> told;
    for (const std::string& copy : copies) {
      const std::string native = paths::NativePath(copy);
      told.push_back(native.substr(0, folder_.Path().size()) == folder_.Path() ? native.substr(folder_.Path().size())
                                                                               : native);
    }
    EXPECT_EQ(told, aside.copies);
    std::map<std::string, std::string> after = before;
    after.insert(aside.made.begin(), aside.made.end());
    EXPECT_EQ(Entries(), after) << "the copies made, nothing else written";
    EXPECT_TRUE(DeviceStoresHeld());
  }
}

// The hold's end is told once, with the copies made, to the one who then
// makes every store follow the new list; the copies stay told after.
TEST_F(DeviceStoreHoldTest, TheHoldsEndIsTakenOnce) {
  std::vector<std::string> copies = {"left from before"};
  EXPECT_FALSE(TakeDeviceStoreHoldEnd(&copies)) << "no hold ended";
  EXPECT_EQ(copies, std::vector<std::string>{"left from before"});

  const std::vector<std::string> made = {ProgramFile("Config/RecInfo.xml.bad"),
                                         ProgramFile("MapData/MapInfo.dll.bad.2")};
  HoldDeviceStores(ProgramFile("Config/DevInfo.xml.bad"));
  SetQuestion('A', true);
  {
    const UnreadListReplaceAnswer change;
    ASSERT_TRUE(UnreadListReplaceAgreed());
    EXPECT_FALSE(TakeDeviceStoreHoldEnd(&copies)) << "held still";
    EndDeviceStoreHold(made);
    EXPECT_FALSE(UnreadListReplaceAgreed()) << "the answer ends the hold once";
    EXPECT_FALSE(DeviceStoresHeld());
    EXPECT_EQ(HeldDeviceListCopy(), "");
  }
  EXPECT_EQ(HeldStoreCopies(), made);
  EXPECT_TRUE(TakeDeviceStoreHoldEnd(&copies));
  EXPECT_EQ(copies, made);
  EXPECT_FALSE(TakeDeviceStoreHoldEnd(&copies)) << "taken once";
  EXPECT_FALSE(TakeDeviceStoreHoldEnd(nullptr));
  EXPECT_EQ(HeldStoreCopies(), made) << "still told";

  // Taken by one who needs no copies (the cloud's list): taken all the same.
  HoldDeviceStores();
  EndDeviceStoreHold({});
  EXPECT_TRUE(TakeDeviceStoreHoldEnd(nullptr));
  EXPECT_FALSE(TakeDeviceStoreHoldEnd(&copies));
  EXPECT_TRUE(HeldStoreCopies().empty());
}

// A change the operator agreed to, while the list could not be read: when a
// held file cannot be kept aside (a full disk, a file that may not be read)
// or the list cannot be written, the change says so and is not made; the hold
// goes on, the unread list stays, no end is told. Tried again with room on the
// disk, the copies made before are kept instead of new ones, the list is
// written, and the end is told once; a later change neither asks nor copies.
TEST_F(DeviceStoreHoldTest, AFailureAtTheHoldsEndIsSaidAndATryAgainEndsItOnce) {
  constexpr uint64_t kRoom = 4096;  // bytes a file may have on the full disk
  struct Trouble {
    const char* what;
    size_t schemesSize;   // the bytes of the held file RecInfo.xml
    bool full;            // a disk with room for kRoom bytes a file
    bool noRightToPanes;  // Recover.xml may not be read
    const char* said;     // what the log says
  };
  const Trouble troubles[] = {
      {"a full disk, a held file too large for it", 2 * kRoom, true, false, "RecInfo.xml could not be kept aside"},
      {"a full disk with room for the copies, not the list", 100, true, false, "DevInfo.xml: not written"},
      {"a held file that may not be read", 100, false, true, "Recover.xml could not be kept aside"},
  };
  std::vector<DevInfo> coming(30);
  for (size_t i = 0; i < coming.size(); ++i) {
    const std::string name = "Gate-" + std::to_string(i);
    CopyFixedText(coming[i].DevId, name.c_str());
    CopyFixedText(coming[i].DevName, name.c_str());
    CopyFixedText(coming[i].GroupName, "Default");
    CopyFixedText(coming[i].IPAddr, "10.0.0.5");
    coming[i].DevType = 1;
  }
  const std::string damaged = "<DevInfo><DevList><Dev><DevName>Yard</DevNam></Dev></DevList></DevInfo>";
  const std::string panes = "<Recover><SurStatus DevName=\"Yard\" /></Recover>\n";
  SetQuestion('A', true);
  for (const Trouble& trouble : troubles) {
    SCOPED_TRACE(trouble.what);
    // A start on a damaged list: kept aside, left in its place, held.
    EmptyFolders();
    ReleaseDeviceStores();
    ClearStoreProblems();
    const std::string schemes = "<RecInfo>" + std::string(trouble.schemesSize - 20, ' ') + "</RecInfo>\n";
    WriteBytes(ConfigFile("RecInfo.xml"), schemes);
    WriteBytes(ConfigFile("Recover.xml"), panes);
    WriteBytes(ConfigFile("DevInfo.xml"), damaged);
    g_lstDevInfo.clear();
    ConfigFileProblem problem;
    ASSERT_NE(LoadDevInfo(&problem), 0);
    ASSERT_TRUE(problem.leftInPlace);
    HoldDeviceStores(problem.copy);
    asked_.clear();

    TempFolder logs;
    FlushLog();
    ASSERT_EQ(OpenLogFile((logs.Path() + "clientlog.txt").c_str()), 0);
    DevListSave saved = DevListSave::kWritten;
    {
      std::unique_ptr<NoRightToRead> forbidden;
      if (trouble.noRightToPanes) forbidden = std::make_unique<NoRightToRead>(folder_, ConfigFile("Recover.xml"));
      std::unique_ptr<FullDisk> full;
      if (trouble.full) full = std::make_unique<FullDisk>(kRoom);
      saved = SaveDevInfoAsChanged({}, coming);
      FlushLog();
    }
    CloseLogFile();
    EXPECT_EQ(saved, DevListSave::kNotWritten) << "said, never taken for done";
    EXPECT_EQ(asked_, "A");
    EXPECT_TRUE(DeviceStoresHeld()) << "the hold goes on";
    EXPECT_EQ(HeldDeviceListCopy(), problem.copy);
    EXPECT_EQ(ReadBytes(ConfigFile("DevInfo.xml")), damaged) << "the unread list stays";
    EXPECT_TRUE(g_lstDevInfo.empty()) << "the change is not made";
    EXPECT_FALSE(TakeDeviceStoreHoldEnd(nullptr)) << "no end told";
    const std::string log = ReadFile(logs.File("clientlog.txt"));
    EXPECT_NE(log.find(trouble.said), std::string::npos) << log;

    // Tried again with room on the disk.
    const std::map<std::string, std::string> copiedBefore = [&] {
      std::map<std::string, std::string> copied;
      for (const auto& [name, bytes] : Entries()) {
        if (name.find(".xml.bad") != std::string::npos && name.rfind("Config/DevInfo", 0) != 0) copied[name] = bytes;
      }
      return copied;
    }();
    ASSERT_EQ(SaveDevInfoAsChanged({}, coming), DevListSave::kWritten);
    EXPECT_EQ(asked_, "AA") << "asked again: the first change was not made";
    EXPECT_FALSE(DeviceStoresHeld());
    EXPECT_GT(ReadBytes(ConfigFile("DevInfo.xml")).size(), kRoom) << "a list the full disk could not take";
    std::vector<std::string> copies;
    ASSERT_TRUE(TakeDeviceStoreHoldEnd(&copies));
    EXPECT_FALSE(TakeDeviceStoreHoldEnd(nullptr)) << "told once";
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(paths::NativePath(copies[0]), ConfigFile("RecInfo.xml.bad"));
    EXPECT_EQ(paths::NativePath(copies[1]), ConfigFile("Recover.xml.bad"));
    EXPECT_EQ(ReadBytes(ConfigFile("RecInfo.xml.bad")), schemes);
    EXPECT_EQ(ReadBytes(ConfigFile("Recover.xml.bad")), panes);
    for (const auto& [name, bytes] : copiedBefore) EXPECT_EQ(Entries()[name], bytes) << name << " kept";
    EXPECT_FALSE(fs::exists(ConfigFile("RecInfo.xml.bad.2"))) << "no second copy of the same bytes";
    EXPECT_FALSE(fs::exists(ConfigFile("Recover.xml.bad.2")));

    // A later change: no question, no copy, nothing to take.
    const std::map<std::string, std::string> entries = Entries();
    ASSERT_EQ(SaveDevInfoAsChanged({}, {}), DevListSave::kWritten);
    EXPECT_EQ(asked_, "AA");
    EXPECT_FALSE(TakeDeviceStoreHoldEnd(nullptr));
    std::map<std::string, std::string> now = Entries();
    now.erase("Config/DevInfo.xml");
    std::map<std::string, std::string> was = entries;
    was.erase("Config/DevInfo.xml");
    EXPECT_EQ(now, was) << "nothing kept aside again";
  }
}
