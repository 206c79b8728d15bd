// A port of 127.0.0.1 kept for one test, for a peer that the test starts there
// (again and again, as a device that restarts) or for a place where nothing
// listens.
//
// Learning a free port and freeing it again is not enough on a busy machine:
// until the peer binds it, another program may be given the same port. A held
// port is bound and never listens, so
// - the system gives it to nobody else: a free port of the system's choice and
//   the local end of an outgoing connection pass it over, and a bind to this
//   very port fails, unless it asks to share the address (SO_REUSEADDR);
// - a connection to it is refused, as to a port where nothing runs;
// - a peer started there binds it alongside (the test peers, Qt's servers and
//   the relay server ask to share the address) and listens; when the peer ends,
//   the port is held again.
#pragma once

class HeldPort {
 public:
  HeldPort();  // check Port() > 0
  ~HeldPort();
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};
