// What the main window and the system page do without a window: the import
// and export files, the upload progress, the upgrade session's rules, the
// hand-over of replies from the receive thread and save-all's acknowledgements.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <fstream>
#include <thread>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "harlen/link/main/config_transfer.h"
#include "harlen/link/main/nvr_reply_relay.h"
#include "harlen/link/main/save_acks.h"
#include "harlen/link/main/upgrade_session.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/protocol/nvr_request.h"
#include "platform/windows/wnd.h"

namespace {

// Keeps every message it receives, with a copy of a posted reply.
class Receiver : public QWidget, public CWnd {
 public:
  // The CWnd base is built over this same widget, so the handle that GetSafeHwnd() gives to the
  // code under test leads back to this receiver's OnMessage.
  Receiver() : CWnd(this) {}
  // Each message is kept with its wParam, in arrival order. For WM_NVR_REPLY the lParam points at
  // an NvrReply, which is copied here while the handler runs, so later checks read the receiver's
  // own copy.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({msg, wParam});
    if (msg == WM_NVR_REPLY) replies.push_back(*reinterpret_cast<const NvrReply*>(lParam));
    return 0;
  }
  std::vector<std::pair<UINT, WPARAM>> messages;
  std::vector<NvrReply> replies;
};

// Binary mode writes the bytes with no newline translation. The temporary stream closes at the end
// of the statement, so the file is complete before the next line reads it.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

// ".xml" is added unless the name already ends in ".xml" in any letter case. "nvr.xml.bak" ends in
// ".bak", so it still gets ".xml", and non-ASCII names are kept as typed.
TEST(ConfigFiles, ExportNameEndsInXmlOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/nvr", "/tmp/nvr.xml"},     {"/tmp/nvr.xml", "/tmp/nvr.xml"},
      {"/tmp/nvr.XML", "/tmp/nvr.XML"}, {"/tmp/nvr.xml.bak", "/tmp/nvr.xml.bak.xml"},
      {"/tmp/配置", "/tmp/配置.xml"},
  };
  for (const auto& [chosen, written] : cases) EXPECT_EQ(ExportFilePath(chosen), written) << chosen;
}

TEST(ConfigFiles, ImportAcceptsOnlyAWholeConfigurationThatFitsOneRequest) {
  TempFolder folder;
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n";
  Write(folder.File("good.xml"),
        declaration + "<nvr><usercfg><user username=\"\xB9\xDC\xC0\xED\" /></usercfg></nvr>");  // GBK name
  Write(folder.File("root.xml"), declaration + "<config><usercfg /></config>");
  Write(folder.File("broken.xml"), declaration + "<nvr><usercfg></nvr>");
  Write(folder.File("empty.xml"), "");
  // A text that prints just past what one SetConfig frame can carry.
  const size_t limit = NVRMC_SEND_BUFFER_SIZE - SetConfigFrameSize(0);
  // The attribute alone is `limit` bytes: the send buffer less a SetConfig frame with no text. The
  // markup around it pushes the printed text past one frame, so the read must give kTooLarge.
  std::string big = "<nvr><common name=\"";
  big += std::string(limit, 'x');
  big += "\" /></nvr>";
  Write(folder.File("big.xml"), big);

  struct Case {
    const char* file;
    ImportResult result;
  } cases[] = {
      {"good.xml", ImportResult::kOk},
      {"root.xml", ImportResult::kUnreadable},
      {"broken.xml", ImportResult::kUnreadable},
      {"empty.xml", ImportResult::kUnreadable},
      {"missing.xml", ImportResult::kUnreadable},
      {"big.xml", ImportResult::kTooLarge},
  };
  // Every failed read must leave `text` as it was, so a caller never sees half a configuration.
  for (const Case& c : cases) {
    std::string text = "untouched";
    EXPECT_EQ(ReadImportFile(folder.File(c.file), text), c.result) << c.file;
    if (c.result != ImportResult::kOk) {
      EXPECT_EQ(text, "untouched") << c.file;
    }
  }
  std::string text;
  // The text handed back is the document printed again, not the file's bytes: tab indents and a
  // closing newline, with the GBK bytes unchanged.
  ASSERT_EQ(ReadImportFile(folder.File("good.xml"), text), ImportResult::kOk);
  EXPECT_EQ(text,
            declaration + "<nvr>\n\t<usercfg>\n\t\t<user username=\"\xB9\xDC\xC0\xED\" />\n\t</usercfg>\n</nvr>\n")
      << "printed by TinyXML with a tab indent, the GBK bytes as they were";
}

TEST(ConfigFiles, ExportWritesTheBytesUnchangedAndReplacesAnOldFile) {
  TempFolder folder;
  const std::string path = folder.File("nvr.xml");
  Write(path, std::string(5000, 'o'));
  // Built with an explicit length of 16 (5 + 2 + 4 + 1 + 4), so the CRLF, the GBK bytes, the
  // embedded NUL and "tail" are all kept. The old 5000-byte file checks that the export cuts away
  // what lies beyond the new data.
  const std::string data = std::string("<nvr>\r\n\xC9\xE8\xB1\xB8\0tail", 16);
  ASSERT_TRUE(WriteExportFile(path, data));
  EXPECT_EQ(ReadFile(path), data);
  EXPECT_FALSE(WriteExportFile(folder.File("no/such/folder/nvr.xml"), data));
}

TEST(UpgradeProgress, PercentIsExactForFilesOfAnySize) {
  // Worked cases: 50 of 200 gives 25. For 1 of 3, 33.3 drops to 33. A start of 30,000,000 times
  // 100 is 3e9, past 2^31, so a 32-bit product would be wrong. A zero start, a zero size or a
  // negative start gives -1.
  struct Case {
    long long start, size;
    int percent;
  } cases[] = {
      {50, 200, 25},
      {30000000, 40000000, 75},          // 30 MB: start * 100 passes 2^31
      {3000000000LL, 4000000000LL, 75},  // files above 2 GB
      {1, 3, 33},
      {200, 200, 100},
      {250, 200, 100},  // more than the size: a full bar
      {0, 200, -1},
      {50, 0, -1},
      {-5, 200, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(UpgradePercent(c.start, c.size), c.percent) << c.start << "/" << c.size;
}

TEST(UpgradeSessionRules, StartCancelAndEventsFollowTheUpload) {
  Receiver page;
  UpgradeSession session;
  std::vector<std::pair<std::string, int>> calls;
  // A static pointer is used because the callback must be a captureless lambda that turns into a
  // plain function pointer, so it cannot capture `calls`.
  static std::vector<std::pair<std::string, int>>* record = nullptr;
  record = &calls;
  auto callback = [](const char* path, int op, void* user) -> int {
    record->push_back({path, op});
    EXPECT_EQ(user, reinterpret_cast<void*>(0x1234));
    return 0;
  };

  EXPECT_EQ(session.OnEvent(kUpgradeEventFinished, nullptr), 1) << "no page: nothing to show";
  EXPECT_FALSE(session.Start("/tmp/fw.bin")) << "no callback: nothing to do";
  session.AttachPage(page.GetSafeHwnd());
  session.SetCallback(callback, reinterpret_cast<void*>(0x1234));
  // Before any Start, a progress event returns 0 and posts nothing.
  EXPECT_EQ(session.OnEvent(kUpgradeEventProgress, "<p start=\"50\" filesize=\"200\"/>"), 0) << "no upload yet";
  EXPECT_FALSE(session.Start(""));
  EXPECT_TRUE(session.Start("/tmp/fw.bin"));
  EXPECT_FALSE(session.Start("/tmp/other.bin")) << "one upload at a time";
  // 50 of 200 is posted to the page as WM_UPGRADE_PROGRESS with 25.
  EXPECT_EQ(session.OnEvent(kUpgradeEventProgress, "<p start=\"50\" filesize=\"200\"/>"), 1);
  EXPECT_EQ(session.OnEvent(kUpgradeEventProgress, "<p start=\"50\"/>"), 0) << "no file size";
  EXPECT_EQ(session.OnEvent(kUpgradeEventProgress, "not xml"), 0);
  // A finish is posted as progress 100. Only the first finish of an upload returns 1.
  EXPECT_EQ(session.OnEvent(kUpgradeEventFinished, nullptr), 1);
  EXPECT_EQ(session.OnEvent(kUpgradeEventFinished, nullptr), 0) << "finished twice";
  EXPECT_TRUE(session.Start("/tmp/fw.bin"));
  EXPECT_TRUE(session.Cancel());
  EXPECT_FALSE(session.Cancel());
  EXPECT_TRUE(session.Start("/tmp/fw.bin"));
  EXPECT_EQ(session.OnEvent(kUpgradeEventFailed, nullptr), 1);
  EXPECT_FALSE(session.Uploading()) << "a failed upload is over: the next one may start";
  // An unknown event returns 1 but posts nothing; the list below has only three messages.
  EXPECT_EQ(session.OnEvent(99, nullptr), 1);
  // Posted messages are delivered only here, so page.messages is checked after this call.
  QApplication::processEvents();

  // Each accepted Start calls the callback with op 1, and the Cancel calls it with -101. Refused
  // Starts call nothing.
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, int>>{
                       {"/tmp/fw.bin", 1}, {"/tmp/fw.bin", 1}, {"/tmp/fw.bin", -101}, {"/tmp/fw.bin", 1}}));
  EXPECT_EQ(page.messages, (std::vector<std::pair<UINT, WPARAM>>{
                               {WM_UPGRADE_PROGRESS, 25}, {WM_UPGRADE_PROGRESS, 100}, {WM_UPGRADE_FAILED, 0}}));
  session.DetachPage(page.GetSafeHwnd());
  EXPECT_FALSE(session.HasPage());
}

TEST(UpgradeSessionRules, EventsFromTheHostsThreadReachThePage) {
  Receiver page;
  UpgradeSession session;
  session.AttachPage(page.GetSafeHwnd());
  session.SetCallback([](const char*, int, void*) { return 0; }, nullptr);
  ASSERT_TRUE(session.Start("fw.bin"));
  std::thread host([&] {
    // Ten steps of 400,000,000 over 4,000,000,000 give 10 to 100 percent, all above 2^31, then the
    // finish adds a second 100.
    for (long long done = 400000000; done <= 4000000000LL; done += 400000000) {
      session.OnEvent(kUpgradeEventProgress,
                      ("<p start=\"" + std::to_string(done) + "\" filesize=\"4000000000\" />").c_str());
    }
    session.OnEvent(kUpgradeEventFinished, nullptr);
  });
  host.join();
  QApplication::processEvents();
  std::vector<WPARAM> values;
  for (const auto& [msg, value] : page.messages) values.push_back(value);
  EXPECT_EQ(values, (std::vector<WPARAM>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
}

TEST(ReplyRelay, CopiesEveryReplyWithItsStatusToTheWindow) {
  Receiver window;
  // The 7 given here comes back as the wParam of every WM_NVR_REPLY.
  NvrReplyRelay relay(window.GetSafeHwnd(), 7);
  std::thread receive([&] {
    std::string text = "<nvr />";
    // The arguments are command, status, argument, data, length and the relay as user pointer. The
    // overwrite after the call checks that the reply's data was copied during the call.
    NvrReplyRelay::Callback(4391, 0, 0, text.c_str(), static_cast<int>(text.size()), &relay);
    text.assign(text.size(), 'X');  // the link clears its buffer after the call
    NvrReplyRelay::Callback(4391, 1, 0, "<refused />", 11, &relay);
    // A null data pointer yields a reply with hasData false. The last call has no relay and posts
    // nothing.
    NvrReplyRelay::Callback(4383, 0, -1, nullptr, 0, &relay);
    NvrReplyRelay::Callback(4391, 0, 0, "<x />", 5, nullptr);
  });
  receive.join();
  QApplication::processEvents();
  ASSERT_EQ(window.replies.size(), 3u) << "a refusal reaches the window too; without a relay nothing goes";
  EXPECT_EQ(window.messages[0], std::make_pair(WM_NVR_REPLY, WPARAM{7}));
  EXPECT_EQ(window.replies[0].data, "<nvr />");
  EXPECT_EQ(window.replies[0].argument, 0);
  EXPECT_EQ(window.replies[1].status, 1);
  EXPECT_EQ(window.replies[1].data, "<refused />");
  EXPECT_EQ(window.replies[2].command, 4383);
  EXPECT_FALSE(window.replies[2].hasData);
}

TEST(SaveAcks, AcknowledgementsAnswerTheSectionsInTheOrderSent) {
  using Sections = std::vector<int>;
  SaveAcks acks;
  SaveOutcome notSent;
  notSent.unread = {17};
  // Sections 6, 12 and 2 go out on connection 1. Acks with status 0 take a section and status 1
  // refuses it, in the order sent: 6 taken, 12 refused, and the ack for 2 is the last one and
  // returns true. Section 17 comes in as unread from `notSent`.
  acks.Begin({6, 12, 2}, notSent, 1);
  EXPECT_TRUE(acks.Pending());
  EXPECT_FALSE(acks.OnAck(0, 1));
  EXPECT_FALSE(acks.OnAck(1, 1));
  EXPECT_FALSE(acks.OnAck(1, 2)) << "an acknowledgement of another connection answers nothing sent on this one";
  EXPECT_TRUE(acks.OnAck(0, 1)) << "the last one awaited";
  EXPECT_FALSE(acks.OnAck(1, 1)) << "nothing awaited: an unsolicited acknowledgement changes nothing";
  EXPECT_EQ(acks.Outcome().refused, Sections{12});
  EXPECT_EQ(acks.Outcome().unread, Sections{17});
  EXPECT_FALSE(acks.Outcome().AllTaken());

  // A save whose wait ran out: its late acknowledgements are passed over, not taken for the next save's.
  acks.Begin({6, 12}, {}, 1);
  // Section 6 is taken, so the expiry leaves only 12 as unanswered.
  EXPECT_FALSE(acks.OnAck(0, 1));
  acks.Expire();
  EXPECT_FALSE(acks.Pending());
  EXPECT_EQ(acks.Outcome().unanswered, Sections{12});
  // Still on connection 1, the one ack owed by the expired save is passed over before 1 and 8 are
  // answered.
  acks.Begin({1, 8}, {}, 1);
  EXPECT_FALSE(acks.OnAck(1, 1)) << "the late refusal of 12";
  EXPECT_FALSE(acks.OnAck(0, 1));
  EXPECT_TRUE(acks.OnAck(0, 1));
  EXPECT_TRUE(acks.Outcome().AllTaken());

  // A new connection owes nothing of the old one.
  acks.Begin({6}, {}, 1);
  acks.Expire();
  // Connection 2 owes nothing from connection 1's expired save, so its first ack answers section
  // 2, refusing it.
  acks.Begin({2}, {}, 2);
  EXPECT_TRUE(acks.OnAck(1, 2));
  EXPECT_EQ(acks.Outcome().refused, Sections{2});
}
