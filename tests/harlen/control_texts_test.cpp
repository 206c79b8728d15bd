// The control texts (set time, format a disk, the status replies), the IP
// channel section and the camera search reply.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_nvr_process.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/nvr_ctrl_loader.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/section_xml.h"
#include "harlen/link/xml/text_codec.h"
#include "link_fixture.h"
#include "trace_capture.h"

namespace {

// Concatenates row times over, so a count of zero or less gives an empty string. The tests use it
// to push a table past its row limit, such as 17 channel rows against a table of 16.
std::string Rows(const std::string& row, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += row;
  return out;
}

}  // namespace

// The saver's control texts are one element each, with its attributes in a fixed order and a
// trailing newline, and no root element around it.
TEST(ControlTexts, RequestsAreTheElementAlone) {
  CHarlenSaveString saver;
  std::string text;
  // The fields go in the same order as the attributes in the expected text: timezone 8, year 2024,
  // month 3, day 5, hour 6, minute 7, second 8.
  const DeviceTime time{8, 2024, 3, 5, 6, 7, 8};
  EXPECT_EQ(saver.SaveCtrlSetTime(time, text), 0);
  EXPECT_EQ(text,
            "<settime timezone=\"8\" year=\"2024\" month=\"3\" day=\"5\" hour=\"6\" minute=\"7\" second=\"8\" />\n");
  EXPECT_EQ(saver.SaveCtrlFormatDisk("sda", text), 0);
  EXPECT_EQ(text, "<disk path=\"sda\" />\n");
  // What the NVR answers to a status query of the time reads back the same.
  DeviceTime read{};
  // The element name is "anything", so Load_settime reads the attributes whatever the element is
  // called. The timezone -5 comes back signed.
  ASSERT_EQ(CNvrCtrlLoader().Load_settime("<anything timezone=\"-5\" year=\"2025\" month=\"12\" day=\"31\" hour=\"23\" "
                                          "minute=\"59\" second=\"58\" />",
                                          read),
            0);
  EXPECT_EQ(read.timezone, -5);
  EXPECT_EQ(read.year, 2025);
  EXPECT_EQ(read.second, 58);
}

// For each of the three texts, both loaders return -1 and leave the record as it was. The preset
// count of 7 and value of 9 are there to catch a load that clears the record before it fails.
TEST(ControlTexts, RepliesThatDoNotParseLeaveTheRecord) {
  CNvrCtrlLoader loader;
  for (const char* text : {"", "<status><disk></status>", "garbage"}) {
    SCOPED_TRACE(text);
    TraceCapture traces;
    DiskStatus disks{};
    // A sentinel value; a failed load must not reset it to zero.
    disks.count = 7;
    EXPECT_EQ(loader.Load_status_disk(text, disks), -1);
    EXPECT_EQ(disks.count, 7u);
    // The empty text is left out of the trace check, so only the two non-empty texts must log the
    // parse error.
    if (*text != '\0') {
      EXPECT_TRUE(traces.Contains("xml parse error: "));
    }
    FormatProgress progress{};
    progress.value = 9;
    EXPECT_EQ(loader.Load_formatprogress(text, progress), -1);
    EXPECT_EQ(progress.value, 9);
  }
}

TEST(ControlTexts, StatusReplies) {
  CNvrCtrlLoader loader;
  TraceCapture traces;
  auto disks = std::make_unique<DiskStatus>();
  const std::string diskRows =
      R"(<disk mode="record" using="5" disk="sda" formated="1" spacetotal="4000000000" spaceused="2" covertimes="3"/>)"
      R"(<disk mode="backup" using="0" disk="sdb"/><disk mode="Record" disk="sdc"/><disk disk="sdd"/>)";
  // The four rows of diskRows plus 30 empty rows make 34 rows, which is over the limit of 32. The
  // count therefore stops at 32 and the overflow trace is logged.
  ASSERT_EQ(loader.Load_status_disk("<status>" + diskRows + Rows("<disk/>", 30) + "</status>", *disks), 0);
  EXPECT_EQ(disks->count, 32u);
  EXPECT_TRUE(traces.Contains("Configured disk rows > 32, egnored."));
  EXPECT_EQ(disks->disks[0].mode, kDiskRecord);
  // using="5" comes back as 1, so inUse holds a flag and not the number sent. Disk sdb sent
  // using="0".
  EXPECT_EQ(disks->disks[0].inUse, 1);
  EXPECT_EQ(disks->disks[0].spacetotal, 4000000000u);
  EXPECT_EQ(disks->disks[1].mode, kDiskBackup);
  // Disk sdd has no mode attribute at all and also falls to kDiskOther.
  EXPECT_EQ(disks->disks[2].mode, kDiskOther);  // the comparison is exact
  EXPECT_EQ(disks->disks[3].mode, kDiskOther);
  EXPECT_EQ(FieldText(disks->disks[3].disk), "sdd");

  StreamRates rates;
  // Seventeen identical channel rows go against a 16-row table. The count stops at 16, the last
  // slot still holds the row's values, and the rows trace is logged.
  ASSERT_EQ(
      loader.Load_status_coderate(
          "<s>" + Rows(R"(<channel kbs_main="2048" kbs_aux="512" mbh_main="900" mbh_aux="225"/>)", 17) + "</s>", rates),
      0);
  EXPECT_EQ(rates.count, 16u);
  EXPECT_EQ(rates.channels[15].mbh_aux, 225);
  EXPECT_TRUE(traces.Contains("Configured rows > 16, egnored."));

  auto users = std::make_unique<OnlineUsers>();
  // Thirty-three user rows go against a limit of 32. The name "a-very-long-user-name" is 21
  // characters and is cut to its first 15.
  ASSERT_EQ(
      loader.Load_status_onlineuser(
          "<s>" + Rows(R"(<user name="a-very-long-user-name" ip="16820416" time="1704067200" mode="2"/>)", 33) + "</s>",
          *users),
      0);
  EXPECT_EQ(users->count, 32u);
  EXPECT_EQ(FieldText(users->users[0].name), "a-very-long-use");
  EXPECT_EQ(users->users[31].mode, 2u);

  FormatProgress progress;
  ASSERT_EQ(loader.Load_formatprogress(R"(<formatprogress disk="sda" result="0" value="50" />)", progress), 0);
  EXPECT_EQ(FieldText(progress.disk), "sda");
  EXPECT_EQ(progress.value, 50);
}

// The fake NVR's replies to the status queries and the camera search, read
// by the loaders as the windows read them.
TEST(ControlTexts, TheNvrsRepliesLoad) {
  // The fake NVR must report Ready before its port is used to open the link.
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  OpenLink open(nvr.Port());
  ASSERT_EQ(open.connectResult, 0);
  CNvrCtrlLoader loader;
  // Sends the status query for code, then takes the reply logged under IsReply(4402, code). If no
  // reply arrives it returns an empty string, and the loader that receives it returns -1 (see the
  // earlier test), so the ASSERT fails instead of the test crashing.
  auto reply = [&](int code) {
    EXPECT_EQ(open.link.QueryStatus(code), 0);
    const std::optional<NvrReply> r = open.log.Take(IsReply(4402, code));
    return r.has_value() ? r->data : std::string();
  };
  auto disks = std::make_unique<DiskStatus>();
  ASSERT_EQ(loader.Load_status_disk(reply(4097), *disks), 0);
  EXPECT_EQ(disks->count, 2u);
  EXPECT_EQ(disks->disks[0].mode, kDiskRecord);
  EXPECT_EQ(disks->disks[1].mode, kDiskBackup);
  StreamRates rates;
  ASSERT_EQ(loader.Load_status_coderate(reply(4098), rates), 0);
  EXPECT_EQ(rates.count, 16u);
  // The fake NVR gives each channel kbs_main of 2048 plus its index, so slot 15 holds 2063.
  EXPECT_EQ(rates.channels[15].kbs_main, 2048 + 15);
  auto users = std::make_unique<OnlineUsers>();
  ASSERT_EQ(loader.Load_status_onlineuser(reply(4099), *users), 0);
  EXPECT_EQ(users->count, 2u);
  // The name is compared as raw bytes, so the loader keeps the NVR's bytes as they arrive, without
  // converting them.
  EXPECT_EQ(FieldText(users->users[1].name), "\xB2\xD9\xD7\xF7\xD4\xB1");  // GBK text
  DeviceTime time;
  ASSERT_EQ(loader.Load_settime(reply(4100), time), 0);
  EXPECT_EQ(time.year, 2024);
  EXPECT_EQ(time.timezone, 8);

  // A time set with the control text is the time the NVR reports next.
  std::string text;
  // Round trip: a time unlike the fake's first reply (timezone -3, year 2030, second 5) is sent as
  // control 3 and must be what the next status query returns.
  CHarlenSaveString().SaveCtrlSetTime(DeviceTime{-3, 2030, 1, 2, 3, 4, 5}, text);
  ASSERT_EQ(open.link.SendControl(3, text.data(), static_cast<int>(text.size())), 0);
  // Taking the reply to control 3 before querying again makes sure the set has been handled when
  // the time is read back.
  ASSERT_TRUE(open.log.Take(IsReply(4402, 3)).has_value());
  ASSERT_EQ(loader.Load_settime(reply(4100), time), 0);
  EXPECT_EQ(time.timezone, -3);
  EXPECT_EQ(time.year, 2030);
  EXPECT_EQ(time.second, 5);

  // Formatting: three progress texts.
  CHarlenSaveString().SaveCtrlFormatDisk("sdb", text);
  // The fake answers the format control with three progress replies, all under IsReply(4402, 1).
  // They are taken in order and must carry values 0, 50 and 100, each naming the disk that was
  // sent.
  ASSERT_EQ(open.link.SendControl(1, text.data(), static_cast<int>(text.size())), 0);
  for (int value : {0, 50, 100}) {
    const std::optional<NvrReply> r = open.log.Take(IsReply(4402, 1));
    ASSERT_TRUE(r.has_value());
    FormatProgress progress;
    ASSERT_EQ(loader.Load_formatprogress(r->data, progress), 0);
    EXPECT_EQ(FieldText(progress.disk), "sdb");
    EXPECT_EQ(progress.value, value);
  }

  // The search reply is logged under IsReply(4395, -1). Its text is a whole document with one
  // ipcheadinfo element per camera.
  ASSERT_EQ(open.link.SearchCameras(), 0);
  const std::optional<NvrReply> found = open.log.Take(IsReply(4395, -1));
  ASSERT_TRUE(found.has_value());
  TiXmlDocument doc;
  IpcSearchList cameras;
  // CHarlenLoader works on a parsed element, not on raw text as CNvrCtrlLoader does, so the reply
  // is parsed first.
  ASSERT_TRUE(ParseXmlText(found->data, doc));
  ASSERT_EQ(CHarlenLoader().LoadAllFindroHeadInfo(doc.RootElement(), cameras), 0);
  ASSERT_EQ(cameras.count, 3u);
  // The literal is split in two because a "3" written straight after \xFA would be read as part of
  // that hex escape.
  EXPECT_EQ(FieldText(cameras.cameras[2].serial),
            "\xC9\xE3\xCF\xF1\xBB\xFA"
            "3");
  EXPECT_EQ(cameras.cameras[1].ip, StringToIp("192.168.1.65"));
  // mac is indexed by byte, and index 5 is the sixth byte.
  EXPECT_EQ(cameras.cameras[1].mac[5], 86);
  EXPECT_EQ(cameras.cameras[0].ptzport, 6000);
  EXPECT_EQ(cameras.cameras[0].dns2, StringToIp("8.8.4.4"));
}

TEST(IpcChannelSection, ChannelElements) {
  // count is the expected table.count, and slot is the entries index checked against channame,
  // passwd and used. The slot is chanid minus one, so chanid 2 is slot 1, 3 is slot 2, 5 is slot 4
  // and 4 is slot 3.
  struct Case {
    const char* name;
    std::string channels;
    unsigned count;
    int slot;
    std::string channame;
    std::string passwd;
    uint32_t used;
    std::string trace;
    std::vector<int> written;  // the chanids written back, in order
    bool nameRead = true;      // the channel's name was read
  };
  // Traced through the cases: chanid 17 is skipped yet still counted (count 2), and only chanid 2
  // is written back. channame and used placed before chanid are not read. A 40-character name is
  // refused with a trace, while 31 characters are kept whole. A repeated chanid 5 takes the later
  // element entirely, which clears passwd and used. Eighteen rows count only 16, yet all 18 are
  // written back in the NVR's order.
  const std::vector<Case> cases = {
      {"chanid 17 skipped and counted",
       R"(<Channel chanid="17" channame="x"/><Channel chanid="2" channame="b" used="1"/>)",
       2,
       1,
       "b",
       "",
       1,
       "error chanid:17",
       {2}},
      {"attributes before chanid not read",
       R"(<Channel channame="early" used="1" chanid="3" port="80"/>)",
       1,
       2,
       "",
       "",
       0,
       "",
       {3},
       false},
      {"a name too long for its field not read",
       R"(<Channel chanid="1" channame=")" + std::string(40, 'n') + R"("/>)",
       1,
       0,
       "",
       "",
       0,
       "channame " + std::string(40, 'n') + " error.",
       {1},
       false},
      {"a name of 31 characters read whole",
       R"(<Channel chanid="1" channame=")" + std::string(31, 'n') + R"("/>)",
       1,
       0,
       std::string(31, 'n'),
       "",
       0,
       "",
       {1}},
      {"a channel sent twice is the later element, whole",
       R"(<Channel chanid="5" channame="a" passwd="secret" used="1"/><Channel chanid="9"/><Channel chanid="5" channame="b"/>)",
       3,
       4,
       "b",
       "",
       0,
       "",
       {5, 9, 5}},
      {"more than 16 elements", Rows(R"(<Channel chanid="4" channame="d" used="1"/>)", 18), 16, 3, "d", "", 1,
       "rows > 16, egnored.", std::vector<int>(18, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    TiXmlDocument doc;
    IpcChannelTable table;
    // The rows are wrapped in the IPCChannelParam root, because the loader walks the Channel
    // children of the element it is given.
    ASSERT_TRUE(ParseXmlText("<IPCChannelParam>" + c.channels + "</IPCChannelParam>", doc));
    // The rows hold some of their fields only: those left out are not read.
    CHarlenLoader().LoadConfIPCChannel(doc.RootElement(), table);
    EXPECT_EQ(table.count, c.count);
    EXPECT_EQ(FieldText(table.entries[c.slot].channame), c.channame);
    // Where nameRead is false, the name must be marked unread and not merely be empty. This
    // applies to the name placed before chanid and to the 40-character name.
    EXPECT_EQ(IsUnread(table, table.entries[c.slot].channame), !c.nameRead);
    EXPECT_EQ(FieldText(table.entries[c.slot].passwd), c.passwd);
    EXPECT_EQ(table.entries[c.slot].used, c.used);
    if (!c.trace.empty()) {
      EXPECT_TRUE(traces.Contains(c.trace));
    }
    // Written back as it came: each channel under its own number, in the
    // NVR's order, none it did not send; read back, the same table.
    std::string text;
    // The written text is parsed again and its Channel chanids are collected in document order, to
    // compare against c.written.
    CHarlenSaveString().SaveConfIPCChannel(table, text);
    TiXmlDocument written;
    ASSERT_TRUE(ParseXmlText(text, written));
    std::vector<int> chanids;
    for (const TiXmlElement* row = written.RootElement()->FirstChildElement("Channel"); row != nullptr;
         row = row->NextSiblingElement("Channel")) {
      chanids.push_back(AttrInt(row, "chanid"));
    }
    EXPECT_EQ(chanids, c.written);
    IpcChannelTable again;
    ASSERT_EQ(CHarlenLoader().LoadConfIPCChannel(written.RootElement(), again), 0) << "the writer's text is whole";
    // Every one of the kIpcChannels slots must read back with the same name and used flag,
    // including slots the NVR never sent.
    for (int i = 0; i < kIpcChannels; ++i) {
      EXPECT_EQ(FieldText(again.entries[i].channame), FieldText(table.entries[i].channame)) << i;
      EXPECT_EQ(again.entries[i].used, table.entries[i].used) << i;
    }
  }
}

// A channel the NVR did not send is written once something was put in it; one
// it sent and the window emptied goes back empty, so that the NVR empties it.
TEST(IpcChannelSection, ChannelsAddedAndEmptiedAreWritten) {
  TiXmlDocument doc;
  IpcChannelTable table;
  ASSERT_TRUE(ParseXmlText(R"(<IPCChannelParam><Channel chanid="3" ip="10.0.0.3" used="1"/>)"
                           R"(<Channel chanid="1" ip="10.0.0.1" used="1"/></IPCChannelParam>)",
                           doc));
  // chanid 3 lands in slot 2 and chanid 1 in slot 0.
  CHarlenLoader().LoadConfIPCChannel(doc.RootElement(), table);  // the fields left out are not read
  // Slot 2 is chanid 3. Zeroing it leaves a channel the NVR sent but which now holds nothing.
  std::memset(&table.entries[2], 0, sizeof table.entries[2]);    // channel 3 emptied
  // Slot 6 is chanid 7, which the NVR did not send.
  CopyFieldText(table.entries[6].ip, "10.0.0.7");                // channel 7 given a camera
  table.entries[6].used = 1;
  std::string text;
  CHarlenSaveString().SaveConfIPCChannel(table, text);
  TiXmlDocument written;
  ASSERT_TRUE(ParseXmlText(text, written));
  std::vector<std::pair<int, std::string>> rows;
  for (const TiXmlElement* row = written.RootElement()->FirstChildElement("Channel"); row != nullptr;
       row = row->NextSiblingElement("Channel")) {
    rows.emplace_back(AttrInt(row, "chanid"), row->Attribute("ip"));
  }
  // The NVR's order, 3 then 1, comes first. Channel 3 goes back with an empty ip, and the added
  // channel 7 follows at the end.
  const std::vector<std::pair<int, std::string>> expected = {{3, ""}, {1, "10.0.0.1"}, {7, "10.0.0.7"}};
  EXPECT_EQ(rows, expected);
}

TEST(IpcChannelSection, SearchReplyEndsAtTheFirstBrokenCamera) {
  const std::string text = ReadNvrFixture("cameras.xml");
  struct Case {
    const char* name;
    std::string from, to;
    unsigned count;
    const char* trace;
  };
  // The third camera is the last in the fixture; its HW element starts after its GW.
  const size_t third = text.rfind("<ipcheadinfo ");
  const size_t hw = text.find("<HW ", third);
  const std::vector<Case> cases = {
      {"third lacks HW", text.substr(hw, 4), "<HWX ", 2, "HW element not found. return."},
      {"bad DNS1 only traced", "ipv4=\"192.168.1.1\" ipv6=\"192.168.1.1\" />\n\t\t<DNS2",
       "ipv4=\"x\" ipv6=\"x\" />\n\t\t<DNS2", 3, "get DNS1 IPV4  error. return."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    std::string changed = text;
    // "<HW " appears in every camera, so a plain find would change the first camera. The first
    // case therefore uses the offset of the third camera's HW instead.
    const size_t at = c.name == std::string("third lacks HW") ? hw : changed.find(c.from);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, c.from.size(), c.to);
    TiXmlDocument doc;
    IpcSearchList list;
    ASSERT_TRUE(ParseXmlText(changed, doc));
    ASSERT_EQ(CHarlenLoader().LoadAllFindroHeadInfo(doc.RootElement(), list), 0);
    EXPECT_EQ(list.count, c.count);
    EXPECT_TRUE(traces.Contains(c.trace));
  }
  TraceCapture traces;
  // The first camera's element runs from its opening tag through "</ipcheadinfo>", which is 14
  // characters long, hence the + 14.
  const std::string one =
      text.substr(text.find("<ipcheadinfo "), text.find("</ipcheadinfo>") + 14 - text.find("<ipcheadinfo "));
  TiXmlDocument doc;
  IpcSearchList list;
  // Seventeen copies go against a limit of 16, so the count stops at 16 and the ipc rows trace is
  // logged.
  ASSERT_TRUE(ParseXmlText("<list>" + Rows(one, 17) + "</list>", doc));
  ASSERT_EQ(CHarlenLoader().LoadAllFindroHeadInfo(doc.RootElement(), list), 0);
  EXPECT_EQ(list.count, 16u);
  EXPECT_TRUE(traces.Contains("Configured ipc rows > 16, egnored."));
}
