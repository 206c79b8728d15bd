// The keyboard settings page: what it shows of "KeyboardParams.txt", what it
// writes, its refusals, and how it stops or restarts a running keyboard.
#include "live/keyboard/kb_config_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "common/full_disk.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_settings.h"
#include "live/keyboard/keyboard_params.h"
#include "live/keyboard/serial_keyboard.h"
#include "serial_keyboard_test_support.h"

namespace {

// Builds on KeyboardTest, which gives each test its own program folder, log file and English
// texts, so every page here reads and writes a KeyboardParams.txt of its own.
class KbConfigTest : public KeyboardTest {
 protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    // g_nKbConfigMode is a global that a Save sets from the radio buttons; putting it back to 0
    // keeps one test's choice from leaking into the next, and makes "focus device" the starting
    // radio unless a test sets 1 first.
    g_nKbConfigMode = 0;
  }
  // These helpers look a control up by its id and cast it to the expected widget type;
  // qobject_cast yields nullptr when the id names a control of another type.
  QComboBox* List(CKbConfig& page, int id) { return qobject_cast<QComboBox*>(page.GetDlgItem(id)); }
  QLineEdit* Port(CKbConfig& page) { return qobject_cast<QLineEdit*>(page.GetDlgItem(CKbConfig::IDC_KB_COMPORT)); }
  QRadioButton* Radio(CKbConfig& page, int id) { return qobject_cast<QRadioButton*>(page.GetDlgItem(id)); }
  // The page's message, read and answered (a message stands until its OK).
  static QString Shown(CKbConfig& page) {
    // A hidden message dialog means the page said nothing; that case comes back as an empty
    // string, which tests can compare like any other message.
    if (!page.MsgDlg()->isVisible()) return {};
    const QString said = qobject_cast<QLabel*>(page.MsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text();
    // Pressing OK closes the message, so a later Save shows its own message rather than this one
    // standing.
    page.MsgDlg()->OnBnClickedOk();
    return said;
  }
  // These are the controls the on/off list enables and disables: the port settings and both mode
  // radios. The on/off list itself is not among them, since it has to stay usable to switch them
  // back on.
  std::vector<int> PortControls() const {
    return {CKbConfig::IDC_KB_COMPORT,      CKbConfig::IDC_KB_BANDRATE,   CKbConfig::IDC_KB_DATABITS,
            CKbConfig::IDC_KB_STOPBITS,     CKbConfig::IDC_KB_VERIFY,     CKbConfig::IDC_KB_FLOWCONTROL,
            CKbConfig::IDC_KB_FOCUS_DEVICE, CKbConfig::IDC_KB_ALL_DEVICES};
  }
  // SCOPED_TRACE prints the failing control's id, because the loop would otherwise give the same
  // message for every control.
  void ExpectPortControlsEnabled(CKbConfig& page, bool enabled) {
    for (int id : PortControls()) {
      SCOPED_TRACE(id);
      EXPECT_EQ(page.GetDlgItem(id)->isEnabled(), enabled);
    }
  }
};

}  // namespace

TEST_F(KbConfigTest, ShowsTheFileAndSavesItUnchanged) {
  // Every field holds a value other than the page's usual one, so each shown text proves one
  // mapping: StopBits=15 shows as "1.5", ODD as "Odd", HARDWARE as "Hardware control".
  const std::string line = "Switch=1,COMPort=12,BandRate=4800,DataBits=7,StopBits=15,Verify=ODD,FlowControl=HARDWARE";
  WriteParamsFile(line);
  // Mode 1, set before the page is created, must check the "all devices" radio, and the Save below
  // must keep it at 1.
  g_nKbConfigMode = 1;
  CKbConfig page;
  ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));

  EXPECT_EQ(List(page, CKbConfig::IDC_KB_SWITCH)->currentText(), "Enable");
  EXPECT_EQ(Port(page)->text(), "12");
  EXPECT_EQ(List(page, CKbConfig::IDC_KB_BANDRATE)->currentText(), "4800");
  EXPECT_EQ(List(page, CKbConfig::IDC_KB_DATABITS)->currentText(), "7");
  EXPECT_EQ(List(page, CKbConfig::IDC_KB_STOPBITS)->currentText(), "1.5");
  EXPECT_EQ(List(page, CKbConfig::IDC_KB_VERIFY)->currentText(), "Odd");
  EXPECT_EQ(List(page, CKbConfig::IDC_KB_FLOWCONTROL)->currentText(), "Hardware control");
  EXPECT_TRUE(Radio(page, CKbConfig::IDC_KB_ALL_DEVICES)->isChecked());
  EXPECT_EQ(Radio(page, CKbConfig::IDC_KB_FOCUS_DEVICE)->text(), "Control the focus equipment");
  EXPECT_EQ(qobject_cast<QLabel*>(page.GetDlgItem(CKbConfig::IDC_KB_COMPORT_LABEL))->text(), "COM Port ID(1-255)");
  EXPECT_EQ(page.GetKbSwitch(), 1);
  ExpectPortControlsEnabled(page, true);

  // Emptying the file first shows that Save builds the line from the controls instead of copying
  // the old file; the result must still equal the original byte for byte.
  WriteParamsFile("");  // the save writes the whole file again
  page.OnBnClickedSave();
  EXPECT_EQ(ParamsFile(), line);
  EXPECT_EQ(Shown(page), "Save successfully!");
  EXPECT_EQ(g_nKbConfigMode, 1);
}

TEST_F(KbConfigTest, EveryListEntryIsWrittenAsTheFileSpellsIt) {
  // This line selects the first entry of every list, so each case below moves away from index 0,
  // apart from the last case's stop bits, parity and flow, which go back to it.
  WriteParamsFile("Switch=1,COMPort=1,BandRate=2400,DataBits=5,StopBits=10,Verify=NONE,FlowControl=NONE");
  CKbConfig page;
  ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));
  // The list indexes per case give the lists' order: rates 2400/4800/9600/19200, data bits
  // 5/6/7/8, stop bits 10/15/20 (tenths), parity NONE/ODD/EVEN, flow NONE/HARDWARE/SOFTWARE. For
  // example, index 1 everywhere gives 4800, 6, 15, ODD, HARDWARE.
  const struct {
    int bandRate, dataBits, stopBits, verify, flow;
    const char* line;
  } cases[] = {
      {1, 1, 1, 1, 1, "Switch=1,COMPort=1,BandRate=4800,DataBits=6,StopBits=15,Verify=ODD,FlowControl=HARDWARE"},
      {2, 2, 2, 2, 2, "Switch=1,COMPort=1,BandRate=9600,DataBits=7,StopBits=20,Verify=EVEN,FlowControl=SOFTWARE"},
      {3, 3, 0, 0, 0, "Switch=1,COMPort=1,BandRate=19200,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE"},
  };
  // All the Saves run on one page, so each case also checks that a Save overwrites the line the
  // previous one wrote.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    List(page, CKbConfig::IDC_KB_BANDRATE)->setCurrentIndex(c.bandRate);
    List(page, CKbConfig::IDC_KB_DATABITS)->setCurrentIndex(c.dataBits);
    List(page, CKbConfig::IDC_KB_STOPBITS)->setCurrentIndex(c.stopBits);
    List(page, CKbConfig::IDC_KB_VERIFY)->setCurrentIndex(c.verify);
    List(page, CKbConfig::IDC_KB_FLOWCONTROL)->setCurrentIndex(c.flow);
    page.OnBnClickedSave();
    EXPECT_EQ(ParamsFile(), c.line);
  }
}

TEST_F(KbConfigTest, PortOutsideOneTo255IsRefusedAndNothingWritten) {
  const std::string line = "Switch=1,COMPort=3,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE";
  WriteParamsFile(line);
  CKbConfig page;
  ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));
  // Each text is refused: out of range (0, 256, -1, 1000), empty, not a number, and "3x", where
  // only a leading number would read. The file must keep the original line each time.
  for (const char* typed : {"0", "256", "", "abc", "3x", "-1", "1000"}) {
    SCOPED_TRACE(typed);
    // Hiding the dialog first means a message left over from an earlier round cannot pass for this
    // Save's message.
    page.MsgDlg()->hide();
    Port(page)->setText(typed);
    page.OnBnClickedSave();
    EXPECT_EQ(Shown(page), "The COM port enter error please enter an integer between 1 and 255.");
    EXPECT_EQ(ParamsFile(), line);
  }
  // Blanks around the number are accepted, and the upper bound 255 is written without them.
  Port(page)->setText(" 255 ");
  page.OnBnClickedSave();
  EXPECT_EQ(Shown(page), "Save successfully!");
  EXPECT_EQ(ParamsFile(), "Switch=1,COMPort=255,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE");
}

// The page opens filled: without a usable file it shows the usual wiring,
// switched off, writes nothing until Save, and Save writes a complete line.
TEST_F(KbConfigTest, WithoutAUsableFileTheUsualSettingsShowAndSaveWritesACompleteLine) {
  // Two runs: one with no file at all, and one with a file too short to be read. The page must
  // look the same in both.
  for (bool shortFile : {false, true}) {
    SCOPED_TRACE(shortFile);
    if (shortFile) WriteParamsFile("Switch=1,COMPort=4,BandRate=9600,DataBits=8");  // under 50 bytes
    CKbConfig page;
    ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));
    // These are the usual settings: switched off, 9600 baud, 8 data bits, 1 stop bit, no parity,
    // no flow control.
    const std::pair<int, const char*> shown[] = {
        {CKbConfig::IDC_KB_SWITCH, "Disable"}, {CKbConfig::IDC_KB_BANDRATE, "9600"},
        {CKbConfig::IDC_KB_DATABITS, "8"},     {CKbConfig::IDC_KB_STOPBITS, "1"},
        {CKbConfig::IDC_KB_VERIFY, "None"},    {CKbConfig::IDC_KB_FLOWCONTROL, "None"}};
    for (const auto& [id, text] : shown) EXPECT_EQ(List(page, id)->currentText(), text) << id;
    EXPECT_EQ(Port(page)->text(), "1");
    // With the switch on Disable, the port field is off, following the same rule the on/off test
    // checks.
    EXPECT_FALSE(Port(page)->isEnabled());
    EXPECT_TRUE(Radio(page, CKbConfig::IDC_KB_FOCUS_DEVICE)->isChecked());
    // Only opening the page must neither create nor rewrite the file; the short file keeps its
    // bytes.
    EXPECT_EQ(ParamsFile(), shortFile ? "Switch=1,COMPort=4,BandRate=9600,DataBits=8" : "");  // nothing written

    // setText works on a disabled field. The Save then writes Switch=0, the typed port, and
    // StopBits=10 for the "1" entry.
    Port(page)->setText("5");
    page.OnBnClickedSave();
    const std::string written = ParamsFile();
    EXPECT_EQ(written, "Switch=0,COMPort=5,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE");
    CString line;
    // A line written by the page must pass the reader's minimum length and parse to all seven
    // fields, so the keyboard can use what the page saves.
    ASSERT_TRUE(ReadKeyboardParamsLine(line));  // long enough to be read back
    KeyboardParams params;
    EXPECT_EQ(ParseKeyboardParams(line, params), kKeyboardParamsFieldCount);
    // The saved file is removed at the end of each run so that no run leaves a complete line
    // behind.
    std::remove(folder_.File("KeyboardParams.txt").c_str());
  }
}

TEST_F(KbConfigTest, OnOffChoiceEnablesThePortControls) {
  WriteParamsFile("Switch=0,COMPort=3,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE");
  CKbConfig page;
  ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));
  EXPECT_EQ(List(page, CKbConfig::IDC_KB_SWITCH)->currentText(), "Disable");
  ExpectPortControlsEnabled(page, false);
  // Only changing the selection, with no Save, switches the port controls on and off.
  List(page, CKbConfig::IDC_KB_SWITCH)->setCurrentIndex(CKbConfig::kEnableEntry);
  ExpectPortControlsEnabled(page, true);
  List(page, CKbConfig::IDC_KB_SWITCH)->setCurrentIndex(CKbConfig::kDisableEntry);
  ExpectPortControlsEnabled(page, false);
}

TEST_F(KbConfigTest, KeyboardModeFollowsTheRadioButtons) {
  WriteParamsFile("Switch=1,COMPort=3,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE");
  CKbConfig page;
  ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));
  // SetUp left the mode at 0, so the focus-device radio starts checked.
  EXPECT_TRUE(Radio(page, CKbConfig::IDC_KB_FOCUS_DEVICE)->isChecked());
  Radio(page, CKbConfig::IDC_KB_ALL_DEVICES)->setChecked(true);
  // The two radios exclude each other: checking one unchecks the other.
  EXPECT_FALSE(Radio(page, CKbConfig::IDC_KB_FOCUS_DEVICE)->isChecked());
  // Save copies the radio choice into g_nKbConfigMode: 1 for all devices, 0 for the focus device.
  page.OnBnClickedSave();
  EXPECT_EQ(g_nKbConfigMode, 1);
  Radio(page, CKbConfig::IDC_KB_FOCUS_DEVICE)->setChecked(true);
  page.OnBnClickedSave();
  EXPECT_EQ(g_nKbConfigMode, 0);
}

TEST_F(KbConfigTest, HostedAsATabPageThatSwallowsEnterAndEscape) {
  QTabWidget tabs;
  // With the tab widget as parent, the page is a child widget, not a top-level window. Its window
  // title becomes the tab text.
  CKbConfig page({}, &tabs);
  ASSERT_TRUE(page.Create(CKbConfig::IDD, &tabs));
  EXPECT_FALSE(page.isWindow());
  tabs.addTab(&page, page.windowTitle());
  EXPECT_EQ(tabs.tabText(0), "Joystick Setting");
  tabs.show();
  EXPECT_TRUE(page.isVisible());
  // Return, Enter and Escape are keys that would close an ordinary dialog; the page must still be
  // visible after each one.
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&page, &press);
    EXPECT_TRUE(page.isVisible());
  }
  // The page is a local object. Taking it out of the tabs and clearing its parent leaves the tab
  // widget holding no pointer to it when the locals are destroyed.
  tabs.removeTab(0);
  page.setParent(nullptr);
}

TEST_F(KbConfigTest, DisableAndSaveStopsTheRunningKeyboard) {
  // socat gives a linked pair of pseudo-terminals; COM3 is made a link to one end, so the keyboard
  // opens a real serial device.
  SocatPair line;
  ASSERT_TRUE(line.Ready());
  LinkComPort(3, line.Port());
  WriteParamsFile("Switch=1,COMPort=3,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE");
  KeyboardRecordingHost host;
  CPTZKeyboardCtrl keyboard(&host);
  // A start result of 0 comes before the port is open, which is why the port state is polled.
  ASSERT_EQ(keyboard.StartHandleKCMsg(), 0);
  ASSERT_TRUE(WaitUntil([&] { return keyboard.IsComOpen() == 1; }));

  // The page is given a function that returns the running keyboard; Save acts on the keyboard that
  // function returns.
  CKbConfig page([&] { return &keyboard; });
  ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));
  List(page, CKbConfig::IDC_KB_SWITCH)->setCurrentIndex(CKbConfig::kDisableEntry);
  page.OnBnClickedSave();
  // Disable plus Save must stop the keyboard's thread and close its port, not just write the file.
  EXPECT_FALSE(keyboard.IsThreadRunning());
  EXPECT_EQ(keyboard.IsComOpen(), 0);
  // rfind at position 0 checks a prefix: the line starts with Switch=0 and keeps port 3.
  EXPECT_EQ(ParamsFile().rfind("Switch=0,COMPort=3,", 0), 0u);
  EXPECT_EQ(Shown(page), "Save successfully!");
}

TEST_F(KbConfigTest, EnableAndSaveRestartsTheKeyboardOnTheNewPort) {
  SocatPair first, second;
  ASSERT_TRUE(first.Ready());
  ASSERT_TRUE(second.Ready());
  // Two separate pairs back COM3 and COM4, so bytes can arrive only through the port the keyboard
  // has open.
  LinkComPort(3, first.Port());
  LinkComPort(4, second.Port());
  WriteParamsFile("Switch=1,COMPort=3,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE");
  KeyboardRecordingHost host;
  CPTZKeyboardCtrl keyboard(&host);
  ASSERT_EQ(keyboard.StartHandleKCMsg(), 0);

  CKbConfig page([&] { return &keyboard; });
  ASSERT_TRUE(page.Create(CKbConfig::IDD, nullptr));
  // Only the port changes. The Save must restart the keyboard with COMPort 4 while keeping its
  // thread running.
  Port(page)->setText("4");
  page.OnBnClickedSave();
  EXPECT_TRUE(keyboard.IsThreadRunning());
  EXPECT_EQ(keyboard.GetParams().COMPort, 4);
  ASSERT_TRUE(WaitUntil([&] { return keyboard.IsComOpen() == 1; }));
  // A byte written at the far end of the second pair must reach the host as a trans text, which
  // proves the keyboard now reads COM4.
  ASSERT_TRUE(second.Write({0x77}));
  ASSERT_TRUE(host.WaitForBytes(1));
  EXPECT_EQ(host.Bytes(), (std::vector<uint8_t>{0x77}));
  // The keyboard is stopped here so its thread ends before the test ends.
  keyboard.StopHandleKBMsg();
}

// On a full disk Save says the file was not written, never that it was, and
// the file stays as it was; the page keeps what it shows, which the next Save
// writes, or the page's end when no Save comes.
TEST_F(KbConfigTest, ASaveOnAFullDiskSaysSoAndTheNextSaveWritesTheChange) {
  const std::string before = "Switch=1,COMPort=12,BandRate=4800,DataBits=7,StopBits=15,Verify=ODD,FlowControl=HARDWARE";
  WriteParamsFile(before);
  // The page is on the heap so it can be destroyed partway through the test, to see what its end
  // writes.
  auto page = std::make_unique<CKbConfig>();
  ASSERT_TRUE(page->Create(CKbConfig::IDD, nullptr));
  Port(*page)->setText("7");
  {
    // FullDisk makes file writes fail only inside this block.
    FullDisk full;
    page->OnBnClickedSave();
    EXPECT_EQ(Shown(*page),
              "Not saved: the file KeyboardParams.txt cannot be written (is the disk full?). The change is kept "
              "and written with the next save.");
    EXPECT_EQ(ParamsFile(), before);
  }
  // A failed Save keeps the typed value on the page, and the next Save writes it.
  EXPECT_EQ(Port(*page)->text(), "7");
  page->OnBnClickedSave();
  EXPECT_EQ(Shown(*page), "Save successfully!");
  EXPECT_EQ(ParamsFile(), "Switch=1,COMPort=7,BandRate=4800,DataBits=7,StopBits=15,Verify=ODD,FlowControl=HARDWARE");

  Port(*page)->setText("8");
  {
    FullDisk full;
    page->OnBnClickedSave();
  }
  // The second failed Save leaves the file at port 7; its message is never read.
  EXPECT_EQ(ParamsFile().rfind("Switch=1,COMPort=7,", 0), 0u);
  page.reset();
  // Destroying the page writes what it still holds, so port 8 reaches the file with no further
  // Save.
  EXPECT_EQ(ParamsFile(), "Switch=1,COMPort=8,BandRate=4800,DataBits=7,StopBits=15,Verify=ODD,FlowControl=HARDWARE");
}
