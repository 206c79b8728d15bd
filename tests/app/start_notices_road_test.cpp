// The start's notices as the operator sees them, on the program started as
// main starts it, in each language: a device list damaged at a known place and
// a relay server (of Config/VssInfo.xml) that does not answer. The notice says
// where the list is damaged and what to do; it stays on the screen until it is
// answered, also after the relay message came (that one waits for it), and
// the relay message shows once the notice is answered. Each box is as large
// as its text: its lines fill it, none is cut (measured on the screen).
//
// And the login window: after it says that the saved password was forgotten,
// Return answers that message, and nothing else.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <algorithm>
#include <fstream>
#include <string>

#include "common/file_bytes.h"
#include "common/held_port.h"
#include "common/wait_for.h"
#include "core/config_files/config_file_notice.h"
#include "core/config_files/config_xml.h"
#include "core/login/login_logic.h"
#include "core/message_box/res_msg_layout.h"
#include "platform/files/registry_store.h"
#include "platform/language/string_table.h"
#include "ui/controls/draw_text.h"
#include "window_road_fixture.h"

namespace {

// A device list as the program writes it, one closing tag misspelt.
constexpr char kDamagedList[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n"
    "<DevInfo>\n"
    "    <DevList>\n"
    "        <Dev>\n"
    "            <DevType>1</DevType>\n"
    "            <DevName>Gate</DevNam>\n"
    "            <IPAddr>127.0.0.1</IPAddr>\n"
    "        </Dev>\n"
    "    </DevList>\n"
    "</DevInfo>\n";
// Where a reader of the file finds the damage: "</DevNam>".
constexpr TextPlace kDamage{6, 26};

class StartNoticesRoadTest : public WindowRoadTest {
 protected:
  void UseLanguage(bool chinese) {
    regstore::WriteString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vemo",
                          "Language", chinese ? "Simplified Chinese" : "English");
    ASSERT_TRUE(LoadLanguageLibrary(chinese ? "LangSC.dll" : "LangEn.dll"));
  }

  static ResMsgLayout Layout(const QString& text) {
    return LayoutResMsg(MeasureMessageText(text, QFontMetrics(DialogFont())), 2,
                        ResMsgTitleWidth(QStringLiteral("Vemo"), DialogFont()));
  }

  // The box that shows `text`: its lines drawn inside its text control and
  // clear of its edges (nothing cut), the widest one filling it to the margin
  // the box leaves (the box is as wide as its text, neither wider nor
  // narrower), the last line at its foot.
  void FitsItsText(uint32_t box, const QString& text, const char* what) {
    const ResMsgLayout layout = Layout(text);
    const QRect client = x_->Geometry(box);
    const QRect label(client.topLeft() + QPoint(layout.text.left, layout.text.top),
                      QSize(layout.text.right - layout.text.left, layout.text.bottom - layout.text.top));
    const std::vector<uint8_t> pixels = Settled(label);
    const QImage picture(pixels.data(), label.width(), label.height(), QImage::Format_RGB32);
    QRect inked;  // where the text's dark strokes are
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        if (std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 0x60) inked |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_FALSE(inked.isEmpty()) << what << ": no text drawn";
    EXPECT_TRUE(inked.right() < label.width() - 1 && inked.bottom() < label.height() - 1)
        << what << ": the text reaches the edge of its control";
    // The control is 50 pixels wider and 10 higher than the text it was sized
    // to; the last character may leave less than its width of ink ("。").
    const int character = QFontMetrics(DialogFont()).height();
    EXPECT_GE(inked.right(), label.width() - 50 - character) << what << ": the text does not fill its box";
    EXPECT_GE(inked.bottom(), label.height() - 10 - character) << what;
  }

  // The damaged list, a relay server that does not answer, the start; the
  // notice stays until it is answered and the relay message comes after it.
  void NoticeThenRelayMessage(const char* language) {
    x_ = std::make_unique<XSession>(Managed());
    ASSERT_TRUE(x_->Ready()) << x_->Problem();
    const HeldPort silent;  // held: nothing listens there, and no other program is given it meanwhile
    ASSERT_GT(silent.Port(), 0);
    std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary) << kDamagedList;
    std::ofstream(folder_.File("Config/VssInfo.xml"), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n    <Vemo2Node DevName=\"Vemo B\" "
           "IPAddr=\"127.0.0.1\" LoginName=\"admin\" Password=\""
        << Md5("relay") << "\" nPort=\"" << silent.Port() << "\" />\n</VssList>\n";
    ConfigFileProblem damaged;
    damaged.kind = ConfigFileProblem::kSetAside;
    damaged.path = "Config\\DevInfo.xml";
    damaged.copy = "Config\\DevInfo.xml.bad";
    damaged.fault = kDamage;
    const QString notice = QString::fromStdWString(StoreFilesNotice({damaged}));
    const QString relay = LoadStringW(44003).replace(QLatin1String("%s"), QLatin1String("Vemo B"));

    ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
    uint32_t box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(notice)) != 0; })) << notice.toStdString();
    ASSERT_TRUE(LogHas("CResMsgDlg::ShowMsg(): a message waits until the one shown is answered", 60000))
        << "the relay message came";
    EXPECT_EQ(FindMessageBox(notice), box) << "the notice is still there to read";
    EXPECT_EQ(FindMessageBox(relay), 0u) << "and nothing covers it";
    Shot((std::string("notice_before_relay_") + language).c_str());
    ASSERT_NO_FATAL_FAILURE(FitsItsText(box, notice, "the notice"));

    x_->Click(MessageBoxOkFor(box, notice));
    uint32_t relayBox = 0;
    ASSERT_TRUE(WaitFor([&] { return (relayBox = FindMessageBox(relay)) != 0; })) << "the relay message after it";
    EXPECT_EQ(FindMessageBox(notice), 0u);
    Shot((std::string("relay_after_notice_") + language).c_str());
    ASSERT_NO_FATAL_FAILURE(FitsItsText(relayBox, relay, "the relay message"));
    x_->Click(MessageBoxOkFor(relayBox, relay));
    ASSERT_TRUE(WaitFor([&] { return FindMessageBox(relay) == 0; }));
    ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  }
};

}  // namespace

TEST_P(StartNoticesRoadTest, InEnglishTheNoticeStaysUntilAnsweredAndTheRelayMessageComesAfterIt) {
  ASSERT_NO_FATAL_FAILURE(UseLanguage(false));
  NoticeThenRelayMessage("en");
}

TEST_P(StartNoticesRoadTest, InChineseTheNoticeStaysUntilAnsweredAndTheRelayMessageComesAfterIt) {
  ASSERT_NO_FATAL_FAILURE(UseLanguage(true));
  NoticeThenRelayMessage("sc");
}

// The saved password no longer opens the account: the login window says it
// was forgotten, and the keys answer that message. Return closes it and asks
// nothing more (no "input password first"); the password typed then logs in.
TEST_P(StartNoticesRoadTest, ReturnAnswersTheMessageThatTheSavedPasswordWasForgotten) {
  x_ = std::make_unique<XSession>(Managed());
  ASSERT_TRUE(x_->Ready()) << x_->Problem();
  // The account's password changed since the login was saved (as the users page changes it).
  std::string accounts = ReadFile(folder_.File("Config/UserInfo.xml"));
  const std::string saved = Md5(kPassword);
  const size_t account = accounts.find("<UserList>");
  ASSERT_NE(account, std::string::npos);
  const size_t digest = accounts.find(saved, account);
  ASSERT_NE(digest, std::string::npos);
  accounts.replace(digest, saved.size(), Md5("fresh"));
  std::ofstream(folder_.File("Config/UserInfo.xml"), std::ios::binary | std::ios::trunc) << accounts;

  const QString forgotten = LoadStringW(kMsgSavedPasswordStale);
  const QString inputFirst = LoadStringW(224);
  arguments_.clear();  // the saved login's automatic login, not the command line's (which takes the digest)
  ASSERT_NO_FATAL_FAILURE(LaunchProgram());
  uint32_t box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(forgotten)) != 0; }, 60000)) << "the login says so";
  Settled(x_->Geometry(box));
  x_->Key("Return");
  ASSERT_TRUE(WaitFor([&] { return FindMessageBox(forgotten) == 0; })) << "Return answers the message";
  const uint32_t login = x_->FindShown("Vemo", QSize(420, 300));
  ASSERT_NE(login, 0u) << "the login window stays";
  Settled(x_->Geometry(login).adjusted(-300, -200, 300, 200));
  EXPECT_EQ(FindMessageBox(inputFirst), 0u) << "and asks nothing more";
  EXPECT_EQ(LogCount("CResMsgDlg::ShowMsg(): a message waits"), 0);

  x_->Click(x_->Geometry(login).topLeft() + ControlRect(130, 1003).center());
  x_->StartTyping("fresh", 30);
  ASSERT_TRUE(WaitFor([&] { return x_->TypingDone(); }));
  x_->Key("Return");
  ASSERT_TRUE(LogHas("CVistarelDlg::CreateActiveDlg():End", 60000)) << "the password typed logs in";
}

INSTANTIATE_TEST_SUITE_P(Display, StartNoticesRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
