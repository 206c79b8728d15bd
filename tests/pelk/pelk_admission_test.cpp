// Who may log in, and when: the admission's rules against tables of arrivals,
// on a clock of the test (milliseconds of floods run in no time). The server
// around it is simulated as the relay server acts on the verdicts: a
// connection that gives way, or is refused, lingers until it is told (or the
// refusal's time ends); a dropped one is gone at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pelk/pelk_admission.h"

namespace {

using Clock = pelk::Admission::Clock;
using Entry = pelk::Admission::Entry;
using std::chrono::milliseconds;

constexpr uint32_t Ip(int a, int b, int c, int d) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
         static_cast<uint32_t>(d);
}

// The admission with the server's part played: connections end when their
// time comes.
class SimServer {
 public:
  explicit SimServer(pelk::AdmissionPolicy policy = {}) : admission(policy) {}

  // A connection that stays (unless made to give way) until `leaves` after its arrival.
  pelk::Admission::Verdict Arrive(uint32_t address, milliseconds leaves) {
    const uint32_t id = nextId++;
    const pelk::Admission::Verdict verdict = admission.Arrive(id, address, now);
    lastId = id;
    if (verdict.evicted != 0) {
      gaveWay.insert(verdict.evicted);
      ends[verdict.evicted] = verdict.dropEvicted ? now : now + milliseconds(admission.Policy().refuseMs);
    }
    switch (verdict.entry) {
      case Entry::kAdmit:
        ends[id] = now + leaves;
        ++admitted[address];
        break;
      case Entry::kRefuse:
        refused.insert(id);
        ends[id] = now + milliseconds(admission.Policy().refuseMs);
        break;
      case Entry::kDrop: dropped.insert(id); break;
    }
    return verdict;
  }
  void Advance(milliseconds step) {
    now += step;
    for (auto it = ends.begin(); it != ends.end();) {
      if (it->second > now) {
        ++it;
        continue;
      }
      admission.Ended(it->first);
      it = ends.erase(it);
    }
  }
  bool Kept(uint32_t id) const { return !gaveWay.count(id) && !refused.count(id) && !dropped.count(id); }

  pelk::Admission admission;
  Clock::time_point now{};
  uint32_t nextId = 1;
  uint32_t lastId = 0;
  std::map<uint32_t, Clock::time_point> ends;
  std::set<uint32_t> gaveWay, refused, dropped;
  std::map<uint32_t, int> admitted;  // by address
};

// A flood: `perSecond` connections in turn from `addresses` addresses from
// `first` on; each stays `holdMs` (or until the login deadline) and takes its
// first `steps` steps at once (0: half a TLS hello and nothing more).
struct Flood {
  int addresses = 0;
  double perSecond = 0;
  uint32_t first = Ip(10, 1, 0, 1);
  int holdMs = 10000;
  int steps = 0;
};

// A real peer: it arrives once the flood has filled every slot and takes a
// step every round trip (TLS handshake, HELLO, PROOF), then its password is
// checked for a millisecond and it is in.
struct RealPeer {
  uint32_t address = 0;
  int roundTripMs = 50;
};

struct Outcome {
  bool loggedIn = false;
  int tookMs = -1;
  size_t pendingWhenItCame = 0;
};

Outcome RunFlood(const Flood& flood, const RealPeer& real, std::map<uint32_t, int>* admitted = nullptr) {
  SimServer server;
  const int startMs = 3000;  // the flood runs alone first
  const int endMs = startMs + 5000;
  double due = 0;  // arrivals of the flood due so far
  int sent = 0;
  uint32_t realId = 0;
  int realStep = 0;
  Outcome outcome;
  for (int t = 0; t < endMs; ++t) {
    due += flood.perSecond / 1000.0;
    while (sent < static_cast<int>(due)) {
      const uint32_t address = flood.first + static_cast<uint32_t>(sent % flood.addresses);
      const pelk::Admission::Verdict verdict = server.Arrive(address, milliseconds(flood.holdMs));
      if (verdict.entry == Entry::kAdmit) {
        for (int s = 0; s < flood.steps; ++s) server.admission.Stepped(server.lastId, server.now);
      }
      ++sent;
    }
    if (t == startMs) {
      outcome.pendingWhenItCame = server.admission.Pending();
      server.Arrive(real.address, milliseconds(10000));
      realId = server.lastId;
    } else if (realId != 0 && t > startMs && !outcome.loggedIn && server.Kept(realId) &&
               (t - startMs) % real.roundTripMs == 0) {
      ++realStep;
      if (realStep <= 3) {
        server.admission.Stepped(realId, server.now);
      } else {
        server.admission.Checking(realId, true);
        server.Advance(milliseconds(1));
        ++t;
        server.admission.Ended(realId);
        server.ends.erase(realId);
        outcome.loggedIn = true;
        outcome.tookMs = t - startMs;
      }
    }
    server.Advance(milliseconds(1));
  }
  if (admitted) *admitted = server.admitted;
  return outcome;
}

}  // namespace

// Floods of connections, half handshakes, slow logins and churn from any
// number of addresses: the real peer, wherever its address lies among the
// attackers', is never the one that gives way and logs in after its own round
// trips. (Churn of the size seen: about 470 new connections a second.)
TEST(AdmissionTest, ARealPeerLogsInThroughEveryFlood) {
  struct Case {
    const char* name;
    Flood flood;
    RealPeer real;
  };
  const uint32_t lowest = Ip(10, 0, 0, 1);   // below every attacker
  const uint32_t highest = Ip(10, 9, 0, 1);  // above every attacker
  const Case cases[] = {
      {"churn from 100 addresses, the peer lowest", {100, 470, Ip(10, 1, 0, 1), 1000, 0}, {lowest, 50}},
      {"churn from 100 addresses, the peer highest", {100, 470, Ip(10, 1, 0, 1), 1000, 0}, {highest, 50}},
      {"churn from 200 addresses, the peer lowest", {200, 470, Ip(10, 1, 0, 1), 1000, 0}, {lowest, 50}},
      {"churn from 200 addresses, the peer highest", {200, 470, Ip(10, 1, 0, 1), 1000, 0}, {highest, 50}},
      {"half handshakes held to the deadline, 300 addresses", {300, 200, Ip(10, 1, 0, 1), 10000, 0}, {lowest, 200}},
      {"slow logins past the TLS handshake, 64 addresses", {64, 30, Ip(10, 1, 0, 1), 10000, 1}, {highest, 200}},
      {"slow logins past the HELLO, 500 addresses", {500, 300, Ip(10, 1, 0, 1), 10000, 2}, {lowest, 100}},
      {"every connection from an address of its own", {100000, 1000, Ip(11, 0, 0, 1), 1000, 0}, {lowest, 20}},
      {"a flood from one address", {1, 1000, Ip(10, 1, 0, 1), 10000, 0}, {highest, 200}},
      {"a flood from the peer's neighbour", {1, 1000, lowest + 1, 10000, 0}, {lowest, 200}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunFlood(c.flood, c.real);
    EXPECT_TRUE(outcome.loggedIn) << c.name;
    EXPECT_LE(outcome.tookMs, 2000) << c.name;
    if (c.flood.addresses >= 64) {
      EXPECT_EQ(outcome.pendingWhenItCame, 64u) << c.name << ": every slot was taken";
    }
  }
}

// A real peer that logs in: it arrives, takes a step every round trip (TLS
// handshake, HELLO, PROOF), its password is checked for a millisecond and it
// is in; while the server's part goes on each millisecond (`tick`). False
// when it was made to give way or refused.
template <class Tick>
bool LogIn(SimServer& server, uint32_t address, int roundTripMs, Tick tick) {
  if (server.Arrive(address, milliseconds(10000)).entry != Entry::kAdmit) return false;
  const uint32_t id = server.lastId;
  for (int step = 0; step < 3; ++step) {
    for (int ms = 0; ms < roundTripMs; ++ms) {
      tick();
      server.Advance(milliseconds(1));
      if (!server.Kept(id)) return false;
    }
    server.admission.Stepped(id, server.now);
  }
  server.admission.Checking(id, true);
  server.Advance(milliseconds(1));
  server.admission.LoggedIn(id, server.now);
  server.ends.erase(id);
  return true;
}

// Half-made TLS handshakes held from many addresses, in one network or one
// each: each address keeps a connection open all the time (a new one the
// moment the server ends one). A real peer that logged in several times in
// the minute before, or never, and wherever its address lies, logs in 2 s and
// 6 s into the flood: its good logins do not count against it, and the
// flood's own connections give way.
TEST(AdmissionTest, HeldHandshakesFromManyAddressesNeverSendARealPeerAway) {
  struct Case {
    const char* name;
    int addresses;
    uint32_t first;
    uint32_t stride;  // 1: one /24; 256: a /24 each
    uint32_t peer;
    int priorLogins;
    int goodLoginMs = pelk::AdmissionPolicy{}.goodLoginMs;  // 1: the count of what did not log in alone
  };
  const Case cases[] = {
      {"64 addresses of the peer's /24, 5 logins before", 64, Ip(10, 1, 0, 2), 1, Ip(10, 1, 0, 1), 5},
      {"64 addresses of another /24, 5 logins before", 64, Ip(10, 1, 0, 2), 1, Ip(10, 7, 0, 1), 5},
      {"64 addresses of 64 /24s, the peer among them, 5 logins before", 64, Ip(10, 1, 0, 2), 256, Ip(10, 1, 0, 1), 5},
      {"64 addresses of 64 /24s, the peer elsewhere, 5 logins before", 64, Ip(10, 1, 0, 2), 256, Ip(10, 200, 0, 1), 5},
      {"64 addresses of the peer's /24, never logged in", 64, Ip(10, 1, 0, 2), 1, Ip(10, 1, 0, 1), 0},
      {"64 addresses of 64 /24s, never logged in", 64, Ip(10, 1, 0, 2), 256, Ip(10, 200, 0, 1), 0},
      {"250 addresses of the peer's /24, 5 logins before", 250, Ip(10, 1, 0, 2), 1, Ip(10, 1, 0, 1), 5},
      {"250 addresses of 250 /24s, 5 logins before", 250, Ip(10, 1, 0, 2), 256, Ip(10, 1, 0, 1), 5},
      {"64 addresses of the peer's /24, 5 logins before, not remembered", 64, Ip(10, 1, 0, 2), 1, Ip(10, 1, 0, 1), 5,
       1},
      {"64 addresses of 64 /24s, 5 logins before, not remembered", 64, Ip(10, 1, 0, 2), 256, Ip(10, 1, 0, 1), 5, 1},
  };
  for (const Case& c : cases) {
    pelk::AdmissionPolicy policy;
    policy.goodLoginMs = c.goodLoginMs;
    SimServer server(policy);
    auto idle = [] {};
    // Logged in 5 times in the minute before, 10 s apart.
    for (int i = 0; i < c.priorLogins; ++i) {
      ASSERT_TRUE(LogIn(server, c.peer, 50, idle)) << c.name;
      server.Advance(milliseconds(10000));
    }
    std::vector<uint32_t> held(static_cast<size_t>(c.addresses), 0);
    auto flood = [&] {
      for (size_t i = 0; i < held.size(); ++i) {
        if (held[i] != 0 && server.ends.count(held[i])) continue;
        server.Arrive(c.first + static_cast<uint32_t>(i) * c.stride, milliseconds(10000));  // to the login deadline
        held[i] = server.lastId;
      }
    };
    for (int ms = 0; ms < 2000; ++ms) {
      flood();
      server.Advance(milliseconds(1));
    }
    EXPECT_EQ(server.admission.Pending(), 64u) << c.name << ": every slot is taken";
    EXPECT_TRUE(LogIn(server, c.peer, 50, flood)) << c.name << ", 2 s into the flood";
    for (int ms = 0; ms < 4000; ++ms) {
      flood();
      server.Advance(milliseconds(1));
    }
    EXPECT_EQ(server.admission.Pending(), 64u) << c.name << ": every slot is taken";
    EXPECT_TRUE(LogIn(server, c.peer, 50, flood)) << c.name << ", 6 s into the flood";
  }
}

// A flood of 1,000 connections a second from one address: a burst, then the
// address's rate, get a TLS handshake; the rest are closed before any.
TEST(AdmissionTest, AFloodFromOneAddressGetsItsRateOfHandshakesAndNoMore) {
  std::map<uint32_t, int> admitted;
  const Flood flood{1, 1000, Ip(10, 1, 0, 1), 100, 2};
  RunFlood(flood, RealPeer{Ip(10, 0, 0, 1), 50}, &admitted);
  const pelk::AdmissionPolicy policy;
  const double seconds = 8;  // the whole run
  EXPECT_LE(admitted[flood.first], policy.connectBurst + policy.connectsPerSecond * seconds + 1);
  EXPECT_GE(admitted[flood.first], policy.connectsPerSecond * seconds);
  EXPECT_EQ(admitted[Ip(10, 0, 0, 1)], 1);
}

// One address's share of logins in progress, then refusals (WELCOME 5), then,
// while many are being told so, closes before any TLS.
TEST(AdmissionTest, AnAddressPastItsShareIsToldSoThenClosed) {
  pelk::AdmissionPolicy policy;
  policy.connectBurst = 1000;
  SimServer server(policy);
  const uint32_t from = Ip(10, 1, 0, 1);
  std::vector<Entry> entries;
  for (int i = 0; i < 8 + 32 + 3; ++i) entries.push_back(server.Arrive(from, milliseconds(10000)).entry);
  const std::vector<Entry> expected = [] {
    std::vector<Entry> e(8, Entry::kAdmit);
    e.insert(e.end(), 32, Entry::kRefuse);
    e.insert(e.end(), 3, Entry::kDrop);
    return e;
  }();
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(server.admission.PendingFrom(from), 8u);
  EXPECT_EQ(server.admission.Refusing(), 32u);
  // Refusals end (their time is up): the address is told again, not closed.
  server.Advance(milliseconds(policy.refuseMs));
  EXPECT_EQ(server.Arrive(from, milliseconds(10000)).entry, Entry::kRefuse);
  // Another address is not touched by any of it.
  EXPECT_EQ(server.Arrive(Ip(10, 2, 0, 1), milliseconds(10000)).entry, Entry::kAdmit);
}

// When every slot is taken, who gives way, by table: an address with a good
// login lately last; then the address that made the most connections lately
// that did not log in, then the longest wait for the peer's next step, then
// the oldest; a connection whose password is being checked never.
TEST(AdmissionTest, TheOneThatGivesWayIsTheBusiestAddressesLongestWaiting) {
  pelk::AdmissionPolicy policy;
  policy.maxPending = 3;
  policy.connectBurst = 1000;
  struct Held {
    uint32_t address;
    int extraArrivals;  // earlier connections of its address (refused at once, not held)
    int lastStepMsAgo;
    bool checking;
    int goodLogins = 0;  // earlier connections of its address that logged in
  };
  struct Case {
    const char* name;
    std::vector<Held> held;
    int newcomerExtraArrivals;
    int expected;  // index of the one that gives way; -1 the newcomer
    int newcomerGoodLogins = 0;
  };
  const Case cases[] = {
      {"all alike: the longest waiting", {{1, 0, 300, false}, {2, 0, 900, false}, {3, 0, 100, false}}, 0, 1},
      {"a busier address first", {{1, 0, 300, false}, {2, 0, 900, false}, {3, 4, 100, false}}, 0, 2},
      {"the newcomer's address is the busiest", {{1, 0, 300, false}, {2, 0, 900, false}, {3, 0, 100, false}}, 5, -1},
      {"checked ones never", {{1, 0, 300, false}, {2, 0, 900, true}, {3, 0, 100, false}}, 0, 0},
      {"all checked: the newcomer", {{1, 0, 300, true}, {2, 0, 900, true}, {3, 0, 100, true}}, 0, -1},
      {"the newcomer waited for nothing yet", {{1, 0, 0, false}, {2, 0, 0, false}, {3, 0, 0, false}}, 0, 0},
      {"a good login lately gives way last, however busy",
       {{1, 0, 300, false}, {2, 6, 900, false, 1}, {3, 0, 100, false}},
       0,
       0},
      {"the newcomer with a good login lately, however busy",
       {{1, 0, 300, false}, {2, 0, 900, false}, {3, 0, 100, false}},
       6,
       1,
       1},
      {"all with good logins: the busiest",
       {{1, 0, 300, false, 1}, {2, 0, 900, false, 1}, {3, 4, 100, false, 1}},
       0,
       2,
       1},
  };
  for (const Case& c : cases) {
    pelk::Admission admission(policy);
    Clock::time_point now{};
    uint32_t id = 1;
    std::vector<uint32_t> ids;
    const uint32_t newcomerAddress = 100;
    auto earlier = [&](uint32_t address, int failed, int loggedIn) {
      for (int i = 0; i < failed; ++i) {
        admission.Arrive(id, address, now);
        admission.Ended(id++);
      }
      for (int i = 0; i < loggedIn; ++i) {
        admission.Arrive(id, address, now);
        admission.LoggedIn(id++, now);
      }
    };
    earlier(newcomerAddress, c.newcomerExtraArrivals, c.newcomerGoodLogins);
    for (const Held& held : c.held) {
      earlier(held.address, held.extraArrivals, held.goodLogins);
      ASSERT_EQ(admission.Arrive(id, held.address, now).entry, Entry::kAdmit) << c.name;
      ids.push_back(id++);
      now += milliseconds(1);
    }
    now += milliseconds(1000);
    for (size_t i = 0; i < ids.size(); ++i) {
      admission.Stepped(ids[i], now - milliseconds(c.held[i].lastStepMsAgo));
      if (c.held[i].checking) admission.Checking(ids[i], true);
    }
    const pelk::Admission::Verdict verdict = admission.Arrive(id, newcomerAddress, now);
    if (c.expected < 0) {
      EXPECT_EQ(verdict.entry, Entry::kRefuse) << c.name;
      EXPECT_EQ(verdict.evicted, 0u) << c.name;
    } else {
      EXPECT_EQ(verdict.entry, Entry::kAdmit) << c.name;
      EXPECT_EQ(verdict.evicted, ids[static_cast<size_t>(c.expected)]) << c.name;
    }
    EXPECT_LE(admission.Pending(), 3u) << c.name;
  }
}

// Addresses are remembered up to a bound; those with a connection here stay.
TEST(AdmissionTest, TheAddressTableIsBoundedAndKeepsAddressesWithConnections) {
  pelk::AdmissionPolicy policy;
  policy.maxAddresses = 1000;
  pelk::Admission admission(policy);
  Clock::time_point now{};
  const uint32_t holder = Ip(10, 0, 0, 1);
  ASSERT_EQ(admission.Arrive(1, holder, now).entry, Entry::kAdmit);
  for (uint32_t i = 0; i < 20000; ++i) {
    now += milliseconds(1);
    const uint32_t id = 100 + i;
    admission.Arrive(id, Ip(11, 0, 0, 0) + i, now);
    admission.Ended(id);
  }
  EXPECT_LE(admission.Addresses(), policy.maxAddresses);
  EXPECT_EQ(admission.PendingFrom(holder), 1u);
  admission.Ended(1);
  EXPECT_EQ(admission.Pending(), 0u);
}

// A flood from 20,000 addresses makes the server forget addresses, but not
// one with a good login lately: it still gives way last after the flood.
TEST(AdmissionTest, AGoodLoginIsRememberedThroughAFloodOfAddresses) {
  pelk::AdmissionPolicy policy;
  policy.maxAddresses = 1000;
  policy.maxPending = 3;
  policy.connectBurst = 1000;
  pelk::Admission admission(policy);
  Clock::time_point now{};
  uint32_t id = 1;
  const uint32_t peer = Ip(10, 0, 0, 1);
  ASSERT_EQ(admission.Arrive(id, peer, now).entry, Entry::kAdmit);
  admission.LoggedIn(id++, now);
  for (uint32_t i = 0; i < 20000; ++i) {
    now += milliseconds(1);
    admission.Arrive(id, Ip(11, 0, 0, 0) + i, now);
    admission.Ended(id++);
  }
  ASSERT_LE(admission.Addresses(), policy.maxAddresses);
  // The peer's own connections that did not log in make its address the
  // busiest; its good login still keeps it from giving way.
  for (int i = 0; i < 3; ++i) {
    admission.Arrive(id, peer, now);
    admission.Ended(id++);
  }
  for (int i = 0; i < 3; ++i) ASSERT_EQ(admission.Arrive(id++, Ip(12, 0, i, 1), now).entry, Entry::kAdmit);
  now += milliseconds(500);
  const pelk::Admission::Verdict verdict = admission.Arrive(id, peer, now);
  EXPECT_EQ(verdict.entry, Entry::kAdmit);
  EXPECT_NE(verdict.evicted, 0u);
}

// Every byte value in a user name: control bytes are refused, every other
// byte (GBK's high bytes too) is taken.
TEST(AdmissionTest, AUserNameWithAControlByteIsRefused) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string name = std::string("adm") + static_cast<char>(byte) + "in";
    const bool control = byte < 0x20 || byte == 0x7F;
    EXPECT_EQ(pelk::Admission::AcceptableUserName(name), !control) << "byte " << byte;
  }
  EXPECT_TRUE(pelk::Admission::AcceptableUserName("\xB9\xDC\xC0\xED\xD4\xB1"));  // a GBK name
  EXPECT_TRUE(pelk::Admission::AcceptableUserName(""));
  EXPECT_FALSE(pelk::Admission::AcceptableUserName(std::string("admin\0zz", 8)));
}
