#include "settings/devices/host_lookup.h"

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "relay/login/vemo2_login.h"

namespace {

struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::string address;
};

}  // namespace

std::string LookUpIpv4(const std::string& address, int timeoutMs) {
  in_addr dotted{};
  if (address.empty()) return {};
  if (inet_pton(AF_INET, address.c_str(), &dotted) == 1) return address;
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, name = address] {
    std::string found = CVemo2Login::DottedAddress(name.c_str());
    std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->address = std::move(found);
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(lookup->mutex);
  if (!lookup->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return lookup->finished; })) return {};
  return lookup->address;
}
