// CGimbroCtrl: checks the callers' arguments, keeps the table of registered
// devices and the broadcast, and queues the frames for the network thread.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "maker/gimbro/gimbro.h"
#include "maker/gimbro/gimbro_event_hub.h"
#include "maker/gimbro/gimbro_log.h"
#include "maker/gimbro/gimbro_network.h"
#include "maker/gimbro/gimbro_replay.h"
#include "maker/gimbro/gimbro_upload.h"
#include "maker/gimbro/gimbro_wire.h"
#include "platform/text/codepage.h"

namespace {

// Turns a null C string into an empty std::string, so the optional arguments (login, password,
// command, body) may be passed as null.
std::string Text(LPCSTR text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

// network_ is built with &hub_, which works because hub_ is declared first and members are
// initialised in declaration order.
class CGimbroCtrl::Impl {
 public:
  Impl() : network_(&hub_) {}

  GimbroEventHub hub_;
  GimbroNetwork network_;
  // Guards released_, nextId_, devices_ and broadcast_; Check reads them and expects the caller to
  // hold it.
  std::mutex mutex_;
  bool released_ = false;
  // Ids only ever increase from 1, so an id is not handed out again after RemoveDevice.
  LONG nextId_ = 1;
  // The flag is also handed to network_.AddDevice, and the network side sets it; Check reads it
  // atomically.
  std::map<LONG, std::shared_ptr<std::atomic<bool>>> devices_;  // id -> online flag
  // Holds the format set by StartBroadcast; devices lists those that AddBroadcastDevice sent it
  // to, so StopBroadcast knows whom to tell.
  struct Broadcast {
    bool started = false;
    LONG codec = 0, sampleRate = 0, bitsPerSample = 0, channels = 0;
    std::set<LONG> devices;
  } broadcast_;

  LONG Add(LPCSTR host, LONG port, LPCSTR login, LPCSTR password) {
    // Arguments are checked before the lock: a null or empty host, port 0 or port 70000 all give
    // GIMBRO_ERR_ARGUMENT.
    if (host == nullptr || host[0] == '\0' || port < 1 || port > 65535) return GIMBRO_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(mutex_);
    if (released_) return GIMBRO_ERR_RELEASED;
    GimbroDeviceParams params;
    params.id = nextId_++;
    params.host = codepage::ToQString(host).trimmed();
    params.port = static_cast<quint16>(port);
    params.login = Text(login);
    params.password = Text(password);
    auto online = std::make_shared<std::atomic<bool>>(false);
    // The device goes into the table and the hub before the network hears of it, so the hub's
    // Post, which drops unregistered ids, already accepts its link's events.
    devices_[params.id] = online;
    hub_.Register(params.id);
    // The id is copied out because params is moved into the network on the next line.
    const LONG id = params.id;
    network_.AddDevice(std::move(params), online);
    return id;
  }

  // Result for a message to a device: OK when it may be sent now.
  LONG Check(LONG id) {
    // Checked in this order, so a released control reports RELEASED even for an unknown id.
    if (released_) return GIMBRO_ERR_RELEASED;
    auto it = devices_.find(id);
    if (it == devices_.end()) return GIMBRO_ERR_UNKNOWN_DEVICE;
    return it->second->load() ? GIMBRO_OK : GIMBRO_ERR_OFFLINE;
  }

  // Nothing is queued unless Check says OK; otherwise its error is returned unchanged.
  LONG SendTo(LONG id, uint16_t type, int32_t a = 0, int32_t b = 0, const std::string& body = {}) {
    std::lock_guard<std::mutex> lock(mutex_);
    const LONG result = Check(id);
    if (result == GIMBRO_OK) network_.Send(id, gimbro_wire::Encode(type, a, b, body));
    return result;
  }

  // A talk or broadcast request that cannot reach its device is answered at
  // once with a refusal, so that whoever waits for the answer is not left waiting.
  void RefuseTalk(LONG id, const char* why) {
    hub_.Post(GimbroEvent::Of(GimbroEvent::kStatus, id, GIMBRO_STATUS_TALK_REFUSED, why));
  }
};

CGimbroCtrl::CGimbroCtrl() : impl_(std::make_unique<Impl>()) {}

// Release returns at once when already released, so calling it before destruction is harmless.
CGimbroCtrl::~CGimbroCtrl() { Release(); }

void CGimbroCtrl::Advise(CGimbroEventSink* sink) { impl_->hub_.Advise(sink); }

void CGimbroCtrl::Unadvise(CGimbroEventSink* sink) { impl_->hub_.Unadvise(sink); }

LONG CGimbroCtrl::AddDevice(LPCSTR address, LONG port, LPCSTR loginName, LPCSTR password) {
  return impl_->Add(address, port, loginName, password);
}

// The WORD port widens to LONG, so through this path only port 0 is rejected.
LONG CGimbroCtrl::AddDeviceByHost(LPCSTR host, WORD port, LPCSTR loginName, LPCSTR password) {
  return impl_->Add(host, port, loginName, password);
}

LONG CGimbroCtrl::RemoveDevice(LONG gimbroId) {
  std::lock_guard<std::mutex> lock(impl_->mutex_);
  if (impl_->released_) return GIMBRO_ERR_RELEASED;
  // Removing the id from the broadcast set keeps StopBroadcast from addressing it, and forgetting
  // it in the hub drops its still queued events.
  if (impl_->devices_.erase(gimbroId) == 0) return GIMBRO_ERR_UNKNOWN_DEVICE;
  impl_->broadcast_.devices.erase(gimbroId);
  impl_->hub_.Forget(gimbroId);
  impl_->network_.RemoveDevice(gimbroId);
  gimbro_replay::Forget(&impl_->hub_, gimbroId);
  gimbro_upload::Forget(&impl_->hub_, gimbroId);
  return GIMBRO_OK;
}

LONG CGimbroCtrl::SetTimeSync(LONG gimbroId, LONG enable, LONG difference, LONG interval) {
  std::lock_guard<std::mutex> lock(impl_->mutex_);
  if (impl_->released_) return GIMBRO_ERR_RELEASED;
  if (impl_->devices_.count(gimbroId) == 0) return GIMBRO_ERR_UNKNOWN_DEVICE;
  // Checks run in this order: an unknown id reports UNKNOWN_DEVICE even with bad values.
  // difference and interval are only checked when enabling: enable=1, interval=0 fails, while
  // enable=0 accepts any values.
  if (enable != 0 && (difference < 0 || interval < 1)) return GIMBRO_ERR_ARGUMENT;
  impl_->network_.SetTimeSync(gimbroId, enable != 0, difference, interval);
  return GIMBRO_OK;
}

LONG CGimbroCtrl::PtzCommand(LONG gimbroId, LPCSTR command) {
  const std::string text = Text(command);
  // The command is sent without a terminating zero byte and must be 1 to kMaxBody bytes long.
  if (text.empty() || text.size() > gimbro_wire::kMaxBody) return GIMBRO_ERR_ARGUMENT;
  return impl_->SendTo(gimbroId, gimbro_wire::kPtz, 0, 0, text);
}

LONG CGimbroCtrl::Talk(LONG gimbroId, LONG start) {
  // Any nonzero start is sent as 1.
  const LONG result = impl_->SendTo(gimbroId, gimbro_wire::kTalk, start != 0 ? 1 : 0);
  // Only an offline device gets the refusal event; an unknown id or a released control just
  // returns the error.
  if (result == GIMBRO_ERR_OFFLINE && start != 0) impl_->RefuseTalk(gimbroId, "the device is offline");
  return result;
}

LONG CGimbroCtrl::WriteAUXStringEx(LONG gimbroId, LPCSTR messageType, LONG code, LONG status, LPCSTR body) {
  std::string payload = Text(messageType);
  if (payload.empty()) return GIMBRO_ERR_ARGUMENT;
  // The body is the type, a zero byte and then the text: type "ab" with body "xyz" gives 6 bytes,
  // and that total is what must fit kMaxBody.
  payload.push_back('\0');
  payload += Text(body);
  if (payload.size() > gimbro_wire::kMaxBody) return GIMBRO_ERR_ARGUMENT;
  return impl_->SendTo(gimbroId, gimbro_wire::kAux, code, status, payload);
}

LONG CGimbroCtrl::RequestIFrame(LONG gimbroId, LONG streamKind) {
  return impl_->SendTo(gimbroId, gimbro_wire::kIFrame, streamKind);
}

LONG CGimbroCtrl::StartBroadcast(LONG codec, LONG sampleRate, LONG bitsPerSample, LONG channels) {
  // Accepted formats: codec 0 or 1, 8 or 16 bits per sample, 1 or 2 channels, and a positive
  // sample rate.
  if ((codec != 0 && codec != 1) || sampleRate < 1 || (bitsPerSample != 8 && bitsPerSample != 16) || channels < 1 ||
      channels > 2) {
    return GIMBRO_ERR_ARGUMENT;
  }
  std::lock_guard<std::mutex> lock(impl_->mutex_);
  if (impl_->released_) return GIMBRO_ERR_RELEASED;
  auto& b = impl_->broadcast_;
  // Only the stored format changes; devices already joined are not sent the new one.
  b.started = true;
  b.codec = codec;
  b.sampleRate = sampleRate;
  b.bitsPerSample = bitsPerSample;
  b.channels = channels;
  return GIMBRO_OK;
}

LONG CGimbroCtrl::AddBroadcastDevice(LONG gimbroId) {
  std::lock_guard<std::mutex> lock(impl_->mutex_);
  auto& b = impl_->broadcast_;
  // Errors from Check take precedence over NO_BROADCAST, and only OFFLINE also produces a refusal
  // event.
  LONG result = impl_->Check(gimbroId);
  if (result == GIMBRO_OK && !b.started) result = GIMBRO_ERR_NO_BROADCAST;
  if (result == GIMBRO_ERR_OFFLINE) impl_->RefuseTalk(gimbroId, "the device is offline");
  if (result != GIMBRO_OK) return result;
  std::string format;
  // The body holds two 32-bit words, bits per sample then channels; the link reads channels from
  // offset 4, while codec and sample rate travel in a and b.
  gimbro_wire::AppendU32(format, static_cast<uint32_t>(b.bitsPerSample));
  gimbro_wire::AppendU32(format, static_cast<uint32_t>(b.channels));
  impl_->network_.Send(gimbroId, gimbro_wire::Encode(gimbro_wire::kBroadcast, b.codec, b.sampleRate, format));
  // Adding the same device twice sends the format again but records it once.
  b.devices.insert(gimbroId);
  return GIMBRO_OK;
}

LONG CGimbroCtrl::StopBroadcast() {
  std::lock_guard<std::mutex> lock(impl_->mutex_);
  if (impl_->released_) return GIMBRO_ERR_RELEASED;
  auto& b = impl_->broadcast_;
  for (LONG id : b.devices) {
    // Offline members get no stop frame; they are still removed from the set.
    if (impl_->Check(id) == GIMBRO_OK) impl_->network_.Send(id, gimbro_wire::Encode(gimbro_wire::kBroadcastStop));
  }
  b.devices.clear();
  b.started = false;
  return GIMBRO_OK;
}

LONG CGimbroCtrl::Release() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    // Ends any later call that checks released_ with RELEASED; broadcast_ is not cleared.
    if (impl_->released_) return GIMBRO_OK;
    impl_->released_ = true;
    impl_->devices_.clear();
  }
  // The hub is closed before the network stops, so events posted while it stops are dropped.
  impl_->hub_.Close();
  impl_->network_.Stop();
  gimbro_replay::ForgetAll(&impl_->hub_);
  gimbro_upload::ForgetAll(&impl_->hub_);
  qCInfo(lcGimbro, "control released");
  return GIMBRO_OK;
}

// Only the body size is checked; type, a and b go to the device as given.
LONG CGimbroCtrl::SendFrame(LONG gimbroId, uint16_t type, int32_t a, int32_t b, const std::string& body) {
  if (body.size() > gimbro_wire::kMaxBody) return GIMBRO_ERR_ARGUMENT;
  return impl_->SendTo(gimbroId, type, a, b, body);
}

GimbroEventHub* CGimbroCtrl::Hub() { return &impl_->hub_; }
