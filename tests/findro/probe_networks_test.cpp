// Which networks a search probes, the probe setting, and this computer's own
// network values offered for a found device.
#include <gtest/gtest.h>

#include <fstream>

#include "common/temp_folder.h"
#include "maker/findro/local_network.h"
#include "maker/findro/probe_networks.h"

namespace {

// Both outcomes are covered. A bare address takes port 3702, and spaces around the setting are
// trimmed. A zero port, a port over 65535 or a port that is not a number is refused. So are a
// short, named or IPv6 host, two colons, an octet over 255 and an empty text.
TEST(ProbeNetworksTest, TheSettingIsAnIpv4AddressAndAPort) {
  struct Case {
    const char* setting;
    bool ok;
    const char* address;
    quint16 port;
  } cases[] = {
      {"127.0.0.1", true, "127.0.0.1", 3702},
      {"127.0.0.1:40000", true, "127.0.0.1", 40000},
      {" 192.168.1.5:1 ", true, "192.168.1.5", 1},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:port", false, "", 0},
      {"127.1", false, "", 0},
      {"localhost", false, "", 0},
      {"::1", false, "", 0},
      {"127.0.0.1:1:2", false, "", 0},
      {"300.0.0.1", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    QHostAddress address;
    quint16 port = 0;
    ASSERT_EQ(findro::ReadProbeSetting(c.setting, &address, &port), c.ok) << c.setting;
    // Address and port are compared only for accepted settings; a refused setting's outputs are
    // left unchecked.
    if (!c.ok) continue;
    EXPECT_EQ(address.toString(), QLatin1String(c.address)) << c.setting;
    EXPECT_EQ(port, c.port) << c.setting;
  }
}

TEST(ProbeNetworksTest, TheLoopbackSettingProbesTheLoopbackOnly) {
  const findro::ProbePlan plan = findro::PlanProbes("127.0.0.1:41000");
  EXPECT_TRUE(plan.error.isEmpty());
  EXPECT_EQ(plan.port, 41000);
  ASSERT_EQ(plan.networks.size(), 1u);
  EXPECT_EQ(plan.networks[0].address.toString(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(plan.networks[0].netmask.toString(), QStringLiteral("255.0.0.0"));
  EXPECT_TRUE(plan.networks[0].Contains(QHostAddress(QStringLiteral("127.0.0.17"))));
  EXPECT_FALSE(plan.networks[0].Contains(QHostAddress(QStringLiteral("192.168.1.17"))));
}

TEST(ProbeNetworksTest, ASettingNoInterfaceHoldsOrThatCannotBeReadProbesNothing) {
  // The first setting reads as an address, but no interface of this computer holds it. The second
  // cannot be read at all. Each gives an empty plan with an error text.
  for (const char* setting : {"10.255.254.253", "nonsense"}) {
    const findro::ProbePlan plan = findro::PlanProbes(setting);
    EXPECT_TRUE(plan.networks.empty()) << setting;
    EXPECT_FALSE(plan.error.isEmpty()) << setting;
  }
}

TEST(ProbeNetworksTest, WithoutASettingTheLoopbackIsNeverProbed) {
  // An empty setting falls back to port 3702 and probes this computer's own interfaces. The loop
  // passes trivially when there are none.
  const findro::ProbePlan plan = findro::PlanProbes("");
  EXPECT_EQ(plan.port, 3702);
  for (const findro::ProbeNetwork& network : plan.networks) {
    EXPECT_FALSE(network.address.isLoopback()) << network.interfaceName.toStdString();
  }
}

TEST(ProbeNetworksTest, SameNetworkComparesTheMaskedAddresses) {
  struct Case {
    const char *host, *network, *mask;
    bool same;
  } cases[] = {
      {"192.168.1.20", "192.168.1.1", "255.255.255.0", true}, {"192.168.2.20", "192.168.1.1", "255.255.255.0", false},
      {"192.168.2.20", "192.168.1.1", "255.255.0.0", true},   {"10.0.0.1", "192.168.1.1", "0.0.0.0", true},
      {"::1", "192.168.1.1", "255.255.255.0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findro::SameNetwork(QHostAddress(QLatin1String(c.host)), QHostAddress(QLatin1String(c.network)),
                                  QHostAddress(QLatin1String(c.mask))),
              c.same)
        << c.host << " " << c.network << " " << c.mask;
  }
}

// Columns are hexadecimal with the lowest byte first, so gateway 0102A8C0 reads as 192.168.2.1.
// The all-zero destination on eth0 is the default route. The last line has too few fields and must
// be passed over.
constexpr char kRoutes[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
    "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "garbage line\n";

TEST(ProbeNetworksTest, TheDefaultRouteGivesTheInterfaceAndItsGateway) {
  // eth0 owns the default route, so only it has a gateway. eth1's zero gateway gives an empty
  // text, and a header alone names no interface.
  EXPECT_EQ(findro::DefaultRouteInterface(kRoutes), QStringLiteral("eth0"));
  EXPECT_EQ(findro::DefaultGateway(kRoutes, QStringLiteral("eth0")), QStringLiteral("192.168.2.1"));
  EXPECT_EQ(findro::DefaultGateway(kRoutes, QStringLiteral("eth1")), QString());
  EXPECT_EQ(findro::DefaultRouteInterface("Iface\tDestination\n"), QString());
}

TEST(ProbeNetworksTest, NameServersAreTheIpv4OnesInOrder) {
  const auto servers = findro::NameServers(
      "# comment\nsearch example.com\nnameserver 192.168.2.1\nnameserver fe80::1\n"
      "nameserver   8.8.8.8  \nnameserver\nnameserver 1.2.3\nnameserver 9.9.9.9\n");
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[0], QStringLiteral("192.168.2.1"));
  EXPECT_EQ(servers[1], QStringLiteral("8.8.8.8"));
  EXPECT_EQ(servers[2], QStringLiteral("9.9.9.9"));
}

TEST(ProbeNetworksTest, TheLocalValuesComeFromTheInterfaceOfTheDefaultRoute) {
  TempFolder folder;
  std::ofstream(folder.File("route")) << kRoutes;
  std::ofstream(folder.File("resolv.conf")) << "nameserver 192.168.2.1\n";
  const std::vector<findro::ProbeNetwork> networks = {
      {QStringLiteral("eth1"), QHostAddress(QStringLiteral("192.168.0.7")),
       QHostAddress(QStringLiteral("255.255.255.0"))},
      {QStringLiteral("eth0"), QHostAddress(QStringLiteral("192.168.2.7")),
       QHostAddress(QStringLiteral("255.255.255.0"))},
  };
  // eth0 holds the default route, so its address and mask are chosen over eth1, which comes first
  // in the list.
  const findro::LocalNetwork local = findro::ReadLocalNetwork(networks, QString::fromStdString(folder.File("route")),
                                                              QString::fromStdString(folder.File("resolv.conf")));
  EXPECT_EQ(local.address, QStringLiteral("192.168.2.7"));
  EXPECT_EQ(local.mask, QStringLiteral("255.255.255.0"));
  EXPECT_EQ(local.gateway, QStringLiteral("192.168.2.1"));
  EXPECT_EQ(local.dns1, QStringLiteral("192.168.2.1"));
  // Only one nameserver line is written, so the second name server stays empty.
  EXPECT_EQ(local.dns2, QString());
  // Missing files leave what they would have said empty.
  const findro::LocalNetwork bare = findro::ReadLocalNetwork(networks, QStringLiteral("/nonexistent/route"),
                                                             QStringLiteral("/nonexistent/resolv.conf"));
  // Without a route file, the first network in the list, eth1, gives the address.
  EXPECT_EQ(bare.address, QStringLiteral("192.168.0.7"));
  EXPECT_EQ(bare.gateway, QString());
  EXPECT_EQ(bare.dns1, QString());
  // No networks and no paths give an empty address.
  EXPECT_EQ(findro::ReadLocalNetwork({}, {}, {}).address, QString());
}

}  // namespace
