// The PTZ panel window: mouse presses on its hold buttons, its lists and its
// preset answer. The texts themselves are checked in ptz_panel_logic_test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "live/live_messages.h"
#include "live/ptz/ptz_dlg.h"
#include "platform/windows/post_message.h"
#include "ptz_panel_test_host.h"
#include "tests/live/message_window.h"

namespace {

// Sends a synthetic left-button event straight to the widget at a point in its own coordinates.
// The default (3,3) lies inside the button. The button state is held only on a press, so a release
// carries no buttons.
void Mouse(QWidget* widget, QEvent::Type type, QPoint local = {3, 3}) {
  const QPointF global = widget->mapToGlobal(QPointF(local));
  QMouseEvent event(type, QPointF(local), global, Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Each test gets a fresh dialog over a RecordingPtzHost, so host.calls and host.sent start empty.
// SetUp creates the dialog from its template id under a plain parent and shows it, and stops the
// test if Create fails.
class PtzDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create(CPTZDlg::IDD, &parent));
    dlg.show();
  }
  // qobject_cast gives null if the control with this id is not a combo box.
  QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(dlg.GetDlgItem(id)); }
  QWidget* Item(int id) { return dlg.GetDlgItem(id); }

  // host and parent are declared before dlg, so both already exist when dlg is built with host;
  // members are initialised in declaration order.
  RecordingPtzHost host;
  QWidget parent;
  CPTZDlg dlg{host};
};

// The run of eight tabs and three spaces that separates the elements of the move and lens texts.
const std::string kRun = "\t\t\t\t\t\t\t\t   ";

}  // namespace

// The press sends the zoom text and relay code 14 with the default speeds 5 and 5. The release
// lands outside the zoom button yet still gives exactly one stop text and relay code 9 0 0, so the
// stop follows the held button, not the control under the pointer.
TEST_F(PtzDlgTest, HoldZoomAndReleaseOverAnotherControlSendsOneStop) {
  Mouse(Item(CPTZDlg::IDC_BTN_ZOOM_TELE), QEvent::MouseButtonPress);
  Mouse(Item(CPTZDlg::IDC_BTN_ZOOM_TELE), QEvent::MouseButtonRelease, {-90, -65});  // released over the up button
  const std::vector<std::string> expected = {
      "send <xml>" + kRun + "<cmd>zoomtele</cmd>" + kRun + "</xml>", "direction 14 5 5",
      "send <xml>\t\t\t\t\t\t\t  <cmd>stop</cmd>\t\t\t\t\t\t\t  </xml>", "direction 9 0 0"};
  EXPECT_EQ(host.calls, expected);
}

// The up press reads both speed lists at their default 5. Tilt is then set to index 9, whose text
// is "10", and the left press reads the lists again. So each press takes the speeds current at
// that moment.
TEST_F(PtzDlgTest, UpUsesTheSpeedListsAndTheyStartAtFive) {
  EXPECT_EQ(Combo(CPTZDlg::IDC_COMBO_PAN_SPEED)->count(), 10);
  EXPECT_EQ(Combo(CPTZDlg::IDC_COMBO_PAN_SPEED)->currentText(), "5");
  Mouse(Item(CPTZDlg::IDC_BTN_UP), QEvent::MouseButtonPress);
  Combo(CPTZDlg::IDC_COMBO_TILT_SPEED)->setCurrentIndex(9);
  Mouse(Item(CPTZDlg::IDC_BTN_LEFT), QEvent::MouseButtonPress);
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_NE(host.sent[0].find("<panspeed>5</panspeed>" + kRun + "<tiltspeed>5</tiltspeed>"), std::string::npos);
  EXPECT_NE(host.sent[1].find("<cmd>left</cmd>" + kRun + "<panspeed>5</panspeed>" + kRun + "<tiltspeed>10</tiltspeed>"),
            std::string::npos);
}

// The list starts with no selection, and Go then sends nothing. Index 38 is WDROn, and the host
// records advance 39, the entry index plus one.
TEST_F(PtzDlgTest, AdvancedListHoldsFortyEntriesAndGoWithoutSelectionSendsNothing) {
  QComboBox* advance = Combo(CPTZDlg::IDC_COMBO_ADVANCE);
  EXPECT_EQ(advance->count(), 40);
  static_cast<QPushButton*>(Item(CPTZDlg::IDC_BTN_ADVANCE))->click();
  EXPECT_TRUE(host.calls.empty());
  advance->setCurrentIndex(38);
  static_cast<QPushButton*>(Item(CPTZDlg::IDC_BTN_ADVANCE))->click();
  const std::vector<std::string> expected = {"send <xml>\t\t\t\t\t\t  <cmd>WDROn</cmd>\t\t\t\t\t\t  </xml>",
                                             "advance 39"};
  EXPECT_EQ(host.calls, expected);
}

// Once the plug-in is loaded, InsertAuxSwitchEntries adds the eighteen switch entries to reach 58.
// Index 43 is Close2, and it goes as the plug-in's tarnex text for address 7 rather than as XML.
// Freeing the plug-in and resetting the list brings it back to the 40 XML entries.
TEST_F(PtzDlgTest, AuxiliarySwitchEntriesGoThroughThePlugin) {
  QComboBox* advance = Combo(CPTZDlg::IDC_COMBO_ADVANCE);
  ASSERT_TRUE(host.plugin.Load());
  dlg.InsertAuxSwitchEntries();
  ASSERT_EQ(advance->count(), 58);
  advance->setCurrentIndex(43);
  static_cast<QPushButton*>(Item(CPTZDlg::IDC_BTN_ADVANCE))->click();
  const std::vector<std::string> expected = {
      "send <xml><cmd>tarnex</cmd><addr>7</addr><word>Close2</word><a>0</a><b>0</b></xml>", "advance 44"};
  EXPECT_EQ(host.calls, expected);

  host.plugin.Free();
  dlg.ResetAdvanceCmdCombo();
  EXPECT_EQ(advance->count(), 40);
}

// The answer is posted and then delivered through the message queue. Its wParam 12 and raw text go
// to the relay as "invite preset 12 ...". The call list keeps only the plain numbers 3 and 7 and
// selects none. The delete list keeps all three entries, the rule included, and selects the first.
TEST_F(PtzDlgTest, PresetAnswerFillsTheListsAndIsPassedToTheRelay) {
  PostText(dlg.GetSafeHwnd(), WM_PTZ_RESPONSE, 12, "head^3^s1#08:00-09:00^7^");
  DeliverPosted();
  QComboBox* call = Combo(CPTZDlg::IDC_COMBO_CALL_PRESET);
  QComboBox* del = Combo(CPTZDlg::IDC_COMBO_DEL_PRESET);
  ASSERT_EQ(call->count(), 2);
  EXPECT_EQ(call->itemText(0), "3");
  EXPECT_EQ(call->itemText(1), "7");
  EXPECT_EQ(call->currentIndex(), -1);
  ASSERT_EQ(del->count(), 3);
  EXPECT_EQ(del->itemText(1), "s1#08:00-09:00");
  EXPECT_EQ(del->currentIndex(), 0);
  EXPECT_EQ(host.calls, std::vector<std::string>{"invite preset 12 head^3^s1#08:00-09:00^7^"});

  // The delete list is the set of rules a new timed rule is checked against.
  EXPECT_EQ(dlg.CheckPresetInput("o2#08:30-10:00"), -3);
  // 09:00-10:00 only touches the stored 08:00-09:00 rule and is accepted with 1, whereas
  // 08:30-10:00 overlapped it and gave -3.
  EXPECT_EQ(dlg.CheckPresetInput("o2#09:00-10:00"), 1);

  // Calling remembers the selection for the next answer.
  call->setCurrentIndex(1);
  static_cast<QPushButton*>(Item(CPTZDlg::IDC_BTN_CALL_PRESET))->click();
  ASSERT_FALSE(host.sent.empty());
  EXPECT_NE(host.sent.back().find("<cmd>callpreset</cmd>"), std::string::npos);
  EXPECT_NE(host.sent.back().find("<preset>7</preset>"), std::string::npos);
  // A later answer passed in directly selects index 1 again in the rebuilt call list.
  dlg.OnPtzResponse(0, "head^4^5^");
  EXPECT_EQ(call->currentIndex(), 1);

  // An answer with only a header and no entries leaves both lists empty.
  PostText(dlg.GetSafeHwnd(), WM_PTZ_RESPONSE, 0, "only-header^");
  DeliverPosted();
  EXPECT_EQ(call->count(), 0);
  EXPECT_EQ(del->count(), 0);
}

// Each bad value is refused without any send: 256 and 0 are out of range, abc is not a number, and
// the rule ends before it starts. Only the valid 12 goes out, as a setpreset text.
TEST_F(PtzDlgTest, AddReadsThePresetFieldAndRefusesBadInput) {
  auto* field = qobject_cast<QLineEdit*>(Item(CPTZDlg::IDC_EDIT_PRESET));
  ASSERT_NE(field, nullptr);
  auto* add = static_cast<QPushButton*>(Item(CPTZDlg::IDC_BTN_ADD_PRESET));
  for (const char* bad : {"256", "0", "abc", "1#09:00-08:00"}) {
    field->setText(bad);
    add->click();
  }
  EXPECT_TRUE(host.sent.empty());
  field->setText("12");
  add->click();
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_NE(host.sent[0].find("<cmd>setpreset</cmd>\t\t\t\t\t\t\t  <preset>12</preset>"), std::string::npos);

  // After ClearPresets the field is empty and the delete list has nothing to send.
  dlg.ClearPresets();
  EXPECT_TRUE(field->text().isEmpty());
  static_cast<QPushButton*>(Item(CPTZDlg::IDC_BTN_DEL_PRESET))->click();
  EXPECT_EQ(host.sent.size(), 1u) << "removing with an empty list sends nothing";
}
