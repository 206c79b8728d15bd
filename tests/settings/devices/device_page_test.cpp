// The device page driven by clicks and keys: the form's type rules, its
// checks and their messages, adding devices of every type, and groups.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "common/full_disk.h"
#include "common/label_contrast.h"
#include "common/text_fit.h"
#include "core/login/login_logic.h"
#include "core/text/fixed_text.h"
#include "device_page_fixture.h"
#include "pelk/pelk_testing.h"
#include "platform/text/codepage.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

// Expected texts are compared with what Add() reports, character for character, so any change of
// wording on the page must be made here too.
const std::string kIncomplete = "Incomplete device information!";
const std::string kExists = "The device already exist!";
const std::string kAdded = "Add device success!";

}  // namespace

TEST_F(DevicePageTest, EveryCheckOfTheFormShowsItsMessageAndAddsNothing) {
  // Read before "Hall" is pushed into the list. That push is made in memory only, so any
  // difference at the end can only come from a failed add that wrote the file.
  const std::string fileBefore = ReadConfig("DevInfo.xml");
  const std::string kBadAddress = "The device address must be an IPv4 address or a host name that can be found.";
  // what labels the trace, fill changes the form after the valid baseline is typed, and message is
  // the exact text the click must report.
  struct Case {
    const char* what;
    std::function<void(DevicePageTest&)> fill;
    std::string message;
  } cases[] = {
      {"every field empty",
       [](DevicePageTest& t) {
         // All six text fields are cleared at once. The incomplete message must still win, so the
         // check for empty fields runs before the checks on characters, ports and address.
         for (int id :
              {CSettingDevInfoDlg::IDC_DEV_NAME, CSettingDevInfoDlg::IDC_ADDRESS, CSettingDevInfoDlg::IDC_VIDEO_PORT,
               CSettingDevInfoDlg::IDC_PTZ_PORT, CSettingDevInfoDlg::IDC_LOGIN_NAME, CSettingDevInfoDlg::IDC_PASSWORD})
           t.Type(id, "");
       },
       kIncomplete},
      {"no password", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_PASSWORD, ""); }, kIncomplete},
      {"no PTZ port", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_PTZ_PORT, ""); }, kIncomplete},
      {"a login longer than the record keeps",
       [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, QString(40, 'a')); }, kIncomplete},
      {"a password longer than the record keeps",
       [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_PASSWORD, QString(40, 'p')); }, kIncomplete},
      {"'#' in the name", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Ga#te"); },
       "can not contain # character"},
      {"'#' in the login", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "ad#min"); },
       "can not contain # character"},
      {"a control character pasted into the name",
       [](DevicePageTest& t) {
         // Set on the line edit directly rather than through Type, as pasted text would arrive, so
         // the page's own check must catch the control character.
         qobject_cast<QLineEdit*>(t.Item(CSettingDevInfoDlg::IDC_DEV_NAME))->setText("Ga\x01te");
       },
       "The text may not contain control characters."},
      {"text GBK cannot hold",
       [](DevicePageTest& t) {
         // The case needs a character that has no GBK encoding, so the codepage check on saving
         // rejects the name before anything is added.
         qobject_cast<QLineEdit*>(t.Item(CSettingDevInfoDlg::IDC_DEV_NAME))
             ->setText(QString::fromUtf8("Gate \xF0\x9F\x98\x80"));
       },
       "The text holds characters that cannot be stored; please use Chinese or English characters only."},
      {"port 0", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_VIDEO_PORT, "0"); },
       "The port must be a number from 1 to 65535."},
      {"port 65536", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_PTZ_PORT, "65536"); },
       "The port must be a number from 1 to 65535."},
      {"port of letters", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_VIDEO_PORT, "http"); },
       "The port must be a number from 1 to 65535."},
      {"PTZ address 300", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_PTZ_ADDR, "300"); },
       "The PTZ address must be a number from 0 to 255."},
      {"the address and ports of a listed camera",
       [](DevicePageTest& t) { t.FillCamera("Other", "10.0.0.6", "554", "80"); }, kExists},
      {"the name of a listed camera", [](DevicePageTest& t) { t.FillCamera("Hall", "10.0.0.99"); }, kExists},
      {"an address that is no IPv4 address",
       [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_ADDRESS, "999.1.1.1"); }, kBadAddress},
      {"an address with a blank", [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_ADDRESS, "a b"); },
       kBadAddress},
      {"a host name that does not resolve",
       [](DevicePageTest& t) { t.Type(CSettingDevInfoDlg::IDC_ADDRESS, "no-such-camera.invalid"); }, kBadAddress},
      // Last: the type stays NVR/DVR.
      {"an NVR whose messages would need port 65536",
       [](DevicePageTest& t) {
         // 65535 passes the general 1 to 65535 port check. Only the NVR/DVR rule rejects it,
         // because 65535 + 1 = 65536 is past the range.
         t.Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, kDevFormNvr);
         t.Type(CSettingDevInfoDlg::IDC_VIDEO_PORT, "65535");
       },
       "The video port of an NVR/DVR can be at most 65534: its messages use the next port."},
  };
  DevInfo hall;
  CopyFixedText(hall.DevId, "Hall");
  CopyFixedText(hall.DevName, "Hall");
  CopyFixedText(hall.IPAddr, "10.0.0.6");
  hall.VideoPort = 554;
  hall.PtzPort = 80;
  // Pushed only into the in-memory list, so DevInfo.xml is not written by this setup.
  g_lstDevInfo.push_back(hall);
  // Counters are zeroed after the setup, so any update notice counted at the end comes from the
  // cases themselves.
  PelkTestReset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The baseline is typed again for each case so that one case's change cannot leak into the
    // next. The PTZ address 1 passes its 0 to 255 check unless a case changes it.
    FillCamera("Gate", "10.0.0.5");
    Type(CSettingDevInfoDlg::IDC_PTZ_ADDR, "1");
    c.fill(*this);
    EXPECT_EQ(Add(), c.message);
    // Names() gives the device names separated by blanks. Here it must still be the single seeded
    // record.
    EXPECT_EQ(Names(), "Hall");
  }
  EXPECT_EQ(ReadConfig("DevInfo.xml"), fileBefore);
  // No failed add may reach the point where the host refreshes its trees.
  EXPECT_EQ(host_.refreshed, 0);
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 0);
}

// One valid add gives a record with the form's defaults, one tree refresh, one device-list notice
// and a saved entry. The same form clicked again is refused as existing.
TEST_F(DevicePageTest, ACameraIsAddedSavedShownInTheTreesAndAnnounced) {
  PelkTestReset();
  FillCamera("Gate", "10.0.0.5", "554", "80");
  // Index 0 of the stream combo is the sub-stream, which the record stores as the resolution "cif"
  // checked below.
  Choose(CSettingDevInfoDlg::IDC_STREAM, 0);  // the sub-stream
  EXPECT_EQ(Add(), kAdded);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  const DevInfo& gate = g_lstDevInfo.front();
  // No group was chosen, so the record lands in "Default".
  EXPECT_STREQ(gate.GroupName, "Default");
  // A camera is stored as DevType 1, the same value the batch add gives a plain camera.
  EXPECT_EQ(gate.DevType, 1);
  EXPECT_EQ(gate.RtpOverRtsp, 1);  // TCP, the form's default
  EXPECT_STREQ(gate.Resolution, "cif");
  // Adding assigns an id above zero.
  EXPECT_GT(gate.GimbroId, 0);
  // A camera gets an RTSP event object on add. A decoder added later in this file does not.
  EXPECT_NE(gate.pRtspEvent1, nullptr);
  EXPECT_EQ(host_.refreshed, 1);
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 1);
  // The add has already written the file by the time the click returns.
  EXPECT_NE(ReadConfig("DevInfo.xml").find("<DevName>Gate</DevName>"), std::string::npos);
  // A second click adds nothing more.
  EXPECT_EQ(Add(), kExists);
  EXPECT_EQ(g_lstDevInfo.size(), 1u);
}

// Choosing a type rewrites the ports, the second port's label, the access mode and the transport,
// and locks fields. Each add then stores what the type set.
TEST_F(DevicePageTest, TheDeviceTypeSetsItsPortsAndLocks) {
  // The NVR type presets the video port to 554 and the second port to 555, and relabels the second
  // port "Config Port".
  Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeNvr);
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_VIDEO_PORT), "554");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_PTZ_PORT), "555");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_PTZ_PORT_LABEL), "Config Port");
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_VISIT_MOD)->currentText(), "VMQ");
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_VISIT_MOD)->isEnabled());
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_TRANSPORT)->currentText(), "TCP");
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_TRANSPORT)->isEnabled());
  // The fourth argument fills the field labelled Config Port. On add, the record's CfgPort takes
  // it (8091), while PtzPort is derived from the video port: 6000 + 1 = 6001. VisitMod 1 and
  // RtpOverRtsp 2 are the locked VMQ and TCP.
  FillCamera("Recorder", "10.0.0.7", "6000", "8091");
  EXPECT_EQ(Add(), kAdded);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  EXPECT_EQ(g_lstDevInfo.back().PtzPort, 6001);
  EXPECT_EQ(g_lstDevInfo.back().CfgPort, 8091);
  EXPECT_EQ(g_lstDevInfo.back().VisitMod, 1);
  EXPECT_EQ(g_lstDevInfo.back().RtpOverRtsp, 2);

  // The VSS type sets the video port to 8899, disables the stream, group, access mode, PTZ port
  // and PTZ address fields, and gives the label back its PTZ name.
  Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeVss);
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_VIDEO_PORT), "8899");
  for (int id : {CSettingDevInfoDlg::IDC_STREAM, CSettingDevInfoDlg::IDC_GROUP_COMBO, CSettingDevInfoDlg::IDC_VISIT_MOD,
                 CSettingDevInfoDlg::IDC_PTZ_PORT, CSettingDevInfoDlg::IDC_PTZ_ADDR})
    EXPECT_FALSE(Item(id)->isEnabled()) << id;
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_PTZ_PORT_LABEL), "PTZ Port");

  // A video server: five channels, its stream choice locked on "All".
  Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeDvs);
  // The stream combo is forced to "All" and locked.
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_STREAM)->currentText(), "All");
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_STREAM)->isEnabled());
  // Access mode, locked under NVR, is usable again.
  EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_VISIT_MOD)->isEnabled());
  // The recorder's VMQ and its transports went with its type.
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_VISIT_MOD)->currentText(), "RTSP");
  // Leaving NVR brings back a transport list of two items, with TCP still chosen.
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_TRANSPORT)->count(), 2);
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_TRANSPORT)->currentText(), "TCP");
  // One click on a video server adds five records, named from the form name plus "-Stream1" to
  // "-Stream5", after the recorder.
  FillCamera("Gate", "10.0.0.5");
  EXPECT_EQ(Add(), kAdded);
  EXPECT_EQ(Names(), "Recorder Gate-Stream1 Gate-Stream2 Gate-Stream3 Gate-Stream4 Gate-Stream5");
  // A second "Gate" elsewhere would share the first one's DevId.
  FillCamera("Gate", "10.0.0.8");
  // The DevId "Gate" is already held by the first video server's records, so the add is refused.
  EXPECT_EQ(Add(), kExists);
  // One recorder plus five stream records: 6, unchanged by the refused add.
  EXPECT_EQ(g_lstDevInfo.size(), 6u);

  // A decoder needs no video port.
  Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeDecoder);
  // With the video port disabled, a decoder form needs only a name and an address to be complete.
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_VIDEO_PORT)->isEnabled());
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Wall");
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "10.0.0.9");
  EXPECT_EQ(Add(), kAdded);
  // A decoder record gets no RTSP event object.
  EXPECT_EQ(g_lstDevInfo.back().pRtspEvent1, nullptr);

  // Switching back to IPC restores "Main Stream" and port 554.
  Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeIpc);
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_STREAM)->currentText(), "Main Stream");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_VIDEO_PORT), "554");
  // The transport list depends on the access mode: index 1 offers "unicast" first, index 0 offers
  // "UDP" first.
  Choose(CSettingDevInfoDlg::IDC_VISIT_MOD, 1);
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_TRANSPORT)->itemText(0), "unicast");
  Choose(CSettingDevInfoDlg::IDC_VISIT_MOD, 0);
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_TRANSPORT)->itemText(0), "UDP");
}

// DisplayDevInfo fills the form from a record. What it shows and locks depends on the record's
// DevType and nPltDev. DisplayVssInfo fills it from a relay server found by name.
TEST_F(DevicePageTest, ShowsAVideoServerARecorderACloudDeviceAndARelayServer) {
  DevInfo channel;
  CopyFixedText(channel.DevId, "Gate");
  CopyFixedText(channel.DevName, "Gate-Stream2");
  CopyFixedText(channel.IPAddr, "10.0.0.5");
  channel.DevType = 0;
  channel.VideoPort = 554;
  // A video server channel (DevType 0) named "Gate-Stream2" is shown as "Gate", with the stream
  // combo locked on "All".
  page_->DisplayDevInfo(&channel);
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_DEV_NAME), "Gate");
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_STREAM)->currentText(), "All");
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_STREAM)->isEnabled());

  // The same record turned into an NVR (DevType 4). The second port field shows CfgPort 8091, not
  // PtzPort 6001, which mirrors how an add fills the two.
  DevInfo nvr = channel;
  CopyFixedText(nvr.DevName, "Recorder");
  nvr.DevType = 4;
  nvr.VisitMod = 1;
  nvr.RtpOverRtsp = 2;
  nvr.PtzPort = 6001;
  nvr.CfgPort = 8091;
  page_->DisplayDevInfo(&nvr);
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_VISIT_MOD)->isEnabled());
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_PTZ_PORT_LABEL), "Config Port");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_PTZ_PORT), "8091");
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_TRANSPORT)->currentText(), "TCP");
  // Unlike a video server channel, an NVR leaves the stream choice open.
  EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_STREAM)->isEnabled());

  // nPltDev 1 puts the page on the P2P source: DevSource() becomes 0, the address field shows
  // DevDomainName under the "Domain" label, the name is locked and the group can still be changed.
  DevInfo cloud = channel;
  cloud.nPltDev = 1;
  CopyFixedText(cloud.DevDomainName, "lan.cloud.example");
  CopyFixedText(cloud.LoginName, "viewer");
  page_->DisplayDevInfo(&cloud);
  EXPECT_EQ(page_->DevSource(), 0);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(Item(CSettingDevInfoDlg::IDC_SOURCE_P2P))->isChecked());
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_ADDRESS), "lan.cloud.example");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_ADDRESS_LABEL), "Domain");
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_DEV_NAME)->isEnabled());
  EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_GROUP_COMBO)->isEnabled());

  // The relay server record is found in g_lstVssInfo by its DevName. It is shown as the VSS type
  // with its connection fields and type combo locked.
  Vemo2Node& server = g_lstVssInfo.emplace_back();
  CopyFixedText(server.DevName, "Vemo B");
  CopyFixedText(server.IPAddr, "relay.example");
  CopyFixedText(server.LoginName, "admin");
  CopyFixedText(server.Password, "311A58AEB6857A0720E50EE6C8560F4B");
  server.nPort = 8899;
  page_->DisplayVssInfo("Vemo B");
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_DEV_TYPE)->currentIndex(), CSettingDevInfoDlg::kTypeVss);
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_ADDRESS), "relay.example");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_VIDEO_PORT), "8899");
  // The stored Password text appears in the field unchanged.
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_PASSWORD), "311A58AEB6857A0720E50EE6C8560F4B");
  for (int id :
       {CSettingDevInfoDlg::IDC_ADDRESS, CSettingDevInfoDlg::IDC_VIDEO_PORT, CSettingDevInfoDlg::IDC_LOGIN_NAME,
        CSettingDevInfoDlg::IDC_PASSWORD, CSettingDevInfoDlg::IDC_DEV_TYPE})
    EXPECT_FALSE(Item(id)->isEnabled()) << id;

  // Back to a local device: the local source again.
  page_->DisplayDevInfo(&channel);
  // DevSource() 1 is the local source. Showing a local record switches the page back and unlocks
  // the name.
  EXPECT_EQ(page_->DevSource(), 1);
  EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_DEV_NAME)->isEnabled());
}

// The add, rename and remove buttons each check the group name field and report a message. Renames
// and removals carry the group's cameras with them, and a final reload shows the file holds the
// result.
TEST_F(DevicePageTest, GroupsAreAddedRenamedAndRemovedWithTheirDevices) {
  FillCamera("Gate", "10.0.0.5");
  EXPECT_EQ(Add(), kAdded);
  // Clears the camera add's message before the group clicks are checked.
  HideMessage();

  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Yard");
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_ADD);
  EXPECT_EQ(Message(), "Add device group success!");
  // The new group follows "Default" at index 0, and the add has already been written to the file.
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_GROUP_COMBO)->itemText(1), "Yard");
  EXPECT_NE(ReadConfig("DevInfo.xml").find(">Yard</GroupName>"), std::string::npos);
  // The same name clicked again is refused as a duplicate.
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_ADD);
  EXPECT_EQ(Message(), "The group already exist!");
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "");
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_ADD);
  EXPECT_EQ(Message(), "Please input group name!");

  // A camera in the new group.
  Choose(CSettingDevInfoDlg::IDC_GROUP_COMBO, 1);
  FillCamera("Door", "10.0.0.6");
  EXPECT_EQ(Add(), kAdded);
  EXPECT_STREQ(g_lstDevInfo.back().GroupName, "Yard");

  // No group shown yet: nothing to rename.
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Main");
  // Renaming needs a group shown on the page first. A typed name alone is not enough.
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY);
  EXPECT_EQ(Message(), "Please select device group to be modified!");

  // The default group keeps its name and stays.
  page_->DisplayGroupInfo(&g_lstDevGroupInfo.front());
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_BTN_GROUP_DEL)->isEnabled());
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Main");
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY);
  EXPECT_EQ(Message(), "Not allowed to modify default group.");

  // Renamed: its camera follows.
  page_->DisplayGroupInfo(&g_lstDevGroupInfo.back());
  EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_BTN_GROUP_DEL)->isEnabled());
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "");
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY);
  EXPECT_EQ(Message(), "Please input device group name!");
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Ga#rden");
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY);
  EXPECT_EQ(Message(), "can not contain # character");
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Garden");
  // The count is saved so that a rename is seen to cause exactly one tree refresh.
  const int refreshed = host_.refreshed;
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY);
  EXPECT_EQ(Message(), "Modify device group success!");
  EXPECT_STREQ(g_lstDevInfo.back().GroupName, "Garden");
  // The page's shown group is renamed too, not only the list.
  EXPECT_STREQ(page_->CurGroupInfo().GroupName, "Garden");
  EXPECT_EQ(host_.refreshed, refreshed + 1);

  // Removed after the question: its camera goes to the default group.
  answer_ = false;
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_DEL);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0],
            "The cameras of the group will be moved to default group when the group is removed.Continue?");
  EXPECT_EQ(g_lstDevGroupInfo.size(), 2u);
  answer_ = true;
  // With yes, the group is removed, its camera moves to "Default" and the name field is cleared.
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_DEL);
  EXPECT_EQ(Message(), "Remove group success!");
  EXPECT_EQ(g_lstDevGroupInfo.size(), 1u);
  EXPECT_STREQ(g_lstDevInfo.back().GroupName, "Default");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_GROUP_NAME), "");
  // With the name field empty, removal asks for a name. A name no longer listed is reported as
  // missing.
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_DEL);
  EXPECT_EQ(Message(), "Please input group name to be removed!");
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Garden");
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_DEL);
  EXPECT_EQ(Message(), "The device group to be removed does not exist!");

  // The saved file holds the change.
  g_lstDevInfo.clear();
  g_lstDevGroupInfo.clear();
  ASSERT_EQ(LoadDevInfo(), 0);
  EXPECT_EQ(g_lstDevGroupInfo.size(), 1u);
  EXPECT_STREQ(g_lstDevInfo.back().GroupName, "Default");
}

// The found-camera list is built with eight titled columns. The invert and all tick boxes act on
// every row.
TEST_F(DevicePageTest, TheFoundCameraListHasItsColumnsAndTickBoxes) {
  CSortListCtrl* list = page_->FoundList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetColumnCount(), 8);
  const char* titles[] = {"IP Address", "Subnet Mask", "Gateway Address", "DNS1",
                          "DNS2",       "Device Type", "Serial NO.",      "MAC"};
  // The column string holds a blank after each ';', as the list control is given it.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list->model()->headerData(i, Qt::Horizontal).toString().trimmed(), titles[i]);
  for (int i = 0; i < 3; ++i) list->InsertItem(i, "10.0.0.1");
  // Only row 1 is ticked. Invert flips every row, so row 0 becomes ticked and row 1 unticked.
  list->SetCheck(1, TRUE);
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_INVERT);
  EXPECT_TRUE(list->GetCheck(0));
  EXPECT_FALSE(list->GetCheck(1));
  // Check all clears the invert box and ticks every row. A second click unticks every row.
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  EXPECT_FALSE(qobject_cast<QCheckBox*>(Item(CSettingDevInfoDlg::IDC_CHECK_INVERT))->isChecked());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(list->GetCheck(i)) << i;
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(list->GetCheck(i)) << i;
}

// In both languages, for each kind of device and both device sources.
TEST_F(DevicePageTest, ItsTextsFitAndCanBeRead) {
  // The page is rebuilt after each library load, so every check runs on texts taken after the
  // language switch.
  for (const char* language : {"LangEn.dll", "LangSC.dll"}) {
    SCOPED_TRACE(language);
    FreeLanguageLibrary();
    ASSERT_TRUE(LoadLanguageLibrary(language));
    page_ = std::make_unique<CSettingDevInfoDlg>();
    ASSERT_TRUE(page_->Create(CSettingDevInfoDlg::IDD, &parent_));
    // A fixed 800 by 600 size makes the fit checks measure against the same area in each language.
    page_->setGeometry(0, 0, 800, 600);
    page_->show();
    for (int type : {CSettingDevInfoDlg::kTypeIpc, CSettingDevInfoDlg::kTypeDvs, CSettingDevInfoDlg::kTypeVss,
                     CSettingDevInfoDlg::kTypeNvr}) {
      Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, type);
      // Describe yields "" when nothing is found, so a failure prints the offending texts for the
      // type.
      EXPECT_EQ(Describe(TextsThatDoNotFit(page_.get())), "") << type;
      EXPECT_EQ(Describe(LabelsHardToRead(page_.get())), "") << type;
    }
    // The P2P source relabels fields, so its texts are measured as well.
    ClickBox(CSettingDevInfoDlg::IDC_SOURCE_P2P);
    EXPECT_EQ(Describe(TextsThatDoNotFit(page_.get())), "");
  }
}

// With a login server chosen at login, a device may be reached through it by
// its serial number (at most 31 characters).
TEST_F(DevicePageTest, ADeviceReachedByItsSerialNumber) {
  // The flag is set before Create and cleared right after it. The "NAT" access mode item still
  // remains, so the mode list is built when the page is created.
  g_bUseLoginSvr = 1;
  page_ = std::make_unique<CSettingDevInfoDlg>();
  page_->SetHost(&host_);
  ASSERT_TRUE(page_->Create(CSettingDevInfoDlg::IDD, &parent_));
  page_->setGeometry(0, 0, 800, 600);
  page_->show();
  g_bUseLoginSvr = 0;
  ASSERT_EQ(ComboOf(CSettingDevInfoDlg::IDC_VISIT_MOD)->itemText(2), "NAT");
  Choose(CSettingDevInfoDlg::IDC_VISIT_MOD, 2);
  // 32 characters is one more than the serial field keeps, so the form counts as incomplete. 31
  // are accepted and stored whole in DevSN.
  FillCamera("Gate", QString(32, 'S').toLatin1().constData());
  EXPECT_EQ(Add(), kIncomplete);
  FillCamera("Gate", QString(31, 'S').toLatin1().constData());
  EXPECT_EQ(Add(), kAdded);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  EXPECT_EQ(FixedText(g_lstDevInfo.front().DevSN), std::string(31, 'S'));
  EXPECT_EQ(g_lstDevInfo.front().VisitMod, 2);
  // Shown again, the address label names the serial number and the address field holds it.
  page_->DisplayDevInfo(&g_lstDevInfo.front());
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_ADDRESS_LABEL), "Device serial number");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_ADDRESS), QString(31, 'S'));
}

// On a full disk a change of the devices (an add, a delete) is not made and
// says so: "DevInfo.xml" is written first by every change, and nothing else
// of it changes before that is done.
TEST_F(DevicePageTest, AChangeOfTheDevicesOnAFullDiskChangesNothingAndSaysSo) {
  // "Old" is saved first, which gives a file to compare and a device to delete.
  FillCamera("Old", "10.0.0.4");
  ASSERT_EQ(Add(), kAdded);
  const std::string before = ReadConfig("DevInfo.xml");
  // host_.calls is cleared so that only calls made during the full disk are checked.
  host_.calls.clear();
  {
    // The disk counts as full only inside this block. After it, writes succeed again.
    FullDisk full;
    FillCamera("Gate", "10.0.0.5");
    EXPECT_EQ(Add(), kDevicesNotChanged);
    HideMessage();
    // Deletion targets the device named in the name field.
    Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Old");
    Click(CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
    EXPECT_EQ(Message(), kDevicesNotChanged);
    EXPECT_EQ(ReadConfig("DevInfo.xml"), before);
  }
  // Neither the refused add nor the refused delete changed the in-memory list.
  EXPECT_EQ(Names(), "Old") << "neither added nor removed";
  EXPECT_TRUE(host_.calls.empty()) << "nothing of the device was stopped or forgotten";
  // A later add writes "Old" and "Door" but not "Gate", so the refused add left nothing waiting to
  // be saved.
  FillCamera("Door", "10.0.0.6");
  EXPECT_EQ(Add(), kAdded);
  const std::string after = ReadConfig("DevInfo.xml");
  EXPECT_NE(after.find("<DevName>Old</DevName>"), std::string::npos);
  EXPECT_NE(after.find("<DevName>Door</DevName>"), std::string::npos);
  EXPECT_EQ(after.find("<DevName>Gate</DevName>"), std::string::npos);
}

// A change of the groups is written first too: on a full disk a new group, a
// renamed one and a removed one leave the groups, their devices, the combo,
// the trees and the file as they were, and the page says so; once the disk
// has room the same clicks make them.
TEST_F(DevicePageTest, AChangeOfTheGroupsOnAFullDiskChangesNothingAndSaysSo) {
  // Start state: group "Yard" holding "Gate", and "Yard" shown on the page.
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Yard");
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_ADD);
  ASSERT_EQ(Message(), "Add device group success!");
  Choose(CSettingDevInfoDlg::IDC_GROUP_COMBO, 1);
  FillCamera("Gate", "10.0.0.5");
  ASSERT_EQ(Add(), kAdded);
  page_->DisplayGroupInfo(&g_lstDevGroupInfo.back());
  // Joins the combo items, the groups, each device with its group, the shown group and the tree
  // refresh count. Any partial change of any of them then shows as a string difference.
  const auto state = [this] {
    std::string out = ComboItems(CSettingDevInfoDlg::IDC_GROUP_COMBO) + " |";
    for (const DevGroupInfo& group : g_lstDevGroupInfo) out += " " + FixedText(group.GroupName);
    for (const DevInfo& dev : g_lstDevInfo) out += " " + FixedText(dev.DevName) + "@" + FixedText(dev.GroupName);
    return out + " | shown " + FixedText(page_->CurGroupInfo().GroupName) + " | trees " +
           std::to_string(host_.refreshed);
  };
  const std::string before = state();
  // Two tree refreshes have happened by this point. Each successful group step below adds one,
  // giving 2 + 3 = 5 at the end.
  ASSERT_EQ(before, "Default Yard | Default Yard Gate@Yard | shown Yard | trees 2");
  const std::string file = ReadConfig("DevInfo.xml");
  struct Step {
    const char* what;
    const char* name;
    int button;
    std::string done;
  } steps[] = {
      {"a new group", "Garden", CSettingDevInfoDlg::IDC_BTN_GROUP_ADD, "Add device group success!"},
      {"a renamed group", "Court", CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY, "Modify device group success!"},
      {"a removed group", "Court", CSettingDevInfoDlg::IDC_BTN_GROUP_DEL, "Remove group success!"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The delete step needs an existing group, so it uses "Yard". The add and rename steps use
    // their new names.
    Type(CSettingDevInfoDlg::IDC_GROUP_NAME, step.button == CSettingDevInfoDlg::IDC_BTN_GROUP_DEL ? "Yard" : step.name);
    {
      FullDisk full;
      HideMessage();
      Click(step.button);
      EXPECT_EQ(Message(), kDevicesNotChanged);
    }
    // After each refused click, every part of the state matches the start and the file is
    // unchanged.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(ReadConfig("DevInfo.xml"), file);
  }
  // With room, one after the other.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Type(CSettingDevInfoDlg::IDC_GROUP_NAME, step.name);
    HideMessage();
    Click(step.button);
    EXPECT_EQ(Message(), step.done);
  }
  EXPECT_EQ(state(), "Default Garden | Default Garden Gate@Default | shown Court | trees 5");
  // Reloading from the file gives two groups, with "Garden" last and the camera in "Default", so
  // all three steps were saved.
  g_lstDevInfo.clear();
  g_lstDevGroupInfo.clear();
  ASSERT_EQ(LoadDevInfo(), 0);
  EXPECT_EQ(g_lstDevGroupInfo.size(), 2u);
  EXPECT_STREQ(g_lstDevGroupInfo.back().GroupName, "Garden");
  EXPECT_STREQ(g_lstDevInfo.back().GroupName, "Default");
}
