// Admission: who may make a relay login, and when (pelk_protocol.txt,
// "Admission"). One place for every rule that keeps real peers in and floods
// out:
//
//   - each source address may open connections at a bounded rate (a burst,
//     then so many a second); the rest are closed before any TLS work, so a
//     flood from one address costs the server next to nothing;
//   - connections that have not logged in yet are bounded per address and in
//     all; past its address's share a connection is told "too many logins in
//     progress" (WELCOME 5), or closed at once while many are being told so;
//   - when the bound in all is reached, the one that gives way (the newcomer
//     itself, or one held already) is chosen by what a flood does: an address
//     with a good login lately gives way last; then the connection whose
//     address and neighbourhood (its /24) made the most connections lately
//     that did not log in (held now, dropped, refused, timed out, failed: a
//     login that succeeded counts for nothing), then the one that has waited
//     longest for its peer's next step, then the oldest. Churn or held
//     handshakes from any number of addresses, in one network or many, never
//     push out a peer that arrives now and then and answers at once, however
//     often it logged in;
//   - failed logins are slowed down and locked out per address and user name
//     (LoginThrottle); a user name with a control byte is refused outright, so
//     that the name checked, the name proved and the name throttled are one
//     text.
//
// Pure logic with the time passed in: the server reports each connection's
// arrival, steps and end, and acts on the verdicts. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "pelk/pelk_login_throttle.h"

namespace pelk {

struct AdmissionPolicy {
  size_t maxPending = 64;           // connections not logged in yet, in all
  size_t maxPendingPerAddress = 8;  // ... and from one source address
  size_t maxRefusing = 32;          // connections being told "too many logins" at once
  int refuseMs = 3000;              // the time such a connection is given to take it
  double connectBurst = 64;         // connections an address may open at once ...
  double connectsPerSecond = 10;    // ... and then this many a second
  int recentMs = 30000;             // an address's connections count against it for 30 to 60 s
  int goodLoginMs = 600000;         // an address gives way last for 10 minutes after a good login
  size_t maxAddresses = 16384;      // addresses remembered (those without a login in progress go first)
  ThrottlePolicy throttle;          // failed logins
};

class Admission {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Admission(AdmissionPolicy policy = {});

  enum class Entry {
    kAdmit,   // a login in progress
    kRefuse,  // told WELCOME 5 once its TLS handshake is done, then closed
    kDrop,    // closed at once, before any TLS
  };
  struct Verdict {
    Entry entry = Entry::kAdmit;
    const char* why = "";  // for the log, when not admitted
    // A login in progress that gives way to this one (0: none), told WELCOME 5
    // or, while many are being told so, closed at once.
    uint32_t evicted = 0;
    bool dropEvicted = false;
  };

  // A connection `id` (never 0) from `address` (IPv4, host order) at `now`.
  Verdict Arrive(uint32_t id, uint32_t address, Clock::time_point now);
  // The peer took a step of its login (its TLS handshake is done, its HELLO or
  // its PROOF came): the wait for its next step starts afresh.
  void Stepped(uint32_t id, Clock::time_point now);
  // The user check of its password runs (it cannot give way meanwhile), or ended.
  void Checking(uint32_t id, bool checking);
  // Logged in at `now`: no longer a login in progress, and neither counted
  // against its address and network nor sent away for a while.
  void LoggedIn(uint32_t id, Clock::time_point now);
  // No longer a login in progress without a login: answered, refused, or closed.
  void Ended(uint32_t id);

  // Logins in progress (refused ones left out), in all and from one address;
  // connections being told "too many logins".
  size_t Pending() const;
  size_t PendingFrom(uint32_t address) const;
  size_t Refusing() const;
  size_t Addresses() const;  // the larger of the addresses and the subnets remembered

  // A user name the server takes: no control byte (below 0x20, or 0x7F).
  static bool AcceptableUserName(const std::string& user);

  LoginThrottle& Throttle() { return throttle_; }
  const AdmissionPolicy& Policy() const { return policy_; }

 private:
  // Connections lately that did not log in: those of the current window and
  // of the one before. Each is counted when it arrives and taken back when
  // it logs in.
  struct Arrivals {
    Clock::time_point windowStart{};
    uint32_t earlier = 0;
    uint32_t current = 0;
    Clock::time_point last{};
    size_t held = 0;  // its connections in conns_ (pending or refusing)
    void Count(Clock::time_point now, Clock::duration window);
    // A connection counted at `counted` logged in.
    void Uncount(Clock::time_point counted, Clock::duration window);
    uint32_t Recent() const { return earlier + current; }
  };
  struct Address {
    double tokens = 0;
    Clock::time_point refilled{};
    Arrivals arrivals;
    bool loggedIn = false;  // a good login at goodLogin
    Clock::time_point goodLogin{};
  };
  static uint32_t Subnet(uint32_t address) { return address & 0xFFFFFF00u; }
  // How many connections that did not log in its address and its
  // neighbourhood made lately.
  uint32_t Activity(uint32_t address) const;
  // A good login from the address lately.
  bool GoodLoginLately(const Address& entry, Clock::time_point now) const;
  bool Trusted(uint32_t address, Clock::time_point now) const;
  enum class State { kPending, kRefusing };
  struct Conn {
    uint32_t address = 0;
    State state = State::kPending;
    Clock::time_point arrived{};  // and counted against its address then
    Clock::time_point lastStep{};
    bool checking = false;
  };

  Address& Touch(uint32_t address, Clock::time_point now);
  // Makes room for a new address or subnet: those without a connection here,
  // those without a good login lately first, longest unseen first.
  template <class Map>
  void Forget(Map& map, const std::function<const Arrivals&(const typename Map::mapped_type&)>& arrivals,
              const std::function<bool(const typename Map::mapped_type&)>& trusted);
  // The connection that gives way when every slot is taken: `id` (the newcomer)
  // or one held; 0 when none may.
  uint32_t Victim(uint32_t id, uint32_t address, Clock::time_point now) const;
  void Refuse(Conn& conn);
  // A connection of the address is held here (+1) or no more (-1).
  void Hold(uint32_t address, int change);
  void Erase(std::map<uint32_t, Conn>::iterator it);

  AdmissionPolicy policy_;
  LoginThrottle throttle_;
  mutable std::mutex mutex_;
  std::map<uint32_t, Address> addresses_;
  std::map<uint32_t, Arrivals> subnets_;  // by address & 0xFFFFFF00
  std::map<uint32_t, Conn> conns_;        // by connection id
  size_t pending_ = 0;
  size_t refusing_ = 0;
};

}  // namespace pelk
