// A loopback address of this test process alone, for a peer whose port is
// fixed (the NVR's configuration port is always 40001): tests that run at once
// each start their peer at an address of their own.
#pragma once

#include <string>

// 127.<net>.a.b, where a.b follows from the process id: every process id
// below 65,024 has an address of its own (b runs from 1 to 254, so no id
// takes a network's or a broadcast's last byte, and no two share one).
std::string OwnLoopbackAddress(int net);
