/*
 * Gives each process its own loopback address: process id 1000 gives 127.<net>.3.239.
 */
#include "common/own_loopback.h"

#include <unistd.h>

std::string OwnLoopbackAddress(int net) {
  const unsigned n = static_cast<unsigned>(getpid()) % (256u * 254u);
  return "127." + std::to_string(net) + "." + std::to_string(n / 254) + "." + std::to_string(n % 254 + 1);
}
