// Puts many rows into a report list without holding the screen: a batch of
// rows per turn of the event loop, each batch sized from the time the last
// one took so that it takes about kBatchMs, so that clicks, keys and paints go
// on in between and the rows show as they come. UI thread.
#pragma once

#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/win_types.h"

class CSortListCtrl;

class CReportRowFeed {
 public:
  static constexpr int kBatchMs = 20;

  explicit CReportRowFeed(CSortListCtrl* list);
  CReportRowFeed(const CReportRowFeed&) = delete;
  CReportRowFeed& operator=(const CReportRowFeed&) = delete;

  // Appends `rows` (each its cell texts, column 0 first) to the list, batch
  // by batch; after each batch `added` (the first and last row it added),
  // and after the last one `done`. A feed under way is stopped first: its
  // rows not yet in the list stay out.
  void Start(std::vector<std::vector<CString>> rows, std::function<void(int first, int last)> added,
             std::function<void()> done);
  // The rows not yet in the list stay out; neither hook is called again.
  void Stop();
  bool Feeding() const { return m_next < m_rows.size(); }

 private:
  void Batch();

  CSortListCtrl* m_pList;
  QTimer m_timer;
  std::vector<std::vector<CString>> m_rows;
  size_t m_next = 0;
  size_t m_batch = 0;  // rows of the next batch
  std::function<void(int, int)> m_added;
  std::function<void()> m_done;
};
