// CDevPageJob: one slow step of the device page (a relay server's lookup and
// login, a cloud service's answer) on a thread of its own, so that the page
// never freezes while the network takes its time. When the work is done the
// thread posts `msg` to the page; the page, on its own thread, takes the
// result (Finish waits for the thread, which has ended by then).
//
// The work's own bounds (the host lookup's, the login's, the cloud client's)
// bound the thread; the destructor waits for it.
#pragma once

#include <functional>

#include "core/threads/thread_base.h"

class CDevPageJob : public CThread {
 public:
  CDevPageJob(std::function<void()> work, HWND notify, UINT msg)
      : m_work(std::move(work)), m_hNotify(notify), m_nMsg(msg) {}
  ~CDevPageJob() override { Stop(); }

  DWORD Run() override;
  // Called when `msg` arrived: the work's results may be read afterwards.
  void Finish() { Stop(); }

 private:
  std::function<void()> m_work;
  HWND m_hNotify;
  UINT m_nMsg;
};
