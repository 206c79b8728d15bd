// The PTZ panel's actions: the exact texts handed to the main window, with and
// without the PTZ-protocol plug-in, and the preset validation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_folder.h"
#include "live/ptz/ptz_panel_logic.h"
#include "platform/files/paths.h"
#include "ptz_panel_test_host.h"

namespace {

// The separator run of the move and lens texts. The stop text instead uses seven tabs and two
// spaces.
const std::string kMoveRun = "\t\t\t\t\t\t\t\t   ";
const std::string kStop = "<xml>\t\t\t\t\t\t\t  <cmd>stop</cmd>\t\t\t\t\t\t\t  </xml>";

// Builds the expected hold-button text, with the speeds written as decimals.
std::string Move(const std::string& word, int pan, int tilt) {
  return "<xml>" + kMoveRun + "<cmd>" + word + "</cmd>" + kMoveRun + "<panspeed>" + std::to_string(pan) +
         "</panspeed>" + kMoveRun + "<tiltspeed>" + std::to_string(tilt) + "</tiltspeed>" + kMoveRun + "</xml>";
}
// Lens texts carry only the command word, with no speed elements.
std::string Lens(const std::string& word) {
  return "<xml>" + kMoveRun + "<cmd>" + word + "</cmd>" + kMoveRun + "</xml>";
}

// The text the test plug-in returns for one call: address, word and the two numbers as tarnex
// elements. The expectations compare against it byte for byte.
std::string Plugin(int addr, const std::string& word, int a, int b) {
  return "<xml><cmd>tarnex</cmd><addr>" + std::to_string(addr) + "</addr><word>" + word + "</word><a>" +
         std::to_string(a) + "</a><b>" + std::to_string(b) + "</b></xml>";
}

// The program folder holds the built plug-in (the tests run from it).
std::string BuiltPlugin(const std::string& name) { return paths::NativePath(paths::ProgramFolder()) + name; }

// One preset action and what it must show and send (empty: nothing sent).
struct PresetCase {
  const char* action;  // "add", "call" or "remove"
  const char* text;
  // 0 on success, otherwise the IDS_ string id the panel reports.
  int message;
  std::string sent;
};

// Each test builds a fresh panel over a recording host. panel is declared after host because it is
// constructed with it. deleteList stays empty unless a test fills it, so no timed rule can overlap
// another.
class PtzPanelTest : public ::testing::Test {
 protected:
  RecordingPtzHost host;
  CPtzPanelLogic panel{host};
  std::vector<std::string> deleteList;

  // ASSERT in a void helper returns only from the helper, so a failed load still lets the calling
  // test go on.
  void LoadPlugin() { ASSERT_TRUE(host.plugin.LoadFile(BuiltPlugin("Tarnex.DLL"))); }

  // host.sent is cleared before each case, so a case's expectation covers only its own sends. An
  // action word matching none of the three leaves message at 0. CallPreset reports through the
  // message field of its result.
  void Run(const std::vector<PresetCase>& cases) {
    for (const PresetCase& c : cases) {
      host.sent.clear();
      const std::string action = c.action;
      int message = 0;
      if (action == "add") message = panel.AddPreset(c.text, deleteList);
      if (action == "remove") message = panel.RemovePreset(c.text);
      if (action == "call") message = panel.CallPreset(c.text, deleteList).message;
      EXPECT_EQ(message, c.message) << c.action << " " << c.text;
      EXPECT_EQ(host.sent, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent})
          << c.action << " " << c.text;
    }
  }
};

}  // namespace

// Each press sends its text and then the relay direction code with the speeds. The first StopHeld
// sends the stop text and 9 0 0. The second sends nothing, since no button is held any more.
TEST_F(PtzPanelTest, EachHoldButtonSendsItsTextAndTheReleaseOneStop) {
  struct Case {
    int index;
    std::string text;
    int relay;
  };
  const Case cases[] = {
      {0, Move("up", 5, 5), 1},         {1, Move("left", 5, 5), 3},       {2, Move("right", 5, 5), 4},
      {3, Move("down", 5, 5), 2},       {4, Lens("IrisOpenAutoOff"), 10}, {5, Lens("IrisCloseAutoOff"), 11},
      {6, Lens("FocusFarAutoOff"), 12}, {7, Lens("zoomtele"), 14},        {8, Lens("FocusNearAutoOff"), 13},
      {9, Lens("zoomwide"), 15},
  };
  for (const Case& c : cases) {
    host.calls.clear();
    panel.Press(c.index, 5, 5);
    panel.StopHeld();
    panel.StopHeld();  // a second release sends nothing
    const std::vector<std::string> expected = {"send " + c.text, "direction " + std::to_string(c.relay) + " 5 5",
                                               "send " + kStop, "direction 9 0 0"};
    EXPECT_EQ(host.calls, expected) << "button " << c.index;
  }
  // Starting from no held button, a release and the unknown index 10 must both leave the log
  // empty.
  host.calls.clear();
  panel.StopHeld();
  panel.Press(10, 5, 5);
  EXPECT_TRUE(host.calls.empty()) << "a release without a press, and an unknown button, send nothing";
}

// 1 and 10 are the speed edges; both go out unchanged, as plain decimals.
TEST_F(PtzPanelTest, SpeedsOneAndTenAreWrittenAsDecimals) {
  panel.Press(0, 1, 10);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], Move("up", 1, 10));
}

// Each XML entry is sent and then recorded as advance index plus one. -1, the plug-in-only 40 and
// the out-of-range 58 record nothing at all.
TEST_F(PtzPanelTest, AdvancedEntriesWithoutThePlugin) {
  panel.Advance(0);
  panel.Advance(1);
  panel.Advance(28);
  panel.Advance(-1);  // no selection
  panel.Advance(40);  // auxiliary switch: plug-in only
  panel.Advance(58);
  const std::vector<std::string> expected = {
      "send <xml>\t\t\t               <cmd>BLCOff</cmd>\t\t\t               </xml>",
      "advance 1",
      "send <xml>\t\t\t\t\t\t  <cmd>BLCOn</cmd>\t\t\t\t\t\t  </xml>",
      "advance 2",
      "send <xml>\t\t\t\t\t\t\t  <cmd>ScanOff</cmd>\t\t\t\t\t\t\t  </xml>",
      "advance 29"};
  EXPECT_EQ(host.calls, expected);
}

// With the plug-in at address 7, the zoom press and its stop become plug-in calls with the speeds
// as a and b (0 and 0 for stop), and the relay codes stay as they were. Entry 1 has no plug-in
// word, so it falls back to XML. Adding and calling preset 12 pass 12 as b under Preset and
// PreCall and record no relay call.
TEST_F(PtzPanelTest, LoadedPluginTextsTakeThePlaceOfTheXml) {
  LoadPlugin();
  panel.Press(7, 3, 4);  // zoom + passes the opposite word
  panel.StopHeld();
  panel.Advance(27);
  panel.Advance(1);   // no plug-in word: XML
  panel.Advance(41);  // Close1
  EXPECT_EQ(panel.AddPreset("12", deleteList), 0);
  EXPECT_EQ(panel.AddPreset("1#08:00-09:00", deleteList), 0);  // timed rules stay XML
  EXPECT_EQ(panel.CallPreset("12", deleteList).message, 0);
  const std::vector<std::string> expected = {
      "send " + Plugin(7, "Zoom-", 3, 4),
      "direction 14 3 4",
      "send " + Plugin(7, "stop", 0, 0),
      "direction 9 0 0",
      "send " + Plugin(7, "AutoScan", 0, 0),
      "advance 28",
      "send <xml>\t\t\t\t\t\t  <cmd>BLCOn</cmd>\t\t\t\t\t\t  </xml>",
      "advance 2",
      "send " + Plugin(7, "Close1", 0, 0),
      "advance 42",
      "send " + Plugin(7, "Preset", 0, 12),
      "send <xml>\t\t\t\t\t\t\t  <cmd>setpreset</cmd>\t\t\t\t\t\t\t  <preset>1</preset>\t\t\t\t\t\t\t  "
      "<flag>1</flag>\t\t\t\t\t\t\t  <r><b>08:00</b><e>09:00</e></r>\t\t\t\t\t\t\t  </xml>",
      "send " + Plugin(7, "PreCall", 0, 12),
  };
  EXPECT_EQ(host.calls, expected);
}

// In the plug-in's scan forms, adding s2@100 passes 2 and 100, while 90, 255 and the scan number 8
// are refused, and t@6 becomes SetScan with 6. Removal accepts s2@255 but refuses s2@90 and a
// plain number. Calling accepts only act and stop after the @.
TEST_F(PtzPanelTest, PluginScanTexts) {
  LoadPlugin();
  const std::vector<PresetCase> cases = {
      {"add", "s2@90", IDS_PTZ_INPUT_ERROR, ""},
      {"add", "s2@100", 0, Plugin(7, "AddScan", 2, 100)},
      {"add", "s2@255", IDS_PTZ_INPUT_ERROR, ""},
      {"add", "s8@10", IDS_PTZ_INPUT_ERROR, ""},
      {"add", "t@6", 0, Plugin(7, "SetScan", 6, 0)},
      {"add", "x@6", IDS_PTZ_INPUT_ERROR, ""},
      {"remove", "s2@255", 0, Plugin(7, "DelScan", 2, 255)},
      {"remove", "s2@90", IDS_PTZ_INPUT_ERROR, ""},
      {"remove", "12", IDS_PTZ_INPUT_ERROR, ""},
      {"call", "s3@act", 0, Plugin(7, "ActScan", 3, 0)},
      {"call", "s3@stop", 0, Plugin(7, "StopScan", 3, 0)},
      {"call", "s3@go", IDS_PTZ_INPUT_ERROR, ""},
  };
  Run(cases);
}

// Without the plug-in, 256 and 0 give the preset range message, non-numbers give the input error,
// and rule number 9 gives the rule range message. A leading S, in either case, means an orbit
// rule. Calling 300 is out of range, while a call or removal that cannot be read sends nothing and
// still returns 0. Removing an s rule sends DelOrbit with its number; removing a plain rule sends
// clearpreset with the whole text.
TEST_F(PtzPanelTest, PresetActionsWithoutThePlugin) {
  const std::string set5 =
      "<xml>\t\t\t\t\t\t\t  <cmd>setpreset</cmd>\t\t\t\t\t\t\t  <preset>5</preset>\t\t\t\t\t\t\t  <flag>1</flag>"
      "\t\t\t\t\t\t\t  </xml>";
  const std::string orbit3 =
      "<xml>\t\t\t\t\t\t\t  <cmd>SetOrbit</cmd>\t\t\t\t\t\t\t  <preset>3</preset>\t\t\t\t\t\t\t  <flag>1</flag>"
      "\t\t\t\t\t\t\t  <r><b>08:00</b><e>09:00</e></r>\t\t\t\t\t\t\t  </xml>";
  const std::string call7 =
      "<xml>\t\t\t\t\t\t\t   <cmd>callpreset</cmd>\t\t\t\t\t\t\t   <preset>7</preset>\t\t\t\t\t\t\t   </xml>";
  const std::string delOrbit3 =
      "<xml>\t\t\t\t\t   <cmd>DelOrbit</cmd>\t\t\t\t\t   <preset>3</preset>\t\t\t\t\t   </xml>";
  const std::string clear4 =
      "<xml>\t\t\t\t\t   <cmd>clearpreset</cmd>\t\t\t\t\t   <preset>4#08:00-09:00</preset>\t\t\t\t\t   </xml>";
  const std::vector<PresetCase> cases = {
      {"add", "5", 0, set5},
      {"add", "256", IDS_PTZ_PRESET_RANGE, ""},
      {"add", "0", IDS_PTZ_PRESET_RANGE, ""},
      {"add", "abc", IDS_PTZ_INPUT_ERROR, ""},
      {"add", "", IDS_PTZ_INPUT_ERROR, ""},
      {"add", "s2@100", IDS_PTZ_INPUT_ERROR, ""},  // no plug-in: not a scan text
      {"add", "1#08:00", IDS_PTZ_INPUT_ERROR, ""},
      {"add", "9#08:00-09:00", IDS_PTZ_RULE_RANGE, ""},
      {"add", "s9#08:00-09:00", IDS_PTZ_RULE_RANGE, ""},
      {"add", "x1#08:00-09:00", IDS_PTZ_INPUT_ERROR, ""},
      {"add", "S3#08:00-09:00", 0, orbit3},
      {"call", "7", 0, call7},
      {"call", "300", IDS_PTZ_CALL_RANGE, ""},
      {"call", "abc", 0, ""},
      {"call", "", 0, ""},
      {"remove", "s3#08:00-09:00", 0, delOrbit3},
      {"remove", "4#08:00-09:00", 0, clear4},
      {"remove", "s9#08:00-09:00", 0, ""},
      {"remove", "", 0, ""},
  };
  Run(cases);
}

// On a relay pane each action becomes a relay preset call carrying the typed text, with code 1 for
// add, 3 for call and 2 for remove. Only adding is still validated, so abc records nothing.
TEST_F(PtzPanelTest, RelayPanesGetThePresetTextsAsTyped) {
  host.activeRelay = true;
  EXPECT_EQ(panel.AddPreset("12", deleteList), 0);
  EXPECT_EQ(panel.CallPreset("300", deleteList).message, 0) << "not validated for the relay";
  EXPECT_EQ(panel.RemovePreset("4"), 0);
  EXPECT_EQ(panel.AddPreset("abc", deleteList), IDS_PTZ_INPUT_ERROR) << "adding still validates";
  const std::vector<std::string> expected = {"relay preset 1 12", "relay preset 3 300", "relay preset 2 4"};
  EXPECT_EQ(host.calls, expected);
}

// Results: 0 for a plain preset, 1 for a timed rule, 2 for a plug-in scan text, -1 for a bad form,
// -2 for a bad time, -3 for an overlap. Times need two digits for each part, hours below 24,
// minutes below 60, and an end after the start. An o rule overlapping the s1 rule in the list
// gives -3, a rule with no letter does not clash with it, and intervals that only touch are
// accepted.
TEST(PtzPresetInput, ValidationTable) {
  const std::vector<std::string> none;
  const std::vector<std::string> orbit = {"5", "s1#08:00-09:00"};
  struct Case {
    const char* text;
    const std::vector<std::string>* list;
    bool plugin;
    int result;
  };
  const Case cases[] = {
      {"5", &none, false, 0},
      {"", &none, false, -1},
      {"5a", &none, false, -1},
      {"1#08:00", &none, false, -1},
      {"1#09:00-08:00", &none, false, -2},
      {"1#08:00-08:00", &none, false, -2},
      {"1#24:00-25:00", &none, false, -2},
      {"1#9:00-10:00", &none, false, -2},
      {"1#08:60-09:00", &none, false, -2},
      {"1#08:00-09:0", &none, false, -2},
      {"1#08:00-09:00", &none, false, 1},
      {"o2#08:30-10:00", &orbit, false, -3},
      {"o2#07:00-08:30", &orbit, false, -3},
      {"o2#07:00-10:00", &orbit, false, -3},
      {"o2#08:00-08:30", &orbit, false, -3},
      {"o2#08:30-09:00", &orbit, false, -3},
      {"o2#09:00-10:00", &orbit, false, 1},  // touching
      {"o2#07:00-08:00", &orbit, false, 1},  // touching
      {"2#08:30-10:00", &orbit, false, 1},   // a preset rule against an orbit rule
      {"s1#10:00-11:00", &orbit, false, 1},  // the same rule set again
      {"s2@100", &none, true, 2},
      {"s2@100", &none, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPresetInput(c.text, c.plugin, *c.list), c.result) << c.text;
  }
}

// Load finds Tarnex.DLL in the program folder. Function is set once the plug-in is loaded and null
// after Free. A word the plug-in does not know comes back as an empty string.
TEST(PtzPlugin, LoadedByFileNameFromTheProgramFolder) {
  CPtzProtocolPlugin plugin;
  ASSERT_TRUE(plugin.Load());
  EXPECT_TRUE(plugin.IsLoaded());
  EXPECT_NE(plugin.Function(), nullptr);
  EXPECT_EQ(plugin.Call(3, "Open2", 0, 0), Plugin(3, "Open2", 0, 0));
  EXPECT_EQ(plugin.Call(3, "NoSuchWord", 0, 0), "") << "an unknown word makes nothing";
  plugin.Free();
  EXPECT_FALSE(plugin.IsLoaded());
  EXPECT_EQ(plugin.Function(), nullptr);
}

// The program folder is pointed at an empty temporary folder. Load fails there with no file at
// all, and again with a text file under the plug-in's name.
TEST(PtzPlugin, MissingOrBrokenPluginIsIgnored) {
  TempFolder dir;
  const std::string builtFolder = paths::ProgramFolder();
  paths::SetProgramFolder(dir.Path());
  CPtzProtocolPlugin plugin;
  EXPECT_FALSE(plugin.Load()) << "no file";
  { std::ofstream(dir.File("Tarnex.DLL")) << "this is no shared library"; }
  EXPECT_FALSE(plugin.Load()) << "not a library";
  EXPECT_FALSE(plugin.IsLoaded());
  paths::SetProgramFolder("");

  // Without a module the panel keeps its XML texts.
  RecordingPtzHost host;
  // The panel asks host.plugin at each action, so loading it later on this same host changes what
  // the panel sends.
  CPtzPanelLogic panel(host);
  panel.Press(0, 5, 5);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], Move("up", 5, 5));

  // A module without the export: loaded, but the plug-in's words send nothing.
  std::filesystem::copy_file(paths::NativePath(builtFolder + "NoExport.DLL"), dir.File("Tarnex.DLL"),
                             std::filesystem::copy_options::overwrite_existing);
  paths::SetProgramFolder(dir.Path());
  // NoExport.DLL copied under the plug-in's name loads, but Function stays null.
  EXPECT_TRUE(host.plugin.Load());
  paths::SetProgramFolder("");
  EXPECT_TRUE(host.plugin.IsLoaded());
  EXPECT_EQ(host.plugin.Function(), nullptr);
  host.calls.clear();
  // The plug-in is loaded but has no function, so the held up button's stop records only the relay
  // code. The left press and the plug-in entries 27 and 45 record nothing, not even their relay
  // codes. Adding 12 sends nothing yet still returns 0. Entry 0 has no plug-in word, so it goes
  // out as XML.
  panel.StopHeld();  // the held up: its stop would be a plug-in word
  panel.Press(1, 5, 5);
  panel.Advance(27);
  panel.Advance(45);
  EXPECT_EQ(panel.AddPreset("12", {}), 0);
  panel.Advance(0);  // an entry without a plug-in word still goes as XML
  const std::vector<std::string> expected = {
      "direction 9 0 0", "send <xml>\t\t\t               <cmd>BLCOff</cmd>\t\t\t               </xml>", "advance 1"};
  EXPECT_EQ(host.calls, expected);
}
