// The sockets of one search: one UDP socket per probed network, bound to its
// address, that sends the probes to the discovery group out of its interface
// and takes the unicast answers. The answers are read by a thread of their own
// the moment they come, whatever the search's network thread is busy with
// (reading devices over ONVIF), into a socket receive buffer sized for the
// answers a search asks for: a burst of answers is not dropped by the system.
//
// What waits to be taken is bounded per sender: a sender that floods the
// search has its datagrams beyond kMaxWaitingPerSource dropped, so the
// answers of every other device still get through.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace findro {

class ProbeSockets {
 public:
  // Answers of kMaxDevices devices, each answering the two probe types twice,
  // at a few kilobytes each as the system counts them.
  static constexpr int kReceiveBufferBytes = 8 << 20;
  static constexpr int kMaxWaitingPerSource = 256;
  static constexpr int kMaxDatagramBytes = 64 * 1024;

  struct Answer {
    int socket = 0;  // the index Open gave
    QHostAddress source;
    QByteArray data;  // cut to kMaxDatagramBytes; `size` says how long it was
    qint64 size = 0;
  };

  // `arrived` is called on the receiving thread when answers begin to wait
  // (once until Take empties the queue).
  explicit ProbeSockets(std::function<void()> arrived);
  ~ProbeSockets();  // Close
  ProbeSockets(const ProbeSockets&) = delete;
  ProbeSockets& operator=(const ProbeSockets&) = delete;

  // A socket bound to `address` (port chosen by the system) whose multicasts
  // leave out of that address's interface; its index, or -1 with *error set.
  // Every Open comes before Start.
  int Open(const QHostAddress& address, QString* error);
  // Starts receiving on the sockets opened.
  void Start();
  bool Send(int socket, const QByteArray& data, const QHostAddress& group, quint16 port, QString* error);
  // The answers waiting, oldest first (at most `max`); *more when some still wait.
  std::vector<Answer> Take(size_t max, bool* more);
  // Datagrams dropped because their sender had kMaxWaitingPerSource waiting.
  unsigned long long Dropped() const { return dropped_.load(); }
  // Stops the receiving thread and closes the sockets.
  void Close();

 private:
  void Receive();

  std::function<void()> arrived_;
  std::vector<int> fds_;
  int wakeFd_ = -1;  // an eventfd that ends the receiving thread's wait
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Answer> waiting_;
  std::map<quint32, int> waitingBySource_;
  bool announced_ = false;  // `arrived` was called and Take has not emptied the queue since
  std::atomic<unsigned long long> dropped_{0};
};

}  // namespace findro
