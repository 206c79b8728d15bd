// Save-all against NVRs that do not send their configuration or do not take
// it: a configuration that never arrived is reported and never sent, and OK
// reports "保存成功" only when the NVR took every section, else which sections
// it refused, which could not be sent, which it did not answer in time and
// which were never read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QStringList>
#include <memory>
#include <string>

#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/harlen_api.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/field_text.h"
#include "link_fixture.h"
#include "main/embedded_window_fixture.h"
#include "records_fixture.h"

namespace {

// The windows' waits for the configuration and the acknowledgements,
// shortened only where the NVR never answers, so that they run out soon.
constexpr int kShortWaitMs = 1500;

const QString kUnread = QStringLiteral("未能从NVR读取配置！");
const QString kNothingSaved = QStringLiteral("未能从NVR读取配置，未保存任何配置！");
const QString kUnanswered = QStringLiteral("NVR没有在等待时间内应答以下配置，可能已经接受：\n");
const QString kReadingAgain = QStringLiteral("正在重新从NVR读取配置，读取之前不保存任何配置。");

class SaveAllWindow : public EmbeddedWindowTest {
 protected:
  // Shown against a working NVR until its configuration is in the records,
  // then hidden, as the host does before it shows another NVR.
  void LoadFromAnotherNvr() {
    FakeNvrProcess other;
    ASSERT_TRUE(other.Ready());
    ClearRecord(g_UserCfg);
    ASSERT_TRUE(Show(other));
    ASSERT_TRUE(WaitFor([] { return g_UserCfg.count > 0; }));
    ASSERT_EQ(HL_HideConfigByVemo(), 1);
  }
  // Every request the window sent so far has reached the NVR: a status query
  // sent now goes out on the same connection after them. The NVR's log is
  // left as it is, so that what came before the query is still counted.
  void Fence(FakeNvrProcess& nvr) {
    ASSERT_TRUE(WaitFor([&] { return g_pDlgMain->GetLink()->QueryStatus(NVRMC_STATUS_CODERATE) == 0; }));
    ASSERT_EQ(nvr.Take("CTRL 4098"), "CTRL 4098");
  }
};

struct Fault {
  const char* name;
  QStringList mode;
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

class ConfigNeverRead : public SaveAllWindow, public ::testing::WithParamInterface<Fault> {};

}  // namespace

// The records still hold another NVR's configuration: none of it may reach this one.
TEST_P(ConfigNeverRead, IsReportedAndOkSendsNothing) {
  LoadFromAnotherNvr();
  CDlgMain::SetReplyWaits(kShortWaitMs, 0);
  FakeNvrProcess nvr(0, GetParam().mode);
  ASSERT_TRUE(nvr.Ready());
  ASSERT_TRUE(Show(nvr));
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(), QStringList{kUnread});

  nvr.Command("clear");
  ClickOk();
  ASSERT_NO_FATAL_FAILURE(Fence(nvr));
  EXPECT_EQ(nvr.Count("SET"), 0);
  EXPECT_EQ(answerer.Messages(), (QStringList{kUnread, kNothingSaved}));
}

INSTANTIATE_TEST_SUITE_P(Nvrs, ConfigNeverRead,
                         ::testing::Values(Fault{"silent", {"--mode", "silent"}},
                                           Fault{"refusing", {"--mode", "status", "1"}},
                                           Fault{"oversize", {"--mode", "oversize"}},
                                           Fault{"no_text_item", {"--mode", "missing", "20"}},
                                           Fault{"no_section_item", {"--mode", "missing", "19"}},
                                           Fault{"text_past_the_frame", {"--mode", "badlength"}},
                                           Fault{"no_section_in_the_text",
                                                 {"--mode", "without", "channelcfg", "networkparam", "systemparam",
                                                  "systemmanage", "usercfg", "common", "AlarmLinkage"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that carries no text is reported as soon as it comes, as a refused
// one is: the window does not wait out its time for the configuration (made
// far longer here than the test waits for the message).
TEST_F(SaveAllWindow, AConfigurationReplyWithoutItsTextIsReportedAtOnce) {
  LoadFromAnotherNvr();
  CDlgMain::SetReplyWaits(3600 * 1000, 0);
  FakeNvrProcess nvr(0, {"--mode", "missing", "20"});
  ASSERT_TRUE(nvr.Ready());
  ASSERT_TRUE(Show(nvr));
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(), QStringList{kUnread});
  EXPECT_FALSE(g_pDlgMain->LoadedSections().Any());
}

TEST_F(SaveAllWindow, SectionsMissingFromTheConfigurationAreNeitherSentNorReportedSaved) {
  LoadFromAnotherNvr();
  FakeNvrProcess nvr(0, {"--mode", "without", "usercfg", "networkparam"});
  ASSERT_TRUE(nvr.Ready());
  ASSERT_TRUE(Show(nvr));
  ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Has(6); }));
  nvr.Command("clear");
  ClickOk();
  for (const char* section : {"6", "2", "1", "8"}) {
    const std::string set = nvr.Take("SET ");
    EXPECT_EQ(set.substr(0, set.rfind(' ')), std::string("SET ") + section);
  }
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(nvr.Count("SET "), 0);
  // What was saved, then what was not.
  EXPECT_EQ(
      answerer.Messages(),
      QStringList{QStringLiteral("以下配置已保存到NVR：\n通道配置、系统参数、常规配置、报警联动\n\n"
                                 "以下配置未能从NVR读取，未保存：\n网络参数、DDNS、NTP、邮件、管理平台、用户信息")});
}

TEST_F(SaveAllWindow, RefusedSectionsAreNamedAndKeepTheEdits) {
  FakeNvrProcess nvr(0, {"--mode", "refuse", "12", "17"});
  ASSERT_TRUE(nvr.Ready());
  ASSERT_TRUE(Show(nvr));
  ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Has(17); }));
  CopyFieldText(g_UserCfg.users[1].username, "edited");
  CopyFieldText(g_NtpCfg.server, "time.example.org");
  ClickOk();
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(),
            QStringList{QStringLiteral("以下配置已保存到NVR：\n通道配置、DDNS、NTP、邮件、管理平台、系统参数、"
                                       "常规配置、报警联动\n\nNVR拒绝了以下配置：\n网络参数、用户信息")});
  EXPECT_EQ(FieldText(g_UserCfg.users[1].username), "edited") << "the edit stays in the window";

  // The NVR takes them now: OK sends the same edits again, and only then says "保存成功".
  nvr.Command("mode normal");
  answerer.Clear();
  ClickOk();
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("保存成功")});
  Records stored;
  ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr.Port()), stored.Refs()));
  EXPECT_EQ(FieldText(stored.users->users[1].username), "edited");
  EXPECT_EQ(FieldText(stored.ntp->server), "time.example.org");
}

// The NVR takes a save and answers it only after the wait: the sections are
// said as not answered (the NVR may have taken them), never as not saved, and
// the whole configuration is read again; until it came OK sends nothing, and
// then the pages show what the NVR took. The late answers are passed over.
TEST_F(SaveAllWindow, AcknowledgementsThatComeTooLateAreSaidAsSuchAndTheNvrIsReadAgain) {
  FakeNvrProcess nvr(0, {"--mode", "hold", "4382"});  // stores each section, holds its acknowledgement back
  ASSERT_TRUE(nvr.Ready());
  CDlgMain::SetReplyWaits(0, kShortWaitMs);
  ASSERT_TRUE(Show(nvr));
  ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Has(14); }));
  CopyFieldText(g_NtpCfg.server, "time.example.org");
  ClickOk();
  EXPECT_FALSE(g_pDlgMain->GetDlgItem(IDOK)->isEnabled()) << "no second save while the first is awaited";
  ASSERT_FALSE(nvr.Take("SET 8").empty()) << "every section went out";
  ASSERT_EQ(nvr.Command("mode hold 4390"), "OK");  // the reading again is answered after them
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(), QStringList{kUnanswered + kEverySection + QStringLiteral("\n\n") + kReadingAgain});
  EXPECT_EQ(nvr.Take("GET 0"), "GET 0") << "the NVR is read again";
  EXPECT_TRUE(g_pDlgMain->GetDlgItem(IDOK)->isEnabled());

  ASSERT_NO_FATAL_FAILURE(Fence(nvr));  // the first save's sections are all in the log
  nvr.Command("clear");
  ClickOk();
  ASSERT_NO_FATAL_FAILURE(Fence(nvr));
  EXPECT_EQ(nvr.Count("SET"), 0) << "nothing is sent before the NVR was read again";
  EXPECT_EQ(answerer.Messages().back(), kNothingSaved);

  g_NtpCfg.server[0] = '\0';
  ASSERT_EQ(nvr.Command("mode normal"), "OK");
  ASSERT_EQ(nvr.Command("release"), "OK 11");
  ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Any(); }));
  EXPECT_EQ(FieldText(g_NtpCfg.server), "time.example.org") << "the NVR took it";
  answerer.Clear();
  ClickOk();
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("保存成功")}) << "the late answers were passed over";
}
