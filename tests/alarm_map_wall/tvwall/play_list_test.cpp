/*
 * Checks the play-list texts built for TV-wall decoders in two ways: byte for byte against fixed
 * expected strings, and by running them through Python's XML parser, decoded as GBK, to confirm
 * they parse and give back the values typed. Covered are single-camera and patrol entries, the
 * escaping of user texts in attributes, and which plan a decoder's patrol list is built from.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "alarm_map_wall/tvwall/play_list.h"
#include "core/text/fixed_text.h"
#include "tv_wall_test_env.h"

namespace {

// The empty subclass only gives these tests their own suite name over the TVWallTest fixture.
class PlayListTest : public TVWallTest {};

// What python's XML parser makes of a play list: one line per PlayEntry,
// "<SchemeMode>|<PlayTime>|<attribute>=<value>|..." in document order; or the
// parser's error.
std::string ParsedByPython(const std::string& text) {
  // The script asserts the root and each child tag; a failed assert or text that is not
  // well-formed XML ends python with a non-zero code, which comes back as "ERROR" and the
  // traceback.
  QProcess python;
  python.start("/usr/bin/python3", {"-c",
                                    "import sys, xml.etree.ElementTree as E\n"
                                    "root = E.fromstring(sys.stdin.buffer.read().decode('gbk'))\n"
                                    "assert root.tag == 'PlayListConfig', root.tag\n"
                                    "for s in root:\n"
                                    "    assert s.tag == 'SchemeEntry', s.tag\n"
                                    "    for e in s:\n"
                                    "        print('|'.join([s.get('SchemeMode'), s.get('PlayTime')] + "
                                    "['%s=%s' % kv for kv in e.attrib.items()]))\n"});
  // Raw bytes go to python, which decodes them as GBK; the ASCII texts used here pass through
  // unchanged.
  python.write(QByteArray::fromStdString(text));
  python.closeWriteChannel();
  if (!python.waitForFinished(60000)) return "python did not finish";
  if (python.exitCode() != 0) return "ERROR " + python.readAllStandardError().toStdString();
  return python.readAllStandardOutput().toStdString();
}

// The two cameras differ in AddCamera's second argument, and the expected URL paths differ with
// it: "h264-D1" against "mpeg4" for a single entry, "h264cif" against "mpeg4cif" in a patrol,
// where PlayIndex leads. The double spaces are part of the golden texts.
TEST_F(PlayListTest, EntriesOfVideoServersAndOtherDevicesAreTheGoldenTexts) {
  DevInfo& dvs = AddCamera("Server", 0, "10.0.0.5", 554);
  DevInfo& ipc = AddCamera("Camera", 1, "10.0.0.6", 8554);
  ipc.RtpOverRtsp = 0;
  EXPECT_EQ(SingleCameraEntry(dvs),
            "<PlayEntry  Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.5:554/h264-D1\"  RtspOverTcp=\"1\" "
            "PtzPort=\"80\" />");
  EXPECT_EQ(SingleCameraEntry(ipc),
            "<PlayEntry  Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.6:8554/mpeg4\"  RtspOverTcp=\"0\" "
            "PtzPort=\"80\" />");
  EXPECT_EQ(PatrolEntry(3, dvs),
            "<PlayEntry  PlayIndex=\"3\" Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.5:554/h264cif\"  "
            "RtspOverTcp=\"1\" PtzPort=\"80\" />");
  EXPECT_EQ(PatrolEntry(1, ipc),
            "<PlayEntry  PlayIndex=\"1\" Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.6:8554/mpeg4cif\"  "
            "RtspOverTcp=\"0\" PtzPort=\"80\" />");
  const std::string single = SingleCameraPlayList(ipc);
  EXPECT_EQ(single,
            "<PlayListConfig><SchemeEntry SchemeMode=\"0\" PlayTime=\"30\"><PlayEntry  Username=\"admin\" "
            "Password=\"pass\" Url=\"rtsp://10.0.0.6:8554/mpeg4\"  RtspOverTcp=\"0\" PtzPort=\"80\" />"
            "</SchemeEntry></PlayListConfig>");
  // One line for the one entry, its attributes in the order written.
  EXPECT_EQ(ParsedByPython(single),
            "0|30|Username=admin|Password=pass|Url=rtsp://10.0.0.6:8554/mpeg4|RtspOverTcp=0|PtzPort=80\n");
}

// Only &, <, > and " are replaced; the apostrophe stays, since attributes are double-quoted, and
// an already escaped "&amp;" is escaped again so it reads back exactly as typed.
TEST_F(PlayListTest, UserTextsAreEscapedForTheirAttributesAndPlainOnesStandAsTheyAre) {
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"admin", "admin"}, {"a&b", "a&amp;b"},    {"<x>", "&lt;x&gt;"}, {"say \"hi\"", "say &quot;hi&quot;"},
               {"it's", "it's"},   {"&amp;", "&amp;amp;"}};
  for (const auto& c : cases) EXPECT_EQ(EscapeAttribute(c.typed), c.written) << c.typed;

  // Host, login, password and resolution all reach attributes; the resolution, holding a quote and
  // "/>", ends up escaped inside the Url value instead of closing the element.
  DevInfo& cam = AddCamera("Odd", 0, "host\"&<>");
  CopyFixedText(cam.LoginName, "u<s>er");
  CopyFixedText(cam.LoginPsw, "p\"w&d");
  CopyFixedText(cam.Resolution, "D1\"/><X a=\"");
  const std::string list = SingleCameraPlayList(cam);
  EXPECT_NE(list.find("Username=\"u&lt;s&gt;er\" Password=\"p&quot;w&amp;d\" "
                      "Url=\"rtsp://host&quot;&amp;&lt;&gt;:554/h264-D1&quot;/&gt;&lt;X a=&quot;\""),
            std::string::npos)
      << list;
  // The decoder reads back exactly what was typed.
  EXPECT_EQ(ParsedByPython(list),
            "0|30|Username=u<s>er|Password=p\"w&d|Url=rtsp://host\"&<>:554/h264-D1\"/><X a=\"|"
            "RtspOverTcp=1|PtzPort=80\n");
}

// Two plans carry the name "Decoder A"; the expected text comes from the later one only. Its mode
// "0" scheme lists Gate and Yard yet yields one entry, for Gate. In the mode "1" scheme the
// PlayIndex is the camera's 1-based place in the plan: Yard 1, Gone skipped with its 2 left
// unused, Gate 3, Hall 4.
TEST_F(PlayListTest, ADecodersPatrolComesFromTheLastPlanOfItsName) {
  AddCamera("Gate", 1, "10.0.0.1");
  AddCamera("Yard", 0, "10.0.0.2");
  AddCamera("Hall", 1, "10.0.0.3");
  const std::vector<PatrolPlan> plans = {
      Plan("Decoder A", {{"0", "10", "Hall"}}),
      Plan("Player-1", {{"", "15", "Gate"}}),
      Plan("Decoder A", {{"0", "12", "Gate", "Yard"}, {"1", "20", "Yard", "Gone", "Gate", "Hall"}}),
  };
  const std::string list = DecoderPatrolPlayList("Decoder A", plans);
  EXPECT_EQ(list,
            "<PlayListConfig>"
            "<SchemeEntry SchemeMode=\"0\" PlayTime=\"12\">"
            "<PlayEntry  Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.1:554/mpeg4\"  RtspOverTcp=\"1\" "
            "PtzPort=\"80\" /></SchemeEntry>"
            "<SchemeEntry SchemeMode=\"1\" PlayTime=\"20\">"
            "<PlayEntry  PlayIndex=\"1\" Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.2:554/h264cif\"  "
            "RtspOverTcp=\"1\" PtzPort=\"80\" />"
            "<PlayEntry  PlayIndex=\"3\" Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.1:554/mpeg4cif\"  "
            "RtspOverTcp=\"1\" PtzPort=\"80\" />"
            "<PlayEntry  PlayIndex=\"4\" Username=\"admin\" Password=\"pass\" Url=\"rtsp://10.0.0.3:554/mpeg4cif\"  "
            "RtspOverTcp=\"1\" PtzPort=\"80\" />"
            "</SchemeEntry></PlayListConfig>");
  const std::string parsed = ParsedByPython(list);
  EXPECT_EQ(parsed.substr(0, 2), "0|") << parsed;
  // Four lines: one for the mode "0" scheme and three for the patrol.
  EXPECT_EQ(std::count(parsed.begin(), parsed.end(), '\n'), 4) << parsed;

  // With no plan of that name the result is an empty string, not an empty PlayListConfig.
  EXPECT_EQ(DecoderPatrolPlayList("Decoder B", plans), "");
  // A plan whose cameras are all gone still has its scheme entries, but no PlayEntry.
  const std::string empty = DecoderPatrolPlayList("Decoder C", {Plan("Decoder C", {{"0", "10", "Gone"}})});
  EXPECT_EQ(empty, "<PlayListConfig><SchemeEntry SchemeMode=\"0\" PlayTime=\"10\"></SchemeEntry></PlayListConfig>");
}

}  // namespace
