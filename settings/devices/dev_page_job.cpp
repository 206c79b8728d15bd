/*
 * Runs the page job's work on its thread, then posts the page's message.
 */
#include "settings/devices/dev_page_job.h"

#include "platform/windows/post_message.h"

DWORD CDevPageJob::Run() {
  m_work();
  PostMessage(m_hNotify, m_nMsg);
  return 0;
}
