// CFindroCtrl: the list of devices found by the running search, and the
// calls handed to the search's network thread.
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "maker/findro/device_change.h"
#include "maker/findro/findro.h"
#include "maker/findro/findro_log.h"
#include "maker/findro/found_record.h"
#include "maker/findro/lan_search.h"
#include "maker/findro/local_network.h"
#include "platform/text/codepage.h"
#include "platform/threads/thread_handoff.h"

FindroSettings& FindroSettingsForNewSearches() {
  static FindroSettings settings = [] {
    FindroSettings read;
    if (const char* probe = std::getenv("VEMO_FINDRO_PROBE")) read.probe = probe;
    if (const char* login = std::getenv("VEMO_FINDRO_LOGIN")) {
      const std::string text = codepage::Utf8ToGbk(login);
      const size_t colon = text.find(':');
      read.login = text.substr(0, colon);
      read.password = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    }
    return read;
  }();
  return settings;
}

namespace {

// Each request of a change may take this long; the caller waits for all of them.
constexpr int kChangeRequestMs = 3000;

struct ListedDevice {
  FindroDeviceInfo record;
  QUrl service;
};

// The result of a change, handed from the network thread to the waiting caller.
struct ChangeResult {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  LONG result = FINDRO_ERR_NO_ANSWER;
};

}  // namespace

class CFindroCtrl::Impl {
 public:
  Impl() {
    thread_.setObjectName(QStringLiteral("findro-net"));
    search_ = new findro::LanSearch(
        [this](int search, const FindroDeviceInfo& record, const QUrl& service) { Listed(search, record, service); });
    search_->moveToThread(&thread_);
    thread_.start();
  }

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++search_number_;
      released_ = true;
    }
    QThread* here = QThread::currentThread();
    QueueCall(
        search_,
        [s = search_, here]() {
          s->Stop();
          s->moveToThread(here);  // with the changes still under way, deleted with it
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete search_;
  }

  void Start() {
    const FindroSettings settings = FindroSettingsForNewSearches();
    int number = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listed_.clear();
      number = ++search_number_;
    }
    QueueCall(search_, [s = search_, number, settings]() { s->Start(number, settings); });
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++search_number_;  // what is still on its way is not listed
    }
    QueueCall(search_, [s = search_]() { s->Stop(); });
  }

  LONG Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<LONG>(listed_.size());
  }

  LONG Copy(LONG index, BYTE* record, LONG size) {
    if (record == nullptr || size < FINDRO_RECORD_SIZE) return FINDRO_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= static_cast<LONG>(listed_.size())) return FINDRO_ERR_NO_DEVICE;
    std::memcpy(record, &listed_[static_cast<size_t>(index)].record, sizeof(FindroDeviceInfo));
    return FINDRO_OK;
  }

  // The listed device that `record` names by its endpoint, else the one at
  // `index`; null when none.
  ListedDevice* Find(LONG index, const FindroDeviceInfo& record) {
    const std::string endpoint = FindroText(record.Endpoint);
    if (!endpoint.empty()) {
      for (ListedDevice& device : listed_) {
        if (FindroText(device.record.Endpoint) == endpoint) return &device;
      }
      return nullptr;
    }
    if (index < 0 || index >= static_cast<LONG>(listed_.size())) return nullptr;
    return &listed_[static_cast<size_t>(index)];
  }

  LONG Modify(LONG index, BYTE* bytes, LONG size) {
    if (bytes == nullptr || size < FINDRO_RECORD_SIZE) return FINDRO_ERR_ARGUMENT;
    FindroDeviceInfo asked;
    std::memcpy(&asked, bytes, sizeof(asked));
    findro::NetworkChange change;
    const QHostAddress address = findro::DottedIpv4(codepage::ToQString(FindroText(asked.IPAddr)));
    const QHostAddress gateway = findro::DottedIpv4(codepage::ToQString(FindroText(asked.GateWay)));
    change.prefixLength = findro::PrefixLength(codepage::ToQString(FindroText(asked.NetMask)));
    if (address.isNull() || gateway.isNull() || change.prefixLength < 0) return FINDRO_ERR_ARGUMENT;
    change.address = address.toString();
    change.gateway = gateway.toString();
    const std::pair<std::string, QString*> servers[] = {{FindroText(asked.DNS1), &change.dns1},
                                                        {FindroText(asked.DNS2), &change.dns2}};
    for (const auto& [text, out] : servers) {
      if (text.empty()) continue;
      const QHostAddress server = findro::DottedIpv4(codepage::ToQString(text));
      if (server.isNull()) return FINDRO_ERR_ARGUMENT;
      *out = server.toString();
    }
    const LONG result = Change(index, asked, [change](findro::DeviceChange* job) { job->Modify(change); });
    if (result != FINDRO_OK) return result;
    // The device is at its new address from now on.
    std::lock_guard<std::mutex> lock(mutex_);
    if (ListedDevice* device = Find(index, asked)) {
      device->service.setHost(change.address);
      findro::SetField(device->record.ServiceAddr, device->service.toString());
      findro::SetField(device->record.IPAddr, change.address);
      findro::SetField(device->record.NetMask, findro::MaskText(change.prefixLength));
      findro::SetField(device->record.GateWay, change.gateway);
      findro::SetField(device->record.DNS1, change.dns1);
      findro::SetField(device->record.DNS2, change.dns2);
      device->record.EnableDHCP = 0;
    }
    return FINDRO_OK;
  }

  LONG Restore(LONG index, BYTE* bytes, LONG size) {
    if (bytes == nullptr || size < FINDRO_RECORD_SIZE) return FINDRO_ERR_ARGUMENT;
    FindroDeviceInfo asked;
    std::memcpy(&asked, bytes, sizeof(asked));
    return Change(index, asked, [](findro::DeviceChange* job) { job->Restore(); });
  }

  // Runs a change of the device on the network thread and waits for its result.
  template <typename Begin>
  LONG Change(LONG index, const FindroDeviceInfo& asked, Begin begin) {
    QUrl service;
    QString user, password;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (released_) return FINDRO_ERR_RELEASED;
      const ListedDevice* device = Find(index, asked);
      if (device == nullptr) return FINDRO_ERR_NO_DEVICE;
      service = device->service;
      user = codepage::ToQString(FindroText(device->record.LoginName));
      password = codepage::ToQString(FindroText(device->record.LoginPsw));
    }
    auto shared = std::make_shared<ChangeResult>();
    QueueCall(search_, [s = search_, service, user, password, shared, begin]() {
      auto* job = new findro::DeviceChange(
          service, user, password, kChangeRequestMs,
          [shared](LONG result) {
            {
              std::lock_guard<std::mutex> lock(shared->mutex);
              shared->finished = true;
              shared->result = result;
            }
            shared->done.notify_all();
          },
          s);
      begin(job);
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->done.wait_for(lock, std::chrono::milliseconds(kChangeWaitMs), [&] { return shared->finished; })) {
      return FINDRO_ERR_NO_ANSWER;
    }
    return shared->result;
  }

  findro::LocalNetwork Local() {
    return findro::ReadLocalNetwork(findro::PlanProbes(FindroSettingsForNewSearches().probe).networks,
                                    QStringLiteral("/proc/net/route"), QStringLiteral("/etc/resolv.conf"));
  }

 private:
  // On the network thread.
  void Listed(int search, const FindroDeviceInfo& record, const QUrl& service) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (search != search_number_ || static_cast<int>(listed_.size()) >= kMaxDevices) return;
    listed_.push_back({record, service});
  }

  QThread thread_;
  findro::LanSearch* search_;
  std::mutex mutex_;
  std::vector<ListedDevice> listed_;
  int search_number_ = 0;
  bool released_ = false;
};

CFindroCtrl::CFindroCtrl() : impl_(std::make_unique<Impl>()) {}
CFindroCtrl::~CFindroCtrl() = default;

LONG CFindroCtrl::StartSearch() {
  impl_->Start();
  return FINDRO_OK;
}

LONG CFindroCtrl::StopSearch() {
  impl_->Stop();
  return FINDRO_OK;
}

LONG CFindroCtrl::GetDeviceCount() { return impl_->Count(); }

LONG CFindroCtrl::GetDeviceInfo(LONG index, BYTE* record, LONG size) { return impl_->Copy(index, record, size); }

LONG CFindroCtrl::ModifyDeviceNet(LONG index, BYTE* record, LONG size) { return impl_->Modify(index, record, size); }

LONG CFindroCtrl::RestoreDevice(LONG index, BYTE* record, LONG size) { return impl_->Restore(index, record, size); }

std::string CFindroCtrl::GetLocalNetParam(DWORD n) {
  const findro::LocalNetwork local = impl_->Local();
  switch (n) {
    case 1: return local.mask.toStdString();
    case 2: return local.gateway.toStdString();
    case 3: return local.dns1.toStdString();
    case 4: return local.dns2.toStdString();
    default: return {};
  }
}

std::string CFindroCtrl::GetLocalAddress() { return impl_->Local().address.toStdString(); }
