// Sections that an NVR sends with one element missing, or one value that its
// field cannot hold, through the stand-alone window: the odd field alone is
// shown as not read (its control empty, disabled, said in its tooltip and in
// the line under the pages), every other field is shown as the NVR sent it,
// an OK with no edit leaves the NVR as it was, an edit of another field
// reaches the NVR, and the odd field goes back as the NVR had it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <iterator>
#include <string>

#include "fake_nvr_process.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/main/save_report.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/pages/alarm/dlg_alarm_config.h"
#include "harlen/pages/channels/dlg_rec_param.h"
#include "harlen/pages/device/dlg_dev_param_config.h"
#include "harlen/pages/device/dlg_holiday_config.h"
#include "harlen/pages/network/dlg_manage_plt_set.h"
#include "harlen/pages/network/dlg_net_advanced.h"
#include "harlen/pages/network/dlg_net_config.h"
#include "harlen/pages/users/dlg_userinfo_config.h"
#include "link_fixture.h"
#include "list_mutations.h"
#include "nvr_config_diff.h"
#include "pages/stand_alone_window.h"
#include "support/modal_answerer.h"
#include "support/modal_driver.h"

namespace {

using Net = CDlgNetConfig;
using Dev = CDlgDevParamConfig;
constexpr int kDeviceTab = 0;
constexpr int kNetworkTab = 2;
constexpr int kAlarmTab = 6;
constexpr int kUsersTab = 7;
constexpr int kRecordTab = 8;
constexpr int kHolidayTab = 9;

// The NVR's whole configuration changed by `make`, made the NVR's as an
// import makes it: the configuration the NVR then sends ("" when it did not take it).
std::string GiveChanged(int port, void (*make)(TiXmlElement* root)) {
  TiXmlDocument doc;
  if (!ParseNvrWholeConfig(port, doc)) return {};
  make(doc.RootElement());
  return GiveNvrSection(port, NVR_SECTION_ALL, list_mutations::Printed(doc)) ? NvrWholeConfig(port) : std::string();
}

TiXmlElement* At(TiXmlElement* root, std::initializer_list<const char*> path) {
  TiXmlElement* e = root;
  for (const char* step : path) e = e != nullptr ? e->FirstChildElement(step) : nullptr;
  return e;
}

void Remove(TiXmlElement* root, std::initializer_list<const char*> path) {
  TiXmlElement* e = At(root, path);
  ASSERT_NE(e, nullptr);
  e->Parent()->RemoveChild(e);
}

CRgbDialog* Page(int tab) {
  g_pDlgMain->GetTab()->setCurrentIndex(tab);
  return g_pDlgMain->GetPage(tab);
}

QString TextOf(const QWidget* control) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked() ? "checked" : "unchecked";
  return {};
}

// Blanked: disabled, empty, and said to be not read.
void ExpectBlanked(CWnd* wnd, int id) {
  SCOPED_TRACE("control " + std::to_string(id));
  const QWidget* control = wnd->GetDlgItem(id);
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->isEnabled());
  EXPECT_TRUE(NotReadControls::IsBlanked(control));
  const QString text = TextOf(control);
  EXPECT_TRUE(text.isEmpty() || text == "unchecked") << text.toStdString();
  EXPECT_EQ(control->toolTip(), harlenres::LoadString(IDS_NOT_READ));
}

QString LineUnderThePages() {
  const auto* line = qobject_cast<const QLabel*>(g_pDlgMain->GetDlgItem(CDlgMain::IDC_STATIC_NOT_READ));
  return line != nullptr ? line->text() : QStringLiteral("(no line)");
}

struct OddForm {
  const char* name;
  void (*make)(TiXmlElement* root);  // the NVR's whole configuration made odd
  int tab;                           // the page that shows the section
  int blanked;                       // the control of the odd field (0: no page shows it)
  int shown;                         // a control of another field, shown as the NVR sent it
  const char* shownText;
  int section;                         // the section read in part, named in the line when a page shows the odd field
  std::function<void()> edit;          // an edit of another field of that section, by the controls
  void (*expect)(TiXmlElement* root);  // what the edit makes of the NVR's configuration
};

void TypeInto(int tab, int id, const QString& text) { Type(Page(tab), id, text); }

// The usual edit of the network section: the device port.
const auto kEditDevicePort = [] { TypeInto(kNetworkTab, Net::IDC_EDIT_PORT, QStringLiteral("40002")); };
void DevicePortEdited(TiXmlElement* root) {
  At(root, {"networkparam", "network", "interface"})->SetAttribute("svrport", 40002);
}
// And of the device section: its name.
const auto kEditDeviceName = [] { TypeInto(kDeviceTab, Dev::IDC_EDIT_NAME, QStringLiteral("Gate NVR")); };
void DeviceNameEdited(TiXmlElement* root) { At(root, {"systemparam", "devicecfg"})->SetAttribute("name", "Gate NVR"); }

void SetInterface(TiXmlElement* root, const char* name, const char* value) {
  At(root, {"networkparam", "network", "interface"})->SetAttribute(name, value);
}

const OddForm kOddForms[] = {
    {"HttpPort65535", [](TiXmlElement* r) { SetInterface(r, "httpport", "65535"); }, kNetworkTab, 0, Net::IDC_EDIT_HTTP,
     "65535", 0, kEditDevicePort, DevicePortEdited},
    {"HttpPort65536", [](TiXmlElement* r) { SetInterface(r, "httpport", "65536"); }, kNetworkTab, Net::IDC_EDIT_HTTP,
     Net::IDC_EDIT_IP, "192.168.1.100", NVR_SECTION_NETWORK, kEditDevicePort, DevicePortEdited},
    {"DevicePort0", [](TiXmlElement* r) { SetInterface(r, "svrport", "0"); }, kNetworkTab, Net::IDC_EDIT_PORT,
     Net::IDC_EDIT_HTTP, "80", NVR_SECTION_NETWORK,
     [] { TypeInto(kNetworkTab, Net::IDC_EDIT_HTTP, QStringLiteral("8080")); },
     [](TiXmlElement* r) { SetInterface(r, "httpport", "8080"); }},
    {"CardType7", [](TiXmlElement* r) { SetInterface(r, "cardtype", "7"); }, kNetworkTab, Net::IDC_COMBO_CARD,
     Net::IDC_EDIT_MASK, "255.255.255.0", NVR_SECTION_NETWORK, kEditDevicePort, DevicePortEdited},
    {"NoDns1",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "DNS1"});
     },
     kNetworkTab, 0, Net::IDC_EDIT_IP, "192.168.1.100", 0,
     [] {
       // The advanced window shows the DNS addresses: the first not read, the second as sent.
       OnNextModal<CDlgNetAdvanced>([](CDlgNetAdvanced* dlg) {
         ExpectBlanked(dlg, CDlgNetAdvanced::IDC_EDIT_DNS1);
         EXPECT_EQ(TextOf(dlg->GetDlgItem(CDlgNetAdvanced::IDC_EDIT_DNS2)), "8.8.8.8");
         Click(dlg, IDOK);
       });
       CDlgNetAdvanced advanced(Page(kNetworkTab));
       EXPECT_EQ(advanced.DoModal(), IDOK);
       kEditDevicePort();
     },
     DevicePortEdited},
    {"NoDns2",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "DNS2"});
     },
     kNetworkTab, 0, Net::IDC_EDIT_MULTICAST, "239.255.42.42", 0, kEditDevicePort, DevicePortEdited},
    {"NoMulticast",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "MULTICAST"});
     },
     kNetworkTab, Net::IDC_EDIT_MULTICAST, Net::IDC_EDIT_GATEWAY, "192.168.1.1", NVR_SECTION_NETWORK, kEditDevicePort,
     DevicePortEdited},
    {"InterfaceWithoutIp",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "interface", "IP"});
     },
     kNetworkTab, Net::IDC_EDIT_IP, Net::IDC_EDIT_MASK, "255.255.255.0", NVR_SECTION_NETWORK, kEditDevicePort,
     DevicePortEdited},
    {"InterfaceWithoutMask",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "interface", "MASK"});
     },
     kNetworkTab, Net::IDC_EDIT_MASK, Net::IDC_EDIT_IP, "192.168.1.100", NVR_SECTION_NETWORK, kEditDevicePort,
     DevicePortEdited},
    {"InterfaceWithoutGateway",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "interface", "GW"});
     },
     kNetworkTab, Net::IDC_EDIT_GATEWAY, Net::IDC_EDIT_IP, "192.168.1.100", NVR_SECTION_NETWORK, kEditDevicePort,
     DevicePortEdited},
    {"InterfaceWithoutHw",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "interface", "HW"});
     },
     kNetworkTab, Net::IDC_EDIT_MAC, Net::IDC_EDIT_IP, "192.168.1.100", NVR_SECTION_NETWORK, kEditDevicePort,
     DevicePortEdited},
    {"NoInterface",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "network", "interface"});
     },
     kNetworkTab, Net::IDC_EDIT_IP, Net::IDC_EDIT_MULTICAST, "239.255.42.42", NVR_SECTION_NETWORK,
     [] { TypeInto(kNetworkTab, Net::IDC_EDIT_MULTICAST, QStringLiteral("239.255.42.43")); },
     [](TiXmlElement* r) {
       TiXmlElement* multicast = At(r, {"networkparam", "network", "MULTICAST"});
       multicast->SetAttribute("ipv4", "239.255.42.43");
       multicast->SetAttribute("ipv6", "239.255.42.43");
     }},
    {"SystemParamWithoutSystemInfo",
     [](TiXmlElement* r) {
       Remove(r, {"systemparam", "systeminfo"});
     },
     kDeviceTab, Dev::IDC_EDIT_MAINVER, Dev::IDC_EDIT_SERIAL, "NVR20240001", NVR_SECTION_SYSTEMPARAM, kEditDeviceName,
     DeviceNameEdited},
    {"SystemParamWithoutDeviceCfg",
     [](TiXmlElement* r) {
       Remove(r, {"systemparam", "devicecfg"});
     },
     kDeviceTab, Dev::IDC_EDIT_NAME, Dev::IDC_EDIT_HWVER, "HW-A2", NVR_SECTION_SYSTEMPARAM,
     [] { Click(Page(kDeviceTab), Dev::IDC_CHECK_DST); },
     [](TiXmlElement* r) {
       At(r, {"systemparam", "SummerTime"})->SetAttribute("enable", 0);
     }},
    {"SummerTimeWithoutStart",
     [](TiXmlElement* r) {
       Remove(r, {"systemparam", "SummerTime", "start"});
     },
     kDeviceTab, Dev::IDC_COMBO_START_MONTH, Dev::IDC_COMBO_END_MONTH, "11", NVR_SECTION_SYSTEMPARAM, kEditDeviceName,
     DeviceNameEdited},
    {"ManageHostsWithoutMobile",
     [](TiXmlElement* r) {
       Remove(r, {"networkparam", "managehosts", "mobile"});
     },
     kNetworkTab, 0, Net::IDC_EDIT_IP, "192.168.1.100", 0,
     [] {
       OnNextModal<CDlgManagePltSet>([](CDlgManagePltSet* dlg) {
         for (int id : {CDlgManagePltSet::IDC_CHECK_MOBILE, CDlgManagePltSet::IDC_EDIT_MOBILE_IP,
                        CDlgManagePltSet::IDC_EDIT_MOBILE_PORT}) {
           ExpectBlanked(dlg, id);
         }
         EXPECT_EQ(TextOf(dlg->GetDlgItem(CDlgManagePltSet::IDC_EDIT_IPVS_IP)), "10.0.0.5");
         Type(dlg, CDlgManagePltSet::IDC_EDIT_IPVS_PORT, QStringLiteral("5061"));
         Click(dlg, IDOK);
       });
       Click(Page(kNetworkTab), Net::IDC_BTN_PLATFORM);
       EXPECT_TRUE(WaitFor([] { return g_ManageHostsCfg.ipvs.port == 5061; }));
     },
     [](TiXmlElement* r) {
       At(r, {"networkparam", "managehosts", "ipvs"})->SetAttribute("port", 5061);
     }},
    {"CommonWithoutHoliday",
     [](TiXmlElement* r) {
       Remove(r, {"common", "Holiday"});
     },
     kHolidayTab, CDlgHolidayConfig::IDC_BTN_ADD, 0, nullptr, NVR_SECTION_COMMON,
     [] { Click(Page(kDeviceTab), Dev::IDC_CHECK_IPCTIME); },
     [](TiXmlElement* r) {
       At(r, {"common", "setipctime"})->SetAttribute("enable", 0);
     }},
    {"CommonWithoutSetIpcTime",
     [](TiXmlElement* r) {
       Remove(r, {"common", "setipctime"});
     },
     kDeviceTab, Dev::IDC_CHECK_IPCTIME, Dev::IDC_EDIT_NAME, "录像机一号", NVR_SECTION_COMMON,
     [] {
       auto* list = DlgItem<QTreeWidget>(Page(kHolidayTab), CDlgHolidayConfig::IDC_LIST);
       ASSERT_EQ(list->topLevelItemCount(), 3);
       list->setCurrentItem(list->topLevelItem(2));
       Click(Page(kHolidayTab), CDlgHolidayConfig::IDC_BTN_DELETE);
       EXPECT_EQ(g_CommonCfg.holidayCount, 2u);
     },
     [](TiXmlElement* r) {
       TiXmlElement* holiday = At(r, {"common", "Holiday"});
       holiday->RemoveChild(list_mutations::Rows(holiday, "period").back());
       holiday->SetAttribute("row", 2);
     }},
    {"RecordConfigWithoutRecordParam",
     [](TiXmlElement* r) {
       Remove(r, {"channelcfg", "RecordConfig", "RecordParam"});
     },
     kRecordTab, CDlgRecParam::IDC_CHECK_RECORD, CDlgRecParam::IDC_EDIT_INTERVAL, "5", NVR_SECTION_CHANNELCFG,
     [] { TypeInto(kRecordTab, CDlgRecParam::IDC_EDIT_INTERVAL, QStringLiteral("30")); },
     [](TiXmlElement* r) {
       At(r, {"channelcfg", "RecordConfig", "PictureParam", "Config"})->SetAttribute("interval", 30);
     }},
    {"AlarmLinkageWithoutInputs",
     [](TiXmlElement* r) {
       Remove(r, {"AlarmLinkage", "InputAlarm"});
     },
     kAlarmTab, CDlgAlarmConfig::IDC_CHECK_HANDLE, 0, nullptr, NVR_SECTION_ALARMLINKAGE,
     [] { Click(Page(kAlarmTab), CDlgAlarmConfig::IDC_CHECK_MONITOR); },
     [](TiXmlElement* r) {
       TiXmlElement* entry = At(r, {"AlarmLinkage", "SysAlarm", "AlarmEntry"});
       int monitor = 0;
       entry->QueryIntAttribute("MonitorAlarm", &monitor);
       entry->SetAttribute("MonitorAlarm", monitor == 0 ? 1 : 0);
     }},
};

class OddFieldRoundTrip : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(OddFieldRoundTrip, TheOddFieldIsShownAsNotReadAndGoesBackAsTheNvrHadIt) {
  const OddForm& form = kOddForms[GetParam()];
  ModalAnswerer answerer;                    // a message would be a save not taken whole
  answerer.AnswerMessage(QMessageBox::Yes);  // a holiday's deletion
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  const std::string start = GiveChanged(nvr.Port(), form.make);
  ASSERT_FALSE(start.empty());
  StandAloneWindow window(nvr.Port());

  ASSERT_TRUE(window.Open());
  CRgbDialog* page = Page(form.tab);
  if (form.blanked != 0) {
    ExpectBlanked(page, form.blanked);
    EXPECT_TRUE(LineUnderThePages().contains(harlenres::LoadString(IDS_MSG_FIELDS_NOT_READ)));
    EXPECT_TRUE(LineUnderThePages().contains(SectionNamesText({form.section})));
  }
  if (form.shown != 0) {
    const QWidget* shown = page->GetDlgItem(form.shown);
    EXPECT_TRUE(shown->isEnabled());
    EXPECT_EQ(TextOf(shown), QString::fromUtf8(form.shownText));
  }
  // Every section is read (the odd one in part), and the other pages say nothing.
  for (int section : {NVR_SECTION_CHANNELCFG, NVR_SECTION_NETWORK, NVR_SECTION_DDNS, NVR_SECTION_NTP, NVR_SECTION_EMAIL,
                      NVR_SECTION_MANAGEHOSTS, NVR_SECTION_SYSTEMPARAM, NVR_SECTION_USERCFG, NVR_SECTION_COMMON,
                      NVR_SECTION_ALARMLINKAGE}) {
    EXPECT_TRUE(g_pDlgMain->LoadedSections().Has(section)) << section;
  }
  EXPECT_EQ(FieldText(g_DdnsCfg.domainname), "ddns.example.net") << "a section after the odd one is read";
  Page(kUsersTab);
  EXPECT_EQ(LineUnderThePages(), QString());

  EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
  EXPECT_EQ(SectionsThatDiffer(start, NvrWholeConfig(nvr.Port())), "") << "an OK with no edit";

  ASSERT_TRUE(window.Open());
  form.edit();
  answerer.Clear();
  EXPECT_TRUE(window.Save()) << answerer.Messages().join('|').toStdString();
  TiXmlDocument expected;
  expected.Parse(start.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  ASSERT_FALSE(expected.Error());
  form.expect(expected.RootElement());
  EXPECT_EQ(SectionsThatDiffer(list_mutations::Printed(expected), NvrWholeConfig(nvr.Port())), "")
      << "the edit reached the NVR, and nothing else changed";
  EXPECT_TRUE(answerer.Messages().isEmpty()) << answerer.Messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(OneElementOrValue, OddFieldRoundTrip, ::testing::Range<size_t>(0, std::size(kOddForms)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kOddForms[info.param].name);
                         });

// A section that cannot be read at all shows so on its pages: its controls
// empty and disabled, and the line under the pages names it. The sections
// after it are read and shown as the NVR sent them.
TEST(NotReadSections, AreShownDisabledWithTheLineAndTheOthersAsSent) {
  ModalAnswerer answerer;
  FakeNvrProcess nvr(0, {"--mode", "without", "DDNS", "usercfg"});
  ASSERT_TRUE(nvr.Ready());
  StandAloneWindow window(nvr.Port());
  ASSERT_TRUE(window.Open());

  CRgbDialog* network = Page(kNetworkTab);
  for (int id : {Net::IDC_CHECK_DDNS, Net::IDC_EDIT_DDNS_DOMAIN, Net::IDC_EDIT_DDNS_PORT, Net::IDC_EDIT_DDNS_USER,
                 Net::IDC_EDIT_DDNS_PASSWORD}) {
    ExpectBlanked(network, id);
  }
  const QString line = LineUnderThePages();
  EXPECT_TRUE(line.startsWith(harlenres::LoadString(IDS_MSG_SECTIONS_NOT_READ))) << line.toStdString();
  EXPECT_TRUE(line.endsWith(SectionNamesText({NVR_SECTION_DDNS}))) << line.toStdString();
  // NTP and e-mail come after DDNS: read, shown and editable.
  EXPECT_EQ(TextOf(network->GetDlgItem(Net::IDC_EDIT_NTP_SERVER)), QStringLiteral("pool.ntp.org"));
  EXPECT_TRUE(network->GetDlgItem(Net::IDC_CHECK_NTP)->isEnabled());
  EXPECT_TRUE(network->GetDlgItem(Net::IDC_EDIT_MAIL_SERVER)->isEnabled());
  // The DDNS switch stays off under its enable rule: a click would be its own.
  Click(network, Net::IDC_CHECK_NTP);
  Click(network, Net::IDC_CHECK_NTP);
  EXPECT_FALSE(network->GetDlgItem(Net::IDC_EDIT_DDNS_DOMAIN)->isEnabled());

  CRgbDialog* users = Page(kUsersTab);
  ExpectBlanked(users, CDlgUserinfoConfig::IDC_BTN_ADD);
  EXPECT_FALSE(users->GetDlgItem(CDlgUserinfoConfig::IDC_LIST_USERS)->isEnabled());
  EXPECT_TRUE(LineUnderThePages().endsWith(SectionNamesText({NVR_SECTION_USERCFG})));
  EXPECT_TRUE(users->GetDlgItem(CDlgUserinfoConfig::IDC_BTN_REFRESH)->isEnabled()) << "the online users are a status";
  Page(kDeviceTab);
  EXPECT_EQ(LineUnderThePages(), QString());
}

// Until the configuration is read, and for another NVR that does not send
// it, the pages show nothing as the NVR's: not the earlier NVR's values, nor
// zeros. Once it is read, they are shown again with the enable states their rules give.
namespace {

class EmbeddedWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    HL_Release();
    g_bHarlenInited = false;
  }
};

}  // namespace

TEST_F(EmbeddedWindow, PagesShowNothingAsTheNvrsUntilItsConfigurationIsRead) {
  ModalAnswerer answerer;
  FakeNvrProcess first;
  FakeNvrProcess second(0, {"--mode", "unanswered", "4390"});
  ASSERT_TRUE(first.Ready());
  ASSERT_TRUE(second.Ready());
  QWidget host;
  host.resize(900, 700);
  host.show();
  char user[6] = "admin";
  const std::string address = "127.0.0.1";
  ASSERT_EQ(
      HL_ShowConfigByVemo(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(first.Port()), &host),
      1);
  ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Has(NVR_SECTION_ALARMLINKAGE); }));
  Settle();
  CRgbDialog* network = Page(kNetworkTab);
  EXPECT_EQ(TextOf(network->GetDlgItem(Net::IDC_EDIT_IP)), "192.168.1.100");
  EXPECT_EQ(network->GetDlgItem(Net::IDC_EDIT_DDNS_DOMAIN)->isEnabled(), g_DdnsCfg.enable != 0)
      << "DDNS's controls follow its switch";

  // Another NVR, which does not send its configuration.
  ASSERT_EQ(
      HL_ShowConfigByVemo(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(second.Port()), &host),
      1);
  Settle();
  EXPECT_FALSE(g_pDlgMain->LoadedSections().Any());
  for (int id : {Net::IDC_EDIT_IP, Net::IDC_EDIT_PORT, Net::IDC_EDIT_HTTP, Net::IDC_CHECK_DDNS,
                 Net::IDC_EDIT_NTP_SERVER, Net::IDC_EDIT_MAIL_SERVER, Net::IDC_BTN_PLATFORM}) {
    ExpectBlanked(network, id);
  }
  EXPECT_TRUE(LineUnderThePages().contains(SectionNamesText({NVR_SECTION_NETWORK})));
  CRgbDialog* device = Page(kDeviceTab);
  ExpectBlanked(device, Dev::IDC_EDIT_NAME);
  ExpectBlanked(device, Dev::IDC_EDIT_CHANNELS);
  EXPECT_EQ(g_SystemParam.devicecfg.channelnum, 0) << "the first NVR's records are gone";
  EXPECT_EQ(DlgItem<QTreeWidget>(Page(1), 1001)->topLevelItemCount(), 0) << "no channel listed";

  // The first NVR again: read, and shown again as its rules say.
  ASSERT_EQ(
      HL_ShowConfigByVemo(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(first.Port()), &host),
      1);
  ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Has(NVR_SECTION_ALARMLINKAGE); }));
  Settle();
  network = Page(kNetworkTab);
  EXPECT_FALSE(NotReadControls::IsBlanked(network->GetDlgItem(Net::IDC_EDIT_IP)));
  EXPECT_TRUE(network->GetDlgItem(Net::IDC_EDIT_IP)->isEnabled());
  EXPECT_EQ(TextOf(network->GetDlgItem(Net::IDC_EDIT_IP)), "192.168.1.100");
  EXPECT_EQ(network->GetDlgItem(Net::IDC_EDIT_DDNS_DOMAIN)->isEnabled(), g_DdnsCfg.enable != 0);
  EXPECT_EQ(network->GetDlgItem(Net::IDC_EDIT_NTP_SERVER)->isEnabled(), g_NtpCfg.enable != 0);
  EXPECT_EQ(network->GetDlgItem(Net::IDC_EDIT_IP)->toolTip(), QString());
  EXPECT_EQ(LineUnderThePages(), QString());
}
