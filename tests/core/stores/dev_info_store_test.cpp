/*
 * Tests the device store, which loads the device file into the global lists g_lstDevInfo and
 * g_lstDevGroupInfo and the switch g_bAlarmAudio, and saves them back into the file. LoadDevInfo
 * fills the globals and SaveDevInfo writes them, so each test loads before it saves; a save with
 * no file on disk writes nothing. The tests cover the default file written when none exists, a
 * field-by-field load, texts cut at a GBK character boundary, NVR channels dropped on save, and
 * foreign elements kept. They also check that the quick reader of the plain text form gives the
 * same records, groups and file as the parsed-document path for every case.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "core/config_files/xml_fields.h"
#include "core/devices/dev_info_fields.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/dev_info_store_testing.h"
#include "core/text/fixed_text.h"
#include "tests/core/config_test_env.h"

namespace {

// The exact text that a load with no file writes. The file is then padded with zero bytes to a
// 2048-byte block, as the first test shows. The read test also uses it as a case.
const std::string kDefaultText =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n\t<DevList />\n\t<GroupList>\n\t\t<Group>\n"
    "\t\t\t<GroupName nType=\"1\" >Default</GroupName>\n\t\t</Group>\n\t</GroupList>\n"
    "\t<AlarmAudio/>\n</DevInfo>";

// Fills a text field to its limit with GBK characters (and one ASCII byte when
// the room is odd), so a cut or an overrun shows.
template <size_t N>
void FillToLimit(char (&field)[N], const std::string& gbkChar) {
  // Counts each character as two bytes and leaves one byte for the terminator. For N = 8 there are
  // 7 bytes of room: characters go in while size + 2 <= 7 (sizes 2, 4, 6), then 'z' fills the
  // seventh byte.
  std::string text;
  while (text.size() + 2 <= N - 1) text += gbkChar;
  if (text.size() < N - 1) text += 'z';
  // Copies the terminator as well, so the field holds N - 1 bytes of text and a zero in its last
  // byte.
  std::memcpy(field, text.c_str(), text.size() + 1);
}

// Builds a record with every stored field at its extreme: texts full to their limit and integers
// at INT_MIN or INT_MAX. A cut, an overrun or a lost sign in the round trip therefore changes what
// is compared. `number` makes the records differ from one another.
DevInfo FullDevice(const std::string& gbkChar, int number) {
  DevInfo dev;
  FillToLimit(dev.DevSN, gbkChar);
  FillToLimit(dev.DevId, gbkChar);
  FillToLimit(dev.DevName, gbkChar);
  FillToLimit(dev.GroupName, gbkChar);
  FillToLimit(dev.MACAddr, gbkChar);
  FillToLimit(dev.IPAddr, gbkChar);
  FillToLimit(dev.NetMask, gbkChar);
  FillToLimit(dev.GateWay, gbkChar);
  FillToLimit(dev.DNS1, gbkChar);
  FillToLimit(dev.DNS2, gbkChar);
  FillToLimit(dev.Resolution, gbkChar);
  FillToLimit(dev.DefRes, gbkChar);
  FillToLimit(dev.ProtocolType, gbkChar);
  FillToLimit(dev.LoginName, gbkChar);
  FillToLimit(dev.LoginPsw, gbkChar);
  FillToLimit(dev.Status, gbkChar);
  FillToLimit(dev.DevDomainName, gbkChar);
  dev.DevName[0] = static_cast<char>('A' + number);  // names differ per device
  int* ints[] = {&dev.VisitMod,       &dev.DevType,     &dev.EnableDHCP,    &dev.VideoPort, &dev.Auth,
                 &dev.RtpOverRtsp,    &dev.PtzPort,     &dev.CfgPort,       &dev.PtzAddr,   &dev.WebPort,
                 &dev.CurStoragePath, &dev.NVRChannels, &dev.CurNVRChannel, &dev.nPltDev};
  int i = 0;
  // Even positions get INT_MIN + number and odd positions get INT_MAX. So VisitMod gets INT_MIN +
  // number, DevType gets INT_MAX, EnableDHCP gets INT_MIN + number, and so on down the list.
  for (int* v : ints) *v = (i++ % 2) ? INT_MAX : INT_MIN + number;
  // Replaces the INT_MAX the loop just gave DevType with the plain value 1.
  dev.DevType = 1;
  // Never zero, so it stays apart from the 0 a file without an NvrFlag element leaves.
  dev.bNvrFlag = number + 1;
  for (int k = 0; k < kAlarmLinkCount; ++k) {
    // Each link gets its own index and extreme values, and its voice path is filled to its limit
    // on the next line.
    dev.AlarmLink[k] = AlarmLinkInfo{k, INT_MIN, INT_MAX, -k, {}};
    FillToLimit(dev.AlarmLink[k].VoiceFilePath, gbkChar);
  }
  return dev;
}

// Compares only what the file stores. Runtime fields such as bRecording and pRtspEvent1 are left
// out, because a load sets them to zero.
void ExpectSameStored(const DevInfo& a, const DevInfo& b) {
  EXPECT_EQ(FixedText(a.DevSN), FixedText(b.DevSN));
  EXPECT_EQ(FixedText(a.DevId), FixedText(b.DevId));
  EXPECT_EQ(FixedText(a.DevName), FixedText(b.DevName));
  EXPECT_EQ(FixedText(a.GroupName), FixedText(b.GroupName));
  EXPECT_EQ(FixedText(a.MACAddr), FixedText(b.MACAddr));
  EXPECT_EQ(FixedText(a.IPAddr), FixedText(b.IPAddr));
  EXPECT_EQ(FixedText(a.NetMask), FixedText(b.NetMask));
  EXPECT_EQ(FixedText(a.GateWay), FixedText(b.GateWay));
  EXPECT_EQ(FixedText(a.DNS1), FixedText(b.DNS1));
  EXPECT_EQ(FixedText(a.DNS2), FixedText(b.DNS2));
  EXPECT_EQ(FixedText(a.Resolution), FixedText(b.Resolution));
  EXPECT_EQ(FixedText(a.DefRes), FixedText(b.DefRes));
  EXPECT_EQ(FixedText(a.ProtocolType), FixedText(b.ProtocolType));
  EXPECT_EQ(FixedText(a.LoginName), FixedText(b.LoginName));
  EXPECT_EQ(FixedText(a.LoginPsw), FixedText(b.LoginPsw));
  EXPECT_EQ(FixedText(a.Status), FixedText(b.Status));
  EXPECT_EQ(FixedText(a.DevDomainName), FixedText(b.DevDomainName));
  EXPECT_EQ(a.VisitMod, b.VisitMod);
  EXPECT_EQ(a.DevType, b.DevType);
  EXPECT_EQ(a.EnableDHCP, b.EnableDHCP);
  EXPECT_EQ(a.VideoPort, b.VideoPort);
  EXPECT_EQ(a.Auth, b.Auth);
  EXPECT_EQ(a.RtpOverRtsp, b.RtpOverRtsp);
  EXPECT_EQ(a.PtzPort, b.PtzPort);
  EXPECT_EQ(a.CfgPort, b.CfgPort);
  EXPECT_EQ(a.PtzAddr, b.PtzAddr);
  EXPECT_EQ(a.WebPort, b.WebPort);
  EXPECT_EQ(a.CurStoragePath, b.CurStoragePath);
  EXPECT_EQ(a.NVRChannels, b.NVRChannels);
  EXPECT_EQ(a.CurNVRChannel, b.CurNVRChannel);
  EXPECT_EQ(a.nPltDev, b.nPltDev);
  EXPECT_EQ(a.bNvrFlag, b.bNvrFlag);
  for (int k = 0; k < kAlarmLinkCount; ++k) {
    EXPECT_EQ(a.AlarmLink[k].AlarmType, b.AlarmLink[k].AlarmType);
    EXPECT_EQ(a.AlarmLink[k].OnOff, b.AlarmLink[k].OnOff);
    EXPECT_EQ(a.AlarmLink[k].CauseType, b.AlarmLink[k].CauseType);
    EXPECT_EQ(a.AlarmLink[k].AlarmTime, b.AlarmLink[k].AlarmTime);
    EXPECT_EQ(FixedText(a.AlarmLink[k].VoiceFilePath), FixedText(b.AlarmLink[k].VoiceFilePath));
  }
}

// ConfigTest supplies the config folder helpers used below: ConfigFile, InstallFixture, ReadBytes
// and WriteBytes.
class DevInfoStoreTest : public ConfigTest {};

}  // namespace

TEST_F(DevInfoStoreTest, MissingFileGetsTheDefaultBlockAndTheSecondReadLoadsIt) {
  // With no file, the first load writes the default and reports -1; it does not read the file it
  // just wrote.
  EXPECT_EQ(LoadDevInfo(), -1);
  std::string expected = kDefaultText;
  // The default is written as a fixed 2048-byte block: the text followed by zero bytes.
  expected.resize(2048, '\0');
  EXPECT_EQ(ReadBytes(ConfigFile("DevInfo.xml")), expected);

  // The second load reads the default file: no devices and one group, "Default", marked with nType
  // 1.
  EXPECT_EQ(LoadDevInfo(), 0);
  EXPECT_TRUE(g_lstDevInfo.empty());
  ASSERT_EQ(g_lstDevGroupInfo.size(), 1u);
  EXPECT_STREQ(g_lstDevGroupInfo.front().GroupName, "Default");
  EXPECT_EQ(g_lstDevGroupInfo.front().nType, 1);
  EXPECT_EQ(g_bAlarmAudio, 0);  // a fresh file has no AudioInfo

  // The next save writes the attribute.
  g_bAlarmAudio = 1;
  // The save writes the switch as an attribute on the existing AlarmAudio element.
  SaveDevInfo();
  EXPECT_NE(ReadBytes(ConfigFile("DevInfo.xml")).find("<AlarmAudio AudioInfo=\"1\" />"), std::string::npos);
}

TEST_F(DevInfoStoreTest, HandWrittenFileLoadsFieldByField) {
  // The fixture holds two devices, two groups with none marked, an AlarmAudio switch of 1, and a
  // Comment element that the writer does not produce.
  InstallFixture("dev_info.xml", "DevInfo.xml");
  ASSERT_EQ(LoadDevInfo(), 0);
  ASSERT_EQ(g_lstDevInfo.size(), 2u);
  const DevInfo& d = g_lstDevInfo.front();
  EXPECT_EQ(d.DevType, 1);  // "devtype" is another element
  EXPECT_STREQ(d.DevSN, "SN-0001");
  EXPECT_EQ(FixedText(d.DevId), Gbk("大门摄像机"));
  EXPECT_EQ(FixedText(d.DevName), Gbk("大门"));
  EXPECT_EQ(FixedText(d.GroupName), Gbk("一楼"));
  EXPECT_STREQ(d.LoginName, "admin");
  EXPECT_EQ(FixedText(d.LoginPsw), Gbk("密码"));
  EXPECT_STREQ(d.MACAddr, "00:11:22:33:44:55");
  EXPECT_STREQ(d.IPAddr, "192.168.1.10");
  EXPECT_STREQ(d.NetMask, "255.255.255.0");
  EXPECT_STREQ(d.GateWay, "192.168.1.1");
  EXPECT_STREQ(d.DNS1, "8.8.8.8");
  EXPECT_STREQ(d.DNS2, "8.8.4.4");
  EXPECT_STREQ(d.ProtocolType, "RTSP");
  EXPECT_STREQ(d.Resolution, "D1");
  EXPECT_STREQ(d.DefRes, "cif");
  EXPECT_STREQ(d.Status, "1");
  EXPECT_EQ(d.VisitMod, 2);
  EXPECT_EQ(d.Auth, 3);
  EXPECT_EQ(d.EnableDHCP, 1);
  EXPECT_EQ(d.PtzPort, 6001);
  EXPECT_EQ(d.CfgPort, 6002);
  EXPECT_EQ(d.PtzAddr, 7);
  EXPECT_EQ(d.RtpOverRtsp, 1);
  EXPECT_EQ(d.nPltDev, 1);
  EXPECT_STREQ(d.DevDomainName, "cam.example");
  EXPECT_EQ(d.VideoPort, 554);
  EXPECT_EQ(d.WebPort, 80);
  EXPECT_EQ(d.CurStoragePath, 2);
  EXPECT_EQ(d.AlarmLink[3].AlarmType, 14);
  EXPECT_EQ(d.AlarmLink[3].OnOff, 1);
  EXPECT_EQ(d.AlarmLink[3].CauseType, 2);
  EXPECT_EQ(d.AlarmLink[3].AlarmTime, 30);
  EXPECT_EQ(FixedText(d.AlarmLink[3].VoiceFilePath), Gbk("C:\\声音\\警报.wav"));
  for (int k : {0, 1, 2, 4, 5, 6, 7, 8}) {  // missing links stay zero; AlarmLink9 is ignored
    EXPECT_EQ(d.AlarmLink[k].AlarmType, 0) << k;
    EXPECT_STREQ(d.AlarmLink[k].VoiceFilePath, "") << k;
  }
  EXPECT_EQ(d.bRecording, 0);
  EXPECT_EQ(d.pRtspEvent1, nullptr);

  const DevInfo& nvr = g_lstDevInfo.back();
  EXPECT_EQ(nvr.DevType, 4);
  EXPECT_EQ(nvr.CurNVRChannel, 1);
  EXPECT_STREQ(nvr.DevSN, "");
  EXPECT_STREQ(nvr.IPAddr, "");  // a missing element leaves the field zero
  EXPECT_EQ(nvr.bNvrFlag, 0);    // a file of an older version has no NVR flag

  // No group was marked: the first one is; the mark is written back on save.
  ASSERT_EQ(g_lstDevGroupInfo.size(), 2u);
  EXPECT_EQ(g_lstDevGroupInfo.front().nType, 1);
  EXPECT_EQ(g_lstDevGroupInfo.back().nType, 0);
  EXPECT_EQ(g_bAlarmAudio, 1);
  SaveDevInfo();
  const std::string saved = ReadBytes(ConfigFile("DevInfo.xml"));
  // The mark given at load time is now stored in the file as nType="1" on the first group.
  EXPECT_NE(saved.find("<GroupName nType=\"1\">" + Gbk("一楼") + "</GroupName>"), std::string::npos);
  // An element the save does not write survives in the saved file.
  EXPECT_NE(saved.find("<Comment>kept by the writer</Comment>"), std::string::npos);
}

TEST_F(DevInfoStoreTest, EveryFieldAtItsLimitRoundTripsWithGbkText) {
  LoadDevInfo();                                                                       // writes the default file
  // Three different two-byte characters, one for each record, so records filled alike still differ
  // in their bytes.
  const std::vector<std::string> chars = {Gbk("监"), Gbk("控"), Gbk("\xe9\xbe\x98")};  // 龘
  std::vector<DevInfo> written;
  for (int i = 0; i < 3; ++i) written.push_back(FullDevice(chars[i], i));
  for (const DevInfo& d : written) g_lstDevInfo.push_back(d);
  DevGroupInfo group;
  FillToLimit(group.GroupName, chars[0]);
  group.nType = 1;
  // The group name is also filled to its limit and marked.
  g_lstDevGroupInfo.assign(1, group);
  SaveDevInfo();

  // Emptying the lists means only the load can refill them, so the comparison checks what the file
  // gave back.
  g_lstDevInfo.clear();
  g_lstDevGroupInfo.clear();
  ASSERT_EQ(LoadDevInfo(), 0);
  ASSERT_EQ(g_lstDevInfo.size(), written.size());
  auto it = g_lstDevInfo.begin();
  for (const DevInfo& d : written) ExpectSameStored(d, *it++);
  ASSERT_EQ(g_lstDevGroupInfo.size(), 1u);
  EXPECT_EQ(FixedText(g_lstDevGroupInfo.front().GroupName), FixedText(group.GroupName));

  // The writer emits the elements in its fixed order.
  TiXmlDocument doc;
  // Legacy encoding keeps the GBK bytes as they are, so TinyXML does not read them as UTF-8.
  ASSERT_TRUE(doc.LoadFile(ConfigFile("DevInfo.xml").c_str(), TIXML_ENCODING_LEGACY));
  const TiXmlElement* dev = doc.RootElement()->FirstChildElement("DevList")->FirstChildElement("Dev");
  std::string order;
  for (const TiXmlElement* e = dev->FirstChildElement(); e; e = e->NextSiblingElement()) {
    order += std::string(e->Value()) + ",";
  }
  // Nine alarm links, AlarmLink0 to AlarmLink8, follow the plain fields. The order of the plain
  // fields is the writer's table order, not the order of the struct.
  EXPECT_EQ(order,
            "DevType,DevSN,DevId,DevName,GroupName,LoginName,LoginPsw,MACAddr,IPAddr,NetMask,GateWay,"
            "DNS1,DNS2,ProtocolType,Resolution,DefRes,Status,VisitMod,Auth,EnableDHCP,PtzPort,CfgPort,"
            "NVRChannels,CurNVRChannel,PtzAddr,RtpOverRtsp,nPltDev,DevDomainName,VideoPort,WebPort,"
            "CurStoragePath,NvrFlag,AlarmLink0,AlarmLink1,AlarmLink2,AlarmLink3,AlarmLink4,AlarmLink5,"
            "AlarmLink6,AlarmLink7,AlarmLink8,");
}

TEST_F(DevInfoStoreTest, TextsLongerThanTheirFieldsAreCutAtACharacterAndNothingElseIsTouched) {
  // The oversized fixture has texts longer than their fields, followed by numbers and further
  // links that must still read correctly.
  InstallFixture("dev_info_oversized.xml", "DevInfo.xml");
  ASSERT_EQ(LoadDevInfo(), 0);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  const DevInfo& d = g_lstDevInfo.front();
  EXPECT_EQ(FixedText(d.DevSN), std::string(31, 'S'));
  const std::string ch = Gbk("长");
  std::string name;
  while (name.size() + 2 <= 255) name += ch;
  // 127 two-byte characters make 254 bytes; a 128th would need 256.
  EXPECT_EQ(FixedText(d.DevName), name);               // 127 characters: the 128th would not fit
  // Worked cut: 'x' takes 1 byte and three characters take 6, making 7 bytes. A fourth character
  // would need 9 bytes, so the cut stops short of the room rather than split it.
  EXPECT_EQ(FixedText(d.Status), "x" + ch + ch + ch);  // 7 bytes of 8
  EXPECT_EQ(FixedText(d.LoginPsw), std::string(39, 'p'));
  // 1022 bytes: the cut ends on a whole character, as for the group name's 254 below.
  EXPECT_EQ(strnlen(d.AlarmLink[0].VoiceFilePath, 1024), 1022u);
  // Values that follow an overlong text in the file still load unchanged.
  EXPECT_EQ(d.VideoPort, 554);
  EXPECT_EQ(d.AlarmLink[0].AlarmTime, 5);
  EXPECT_EQ(d.AlarmLink[1].AlarmType, 0);
  EXPECT_EQ(strnlen(g_lstDevGroupInfo.front().GroupName, 256), 254u);
}

TEST_F(DevInfoStoreTest, SaveDropsNvrChannelsBeyondTheCountAndKeepsForeignElements) {
  InstallFixture("dev_info.xml", "DevInfo.xml");
  ASSERT_EQ(LoadDevInfo(), 0);
  // The NVR record has NVRChannels 2 and is pushed five times with CurNVRChannel 0 to 4, each with
  // its own port so the survivors can be told apart.
  DevInfo nvr;
  nvr.DevType = 4;
  std::strcpy(nvr.DevName, "ch");
  nvr.NVRChannels = 2;
  for (int channel = 0; channel <= 4; ++channel) {
    nvr.CurNVRChannel = channel;
    nvr.VideoPort = 9000 + channel;
    g_lstDevInfo.push_back(nvr);
  }
  // Records whose CurNVRChannel is above NVRChannels (channels 3 and 4) are left out of the file.
  SaveDevInfo();
  // The two fixture devices plus five NVR records make 7.
  EXPECT_EQ(g_lstDevInfo.size(), 7u);  // memory keeps every record
  ASSERT_EQ(LoadDevInfo(), 0);
  std::vector<int> ports;
  for (const DevInfo& d : g_lstDevInfo) {
    if (std::strcmp(d.DevName, "ch") == 0) ports.push_back(d.VideoPort);
  }
  // Channels 0, 1 and 2 survive: each has CurNVRChannel <= 2.
  EXPECT_EQ(ports, (std::vector<int>{9000, 9001, 9002}));
  EXPECT_NE(ReadBytes(ConfigFile("DevInfo.xml")).find("<Comment>kept by the writer</Comment>"), std::string::npos);
}

TEST_F(DevInfoStoreTest, SaveWithoutAFileWritesNothing) {
  // The list is not empty, yet with no file on disk the save writes nothing and creates no file.
  g_lstDevInfo.emplace_back();
  SaveDevInfo();
  EXPECT_FALSE(std::filesystem::exists(ConfigFile("DevInfo.xml")));
}

TEST_F(DevInfoStoreTest, FileWithRootButNoGroupListLoadsWithoutGroups) {
  // A root without a GroupList still loads with result 0 and no groups.
  WriteBytes(ConfigFile("DevInfo.xml"), "<?xml version=\"1.0\" ?><DevInfo><DevList/></DevInfo>");
  EXPECT_EQ(LoadDevInfo(), 0);
  EXPECT_TRUE(g_lstDevGroupInfo.empty());
  // A file with no root element fails the load with -1.
  WriteBytes(ConfigFile("DevInfo.xml"), "<?xml version=\"1.0\" ?>\n<!-- no root -->\n");
  EXPECT_EQ(LoadDevInfo(), -1);
}

TEST_F(DevInfoStoreTest, SerialNumbersMatchExactly) {
  DevInfo d;
  std::strcpy(d.DevSN, "AbC-1");
  g_lstDevInfo.push_back(d);
  // The match is exact and case-sensitive on the whole serial: no prefix, no longer string, and
  // nullptr gives false.
  EXPECT_TRUE(IsDevSNExist("AbC-1"));
  EXPECT_FALSE(IsDevSNExist("abc-1"));
  EXPECT_FALSE(IsDevSNExist("AbC-"));
  EXPECT_FALSE(IsDevSNExist("AbC-12"));
  EXPECT_FALSE(IsDevSNExist(nullptr));
}

namespace {

// What a load gave: its result, the lists and the alarm switch, and the file
// afterwards (a default replaces a file that cannot be parsed).
struct LoadOutcome {
  // The value LoadDevInfo returned.
  int result = 0;
  std::list<DevInfo> devices;
  std::list<DevGroupInfo> groups;
  int alarmAudio = 0;
  // The file bytes after the load; for a file that cannot be parsed this is the default that
  // replaced it.
  std::string file;
  // Set when the quick-read counter rose during the load.
  bool readStraight = false;  // from the text, without the whole document
};

class DevInfoReadTest : public DevInfoStoreTest {
 protected:
  // Loads `text` from the file with the plain-form reading on or off. The lists
  // hold a marker record first, so a file that leaves them alone shows too.
  LoadOutcome Load(const std::string& text, bool quick) {
    // Markers in both lists and a switch value of 7 show whether a load clears the globals or
    // leaves them alone, and the two passes must agree on which.
    ResetGlobals();
    DevInfo marker;
    std::strcpy(marker.DevName, "before");
    g_lstDevInfo.push_back(marker);
    g_lstDevGroupInfo.push_back(DevGroupInfo{"before", 0});
    g_bAlarmAudio = 7;
    // Each pass starts without a DevInfo.xml.bad, so the two passes see the same folder.
    std::filesystem::remove(ConfigFile("DevInfo.xml.bad"));
    WriteBytes(ConfigFile("DevInfo.xml"), text);
    SetDevInfoQuickReadForTest(quick);
    LoadOutcome outcome;
    // The counter is read before and after the load; a rise means the text was read straight,
    // without the parsed document.
    const int quickReads = DevInfoQuickReadsForTest();
    outcome.result = LoadDevInfo();
    outcome.readStraight = DevInfoQuickReadsForTest() > quickReads;
    // Turns quick reading back on after each load.
    SetDevInfoQuickReadForTest(true);
    outcome.devices = g_lstDevInfo;
    outcome.groups = g_lstDevGroupInfo;
    outcome.alarmAudio = g_bAlarmAudio;
    outcome.file = ReadBytes(ConfigFile("DevInfo.xml"));
    return outcome;
  }
};

// Builds a complete file around a device list: `rest` goes before the GroupList, which holds one
// marked group "G", and AlarmAudio is 1.
std::string Wrap(const std::string& devList, const std::string& rest = "") {
  return "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n<DevList>" + devList + "</DevList>\n" + rest +
         "<GroupList><Group><GroupName nType=\"1\">G</GroupName></Group></GroupList>\n"
         "<AlarmAudio AudioInfo=\"1\" />\n</DevInfo>\n";
}

}  // namespace

// The plain form is read straight from the text; anything else through the
// parsed document. Both must give the same records for every file.
TEST_F(DevInfoReadTest, TheTextIsReadAsTheParsedDocumentIsRead) {
  const std::string gbk = Gbk("大门");
  const std::string full = ReadBytes(std::string(VEMO_TEST_SOURCE_DIR) + "/core/fixtures/dev_info.xml");
  std::string padded = kDefaultText;
  padded.resize(2048, '\0');
  std::string deep;
  // Nests forty <A> elements, a depth that the cases below leave to the parser.
  for (int i = 0; i < 40; ++i) deep = "<A>" + deep + "</A>";
  const struct {
    bool straight;  // read from the text (else left to the parser)
    std::string text;
  } cases[] = {
      {true, full},
      {true, padded},
      {true, ReadBytes(std::string(VEMO_TEST_SOURCE_DIR) + "/core/fixtures/dev_info_oversized.xml")},
      // texts: white space condensed, entities, GBK, empty elements, CR LF
      {true, Wrap("<Dev><DevName>  " + gbk +
                  " \t one\n two  </DevName><DevSN/><DevId></DevId>"
                  "<LoginPsw>a&amp;b&lt;c&gt;d&quot;e&apos;f</LoginPsw><VideoPort> 554 </VideoPort></Dev>")},
      {true, Wrap("<Dev>\r\n<DevName>cr\r\nlf</DevName>\r\n</Dev>\r\n")},
      // attributes anywhere, quoted either way, blanks around '='
      {true,
       "<?xml version='1.0'?><DevInfo a=\"1\"><DevList x='y'><Dev id = \"3\" ><DevType k='v'>4</DevType></Dev>"
       "</DevList><GroupList><Group><GroupName  nType = '2' b=\"&amp;\">G &lt;1&gt;</GroupName></Group>"
       "<Group><GroupName>no type</GroupName><GroupName nType=\"5\">second</GroupName></Group></GroupList>"
       "</DevInfo>"},
      // order, doubles, unknown elements with anything plain inside, empty records
      {true, Wrap("<Dev><VideoPort>1</VideoPort><DevType>1</DevType><VideoPort>2</VideoPort>"
                  "<Extra><a><b>1</b><c/></a></Extra><AlarmLink9><AlarmType>9</AlarmType></AlarmLink9>"
                  "<AlarmLink2/><AlarmLink4><OnOff>1</OnOff><Other><x/></Other><OnOff>2</OnOff></AlarmLink4>"
                  "<devtype>5</devtype></Dev><Dev/><NotDev><DevType>3</DevType></NotDev>")},
      // two device lists (the last counts), an empty one, no group list
      {true, "<DevInfo><DevList><Dev><DevName>a</DevName></Dev></DevList><DevList/></DevInfo>"},
      {true, "<DevInfo><DevList/><DevList><Dev><DevName>b</DevName></Dev></DevList><AlarmAudio/></DevInfo>"},
      {true, "<DevInfo/>"},
      {true, "<DevInfo><Note>keep</Note></DevInfo>\n\n"},
      // forms left to the parser
      {false, Wrap("<Dev><!-- note --><DevName>c</DevName></Dev>")},
      {false, Wrap("<Dev><DevName><![CDATA[d<e]]></DevName></Dev>")},
      {false, Wrap("<Dev><DevName>&#x41;&#66;</DevName></Dev>")},
      {false, Wrap("<Dev><DevName>&foo;bar</DevName></Dev>")},
      {false, Wrap("<Dev><DevName>mixed<b/>content</DevName></Dev>")},
      {false, Wrap("<Dev><Extra>text<a/></Extra></Dev>")},
      {false, Wrap("<Dev><DevName>x</DevName></Dev>", "<!-- a comment among the lists -->\n")},
      {false, Wrap("<Dev><" + gbk + ">1</" + gbk + "><DevName>gbk element</DevName></Dev>")},
      {false, Wrap("<Dev><DevName v=unquoted>x</DevName></Dev>")},
      {false,
       "<?xml version=\"1.0\" note=\"a>b\" ?><DevInfo><DevList><Dev><DevName>q</DevName></Dev></DevList></DevInfo>"},
      {false, "<!DOCTYPE x><DevInfo><DevList><Dev><DevName>t</DevName></Dev></DevList></DevInfo>"},
      {false, "<DevInfo><DevList><Dev><DevName>u</DevName></Dev></DevList></DevInfo>trailing text"},
      {false, "<DevInfo><DevList/></DevInfo><Second><DevList><Dev/></DevList></Second>"},
      {false, Wrap("<Dev>" + deep + "<DevName>deep</DevName></Dev>")},
      // faults: both write the default file
      {false, Wrap("<Dev><DevName>x</DevNam></Dev>")},
      {false, "<DevInfo><DevList><Dev>"},
      {false, Wrap("<Dev><DevName a=\"1\" a=\"2\">x</DevName></Dev>")},
      {false, "<DevInfo><GroupList><Group><GroupName nType=\"1"},
  };
  // Each case is loaded twice, quick then parsed. The result, the file afterwards, the switch and
  // every record and group must match. The trace shows the first 300 bytes of a failing case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 300));
    const LoadOutcome quick = Load(c.text, true);
    const LoadOutcome parsed = Load(c.text, false);
    // Only the quick pass can read straight, so only its flag is checked against the expected
    // form.
    EXPECT_EQ(quick.readStraight, c.straight);
    EXPECT_EQ(quick.result, parsed.result);
    EXPECT_EQ(quick.file, parsed.file);
    EXPECT_EQ(quick.alarmAudio, parsed.alarmAudio);
    ASSERT_EQ(quick.devices.size(), parsed.devices.size());
    for (auto a = quick.devices.begin(), b = parsed.devices.begin(); a != quick.devices.end(); ++a, ++b) {
      ExpectSameStored(*a, *b);
    }
    ASSERT_EQ(quick.groups.size(), parsed.groups.size());
    for (auto a = quick.groups.begin(), b = parsed.groups.begin(); a != quick.groups.end(); ++a, ++b) {
      EXPECT_EQ(FixedText(a->GroupName), FixedText(b->GroupName));
      EXPECT_EQ(a->nType, b->nType);
    }
  }
}

// The save prints the lists itself: the file must be exactly what TinyXML
// printed when the lists were put into the loaded document.
TEST_F(DevInfoStoreTest, TheSavedFileIsWhatTinyXmlPrintsForTheLists) {
  // Holds a comment, an Extra element with an attribute, and a Tail element, none of which the
  // save writes. They must come out as TinyXML prints them.
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n<!-- made by hand -->\n<Extra "
      "a=\"1\"><b>x</b></Extra>\n"
      "<DevList><Dev><DevName>old</DevName></Dev></DevList>\n<GroupList/>\n<AlarmAudio/>\n<Tail/>\n</DevInfo>\n";
  WriteBytes(ConfigFile("DevInfo.xml"), original);
  ASSERT_EQ(LoadDevInfo(), 0);
  g_lstDevInfo.clear();
  for (int i = 0; i < 3; ++i) {
    DevInfo dev = FullDevice(Gbk("监"), i);
    // The password has characters that must be escaped, a control byte, and text shaped like a
    // character reference, so the save's escaping must match TinyXML's byte for byte.
    std::strcpy(dev.LoginPsw, "a&b<c>d\"e'f\x01g&#x41;");
    dev.DNS2[0] = '\0';
    std::strcpy(dev.AlarmLink[2].VoiceFilePath, " blanks  kept ");
    g_lstDevInfo.push_back(dev);
  }
  DevInfo nvr;
  nvr.DevType = kDevTypeNvr;
  nvr.NVRChannels = 1;
  nvr.CurNVRChannel = 2;  // beyond the count: not stored
  g_lstDevInfo.push_back(nvr);
  // An unnamed marked group, then a second group whose name the next line replaces with GBK text
  // containing an ampersand and quotes.
  g_lstDevGroupInfo = {DevGroupInfo{"", 1}, DevGroupInfo{"&\"<", 0}};
  std::strcpy(g_lstDevGroupInfo.back().GroupName, Gbk("一楼 & \"x\"").c_str());
  g_bAlarmAudio = 1;
  SaveDevInfo();

  TiXmlDocument doc;
  // Builds the expected output by hand: parse the original as a load would, then rebuild the lists
  // inside it.
  ASSERT_TRUE(doc.Parse(original.c_str(), nullptr, TIXML_ENCODING_LEGACY) || !doc.Error());
  for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (std::strcmp(e->Value(), "DevList") == 0) {
      e->Clear();
      for (const DevInfo& dev : g_lstDevInfo) {
        // The same rule as the save: an NVR record whose channel is above its count is not
        // written.
        if (dev.DevType == kDevTypeNvr && dev.CurNVRChannel > dev.NVRChannels) continue;
        auto* element = new TiXmlElement("Dev");
        e->LinkEndChild(element);
        WriteXmlFields(element, &dev, kDevFields);
        for (int k = 0; k < kAlarmLinkCount; ++k) {
          auto* link = new TiXmlElement(("AlarmLink" + std::to_string(k)).c_str());
          element->LinkEndChild(link);
          WriteXmlFields(link, &dev.AlarmLink[k], kAlarmLinkFields);
        }
      }
    } else if (std::strcmp(e->Value(), "GroupList") == 0) {
      e->Clear();
      for (const DevGroupInfo& group : g_lstDevGroupInfo) {
        auto* element = new TiXmlElement("Group");
        e->LinkEndChild(element);
        auto* name = new TiXmlElement("GroupName");
        name->LinkEndChild(new TiXmlText(group.GroupName));
        name->SetAttribute("nType", group.nType);
        element->LinkEndChild(name);
      }
    } else if (std::strcmp(e->Value(), "AlarmAudio") == 0) {
      e->SetAttribute("AudioInfo", g_bAlarmAudio);
    }
  }
  TiXmlPrinter printer;
  doc.Accept(&printer);
  // The saved file must equal TinyXML's own print of the rebuilt document, byte for byte.
  EXPECT_EQ(ReadBytes(ConfigFile("DevInfo.xml")), std::string(printer.CStr(), printer.Size()));

  // Empty lists print as TinyXML prints empty elements.
  g_lstDevInfo.clear();
  g_lstDevGroupInfo.clear();
  SaveDevInfo();
  const std::string empty = ReadBytes(ConfigFile("DevInfo.xml"));
  // Empty lists print as self-closed elements at a four-space indent, and the hand-written comment
  // stays.
  EXPECT_NE(empty.find("    <DevList />\n    <GroupList />\n"), std::string::npos) << empty;
  EXPECT_NE(empty.find("<!-- made by hand -->"), std::string::npos);
}

// A save keeps what another program or a person wrote into the file after it
// was loaded, as it keeps any element it does not write.
TEST_F(DevInfoStoreTest, ASaveKeepsWhatWasWrittenIntoTheFileSinceTheLoad) {
  InstallFixture("dev_info.xml", "DevInfo.xml");
  ASSERT_EQ(LoadDevInfo(), 0);
  // A save with nothing changed, so the file is in the save's own form before it is edited.
  SaveDevInfo();  // the same again
  std::string edited = ReadBytes(ConfigFile("DevInfo.xml"));
  // Inserts a Note just before AlarmAudio, standing for an edit made after the load.
  edited.replace(edited.find("<AlarmAudio"), 0, "<Note>added by hand</Note>\n    ");
  WriteBytes(ConfigFile("DevInfo.xml"), edited);
  g_lstDevInfo.pop_back();
  // After one device is dropped, the save keeps the Note. It therefore builds on the file as it is
  // on disk at save time, not on the file as it was loaded.
  SaveDevInfo();
  const std::string saved = ReadBytes(ConfigFile("DevInfo.xml"));
  EXPECT_NE(saved.find("<Note>added by hand</Note>"), std::string::npos);
  EXPECT_NE(saved.find("<Comment>kept by the writer</Comment>"), std::string::npos);
  ASSERT_EQ(LoadDevInfo(), 0);
  EXPECT_EQ(g_lstDevInfo.size(), 1u);

  // A file gone since: nothing is written.
  std::filesystem::remove(ConfigFile("DevInfo.xml"));
  // With the file gone, the save creates nothing, even though the lists are loaded.
  SaveDevInfo();
  EXPECT_FALSE(std::filesystem::exists(ConfigFile("DevInfo.xml")));
}
