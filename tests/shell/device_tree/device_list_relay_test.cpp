// The relay channels of the device list panel: dropped on a pane, double
// clicked, or played as a server's group from its menu; and the rule that
// asks for a relay channel's video.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <cstdio>

#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_settings.h"
#include "pelk/pelk.h"
#include "pelk/pelk_testing.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "relay/login/vss_info.h"
#include "relay/servers/relay_viewer.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/fake_hosts.h"
#include "shell/main_window/module_rights.h"

namespace {

using Calls = std::vector<std::string>;

RelayDevice Relay(int kind, const char* ip, const char* name, int state, int stream = 0) {
  RelayDevice dev;
  dev.nType = kind;
  std::snprintf(dev.IPAddr, sizeof dev.IPAddr, "%s", ip);
  std::snprintf(dev.MACAddr, sizeof dev.MACAddr, "02-00-00-00-00-0B");
  std::snprintf(dev.DevName, sizeof dev.DevName, "%s", name);
  dev.nState = state;
  dev.nStream = stream;
  return dev;
}

class DeviceListRelayTest : public ::testing::Test {
 protected:
  // Sets up one server with login handle 5 and three channels in states 1, 0 and 2. The tests
  // treat state 0 ("Dark") as offline and state 2 ("Shown") as a channel already on the main grid.
  // The invite counters are reset before the panel exists, so every test counts from zero.
  void SetUp() override {
    LoadLanguageLibrary("LangEn.dll");
    g_nCurModule = kModuleLive;
    g_lstVssInfo.clear();
    Vemo2Node& server = g_lstVssInfo.emplace_back();
    server.nLoginHandle = 5;
    std::snprintf(server.DevName, sizeof server.DevName, "Vemo B");
    server.bHasDeviceList = true;
    server.lstRelayDevice = {Relay(1, "10.0.0.1", "Gate", 1), Relay(1, "10.0.0.2", "Dark", 0),
                             Relay(1, "10.0.0.3", "Shown", 2)};
    PelkTestReset();
    panel = std::make_unique<CDeviceListDlg>(&host);
    ASSERT_TRUE(panel->Create(CDeviceListDlg::IDD, nullptr));
    panel->setGeometry(0, 0, 219, 600);
    panel->show();
    panel->ShowOriginalGroup();
    tree = panel->GetTree();
    // Expanding the tree gives every channel a visible rect, which At() needs to aim mouse events.
    tree->expandAll();
  }
  // Undoes SetUp in reverse order: the panel first, then the server list, then the language
  // library.
  void TearDown() override {
    panel.reset();
    g_lstVssInfo.clear();
    FreeLanguageLibrary();
  }

  // MatchStartsWith lets "Vemo B" find the server item whatever follows its name. If nothing
  // matches, the EXPECT fails and value(0) returns null.
  QTreeWidgetItem* Item(const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    return found.value(0);
  }
  // Scrolls before measuring so the rect's centre lies inside the viewport, in viewport
  // coordinates.
  QPoint At(const QString& text) {
    tree->scrollToItem(Item(text));
    return tree->visualItemRect(Item(text)).center();
  }
  // The first 12-pixel move turns the press into a drag before the cursor jumps to the target. The
  // target is global, so it is mapped into the viewport for the move and the release.
  void DragTo(const QString& text, QPoint target) {
    QWidget* viewport = tree->viewport();
    const QPoint start = At(text);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(0, 12));
    QTest::mouseMove(viewport, viewport->mapFromGlobal(target));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->mapFromGlobal(target));
  }
  // Returns an empty text while the message dialog is hidden, so a hidden dialog never passes as a
  // shown message.
  QString Message() {
    return panel->GetMsgDlg()->isVisible() ? GetWindowTextW(panel->GetMsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))
                                           : QString();
  }
  // The counter adds up every invite since PelkTestReset in SetUp, so the tests expect running
  // totals.
  static int Invites() { return PelkTestCounts().inviteDeviceVideo; }

  FakeDeviceListHost host;
  std::unique_ptr<CDeviceListDlg> panel;
  QTreeWidget* tree = nullptr;
};

// A real top-level window to drop on, 300 by 200 at screen position 400,100. Centre() is its
// middle in global coordinates. Which grid the drop lands in comes from host.dropPaneGrid.
struct PaneWindow {
  QWidget frame;
  PaneWindow() {
    frame.setGeometry(400, 100, 300, 200);
    frame.show();
  }
  QPoint Centre() const { return frame.mapToGlobal(QPoint(150, 100)); }
};

}  // namespace

// The invite total rises by one per accepted drag: 1 after the first, 3 after the third.
TEST_F(DeviceListRelayTest, ARelayChannelDroppedOnAPaneIsAskedForThere) {
  PaneWindow pane;
  DragTo("Gate", pane.Centre());
  EXPECT_EQ(host.calls, (Calls{"SelectDropPane", "StopSelectedPane(0)", "SetExtGridRelayFlag(0)"}));
  EXPECT_EQ(Invites(), 1);
  // On an extension monitor's pane: the answer goes there.
  host.calls.clear();
  // With grid 2 the stopped pane is grid 2's, and the relay flag passed to the host becomes 1.
  host.dropPaneGrid = 2;
  DragTo("Gate", pane.Centre());
  EXPECT_EQ(host.calls, (Calls{"SelectDropPane", "StopSelectedPane(2)", "SetExtGridRelayFlag(1)"}));
  // Shown here already: the main grid's panes that show it close it first.
  host.calls.clear();
  host.dropPaneGrid = 0;
  // State 2 adds CloseMainGridRelay between stopping the pane and setting the flag.
  DragTo("Shown", pane.Centre());
  EXPECT_EQ(host.calls,
            (Calls{"SelectDropPane", "StopSelectedPane(0)", "CloseMainGridRelay(Shown)", "SetExtGridRelayFlag(0)"}));
  EXPECT_EQ(Invites(), 3);
}

// The host calls listed in one step are cleared before the next step, so the final empty check
// covers only the two module and host-code drags.
TEST_F(DeviceListRelayTest, AnOfflineChannelOrNoPaneOrAnotherModuleAsksForNothing) {
  PaneWindow pane;
  DragTo("Dark", pane.Centre());
  EXPECT_EQ(Message(), "The device offline,can't do the operation!");
  // The offline check comes after SelectDropPane and StopSelectedPane, so the pane is emptied even
  // though nothing is invited.
  EXPECT_EQ(host.calls, (Calls{"SelectDropPane", "StopSelectedPane(0)"}));  // the pane was emptied first
  panel->GetMsgDlg()->hide();
  host.calls.clear();
  // -1 stops the drop right after SelectDropPane.
  host.dropPaneGrid = -1;  // no pane under the drop
  DragTo("Gate", pane.Centre());
  EXPECT_EQ(host.calls, Calls{"SelectDropPane"});
  host.calls.clear();
  host.dropPaneGrid = 0;
  // In the record module a drop reaches the host not at all.
  g_nCurModule = kModuleRecord;
  DragTo("Gate", pane.Centre());
  // Host code 4 also suppresses drops, even back in the live module.
  panel->SetHostCode(4);
  g_nCurModule = kModuleLive;
  DragTo("Gate", pane.Centre());
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(Invites(), 0);
}

// A double click skips pane selection and stopping: only the flag call for grid 0 reaches the
// host.
TEST_F(DeviceListRelayTest, ADoubleClickAsksForTheChannelForTheMainGrid) {
  panel->OnDblclkDevTree(At("Gate"));
  EXPECT_EQ(host.calls, Calls{"SetExtGridRelayFlag(0)"});
  EXPECT_EQ(Invites(), 1);
  panel->OnDblclkDevTree(At("Dark"));
  EXPECT_EQ(Message(), "The device offline,can't do the operation!");
  EXPECT_EQ(Invites(), 1);
}

// Right clicks on the root and on a channel must not open the group menu. Only the server item
// opens it, and the menu's first action plays the group.
TEST_F(DeviceListRelayTest, AServersMenuPlaysItsOnlineChannelsAfterEveryPaneStopped) {
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, At("VSS"));
  EXPECT_FALSE(panel->GetGroupMenu()->isVisible());
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, At("Gate"));
  EXPECT_FALSE(panel->GetGroupMenu()->isVisible());
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, At("Vemo B"));
  QMenu* menu = panel->GetGroupMenu();
  ASSERT_TRUE(menu->isVisible());
  menu->actions()[0]->trigger();
  menu->hide();
  EXPECT_EQ(host.calls, (Calls{"StopAllLivePanes", "SetExtGridRelayFlag(0)"}));
  EXPECT_EQ(Invites(), 2);  // Gate and Shown; Dark is offline
}

// In the online view, state groups sit under the server. The server item opens no menu, while its
// first child (a state group) does.
TEST_F(DeviceListRelayTest, InTheOnlineViewAServersStateGroupPlaysAndTheServerDoesNot) {
  panel->ShowOnlineGroup();
  tree->expandAll();
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, At("Vemo B"));
  EXPECT_FALSE(panel->GetGroupMenu()->isVisible());
  QTreeWidgetItem* server = Item("Vemo B");
  ASSERT_GT(server->childCount(), 0);
  QTreeWidgetItem* online = server->child(0);
  tree->scrollToItem(online);
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(online).center());
  EXPECT_TRUE(panel->GetGroupMenu()->isVisible()) << online->text(0).toStdString();
  panel->GetGroupMenu()->hide();
}

// A pane that shows a relay channel marks the channel's item (name, MAC and IP).
TEST_F(DeviceListRelayTest, TheChannelOfAClickedPaneIsMarked) {
  // Marking needs name, MAC and IP all equal. An IP that matches no channel leaves the current
  // selection as it was.
  panel->SelectVssChannelItem("Shown", "02-00-00-00-00-0B", "10.0.0.3");
  ASSERT_EQ(tree->selectedItems().size(), 1);
  EXPECT_EQ(tree->selectedItems().front()->text(0), "Shown");
  panel->SelectVssChannelItem("Shown", "02-00-00-00-00-0B", "10.0.0.9");  // another address: unchanged
  EXPECT_EQ(tree->selectedItems().front()->text(0), "Shown");
  panel->SelectVssChannelItem("Gate", "02-00-00-00-00-0B", "10.0.0.1");
  EXPECT_EQ(tree->selectedItems().front()->text(0), "Gate");
}

// Each case runs kind, name and stream word through MakeRelayChannelInvite. Camera streams follow
// the pane count: 4 or 8 panes with switching on give 1, while 9, 16, or switching off give the
// stream word 0. "Nvr" has no '-', so its channel is 0.
TEST(RelayChannelInvite, ChannelAndStreamFollowTheKindAndTheMainGrid) {
  struct Case {
    int kind;
    const char* name;
    int streamWord;
    int shown;
    bool autoSwitch;
    int channel;
    int stream;
  };
  // The expected camera channel is computed from the same tag function, so the table does not
  // hard-code its value.
  const int gate = static_cast<int>(Pelk_DeviceTag("Gate"));
  const Case cases[] = {
      {1, "Gate", 0, 9, true, gate, 0},  // a camera: its name's tag, its stream word
      {1, "Gate", 0, 4, true, gate, 1},  // few panes with automatic switching: the main stream
      {1, "Gate", 0, 4, false, gate, 0},    {1, "Gate", 0, 8, true, gate, 1}, {1, "Gate", 0, 16, true, gate, 0},
      {0, "Dvs3", 1, 9, false, 3, 1},        // a video server channel: the last digit of its name
      {4, "Channel-12", 0, 1, true, 12, 1},  // an NVR channel: the number after the last '-'
      {4, "Nvr", 0, 9, true, 0, 0},
  };
  // The key is always MAC:IP. Both come from Relay(), whatever the kind.
  for (const Case& c : cases) {
    const RelayChannelInvite invite =
        MakeRelayChannelInvite(Relay(c.kind, "10.0.0.9", c.name, 1, c.streamWord), c.shown, c.autoSwitch);
    EXPECT_EQ(invite.key, "02-00-00-00-00-0B:10.0.0.9");
    EXPECT_EQ(invite.channel, c.channel) << c.name;
    EXPECT_EQ(invite.stream, c.stream) << c.name << " " << c.shown;
  }
}
