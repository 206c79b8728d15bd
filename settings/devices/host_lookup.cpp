/*
 * Checks address text and resolves host names within a time bound: the lookup runs on a detached
 * thread that shares only a Lookup block, held by shared_ptr, with the waiting caller, so either
 * side may finish first without the other's state going away.
 */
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

bool IsIpv4Text(const std::string& text) {
  in_addr dotted{};
  return !text.empty() && inet_pton(AF_INET, text.c_str(), &dotted) == 1;
}

bool IsHostNameText(const std::string& text) {
  if (text.empty() || text.size() > 253) return false;
  bool onlyDigits = true;
  size_t label = 0;
  char previous = '.';
  for (const char c : text) {
    if (c == '.') {
      if (label == 0 || previous == '-') return false;
      label = 0;
    } else {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool digit = c >= '0' && c <= '9';
      if (!letter && !digit && c != '-') return false;
      if (c == '-' && label == 0) return false;
      if (++label > 63) return false;
      onlyDigits = onlyDigits && digit;
    }
    previous = c;
  }
  return previous != '-' && !onlyDigits;
}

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
  // On timeout the empty string is returned while the thread runs on; its later write goes to the
  // shared block, which lives until the thread drops its copy.
  if (!lookup->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return lookup->finished; })) return {};
  return lookup->address;
}
