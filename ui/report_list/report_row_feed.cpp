/*
 * Adds many rows to a CSortListCtrl in timed batches so the event loop keeps running between them.
 * Start takes the whole row set and the callbacks and runs the first batch at once. Each later
 * batch runs from a zero-interval single-shot timer. Each batch reports its appended row range
 * through the added callback, and the done callback runs after the last batch. Stop, or a new
 * Start, drops the remaining rows without calling done.
 */
#include "ui/report_list/report_row_feed.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/report_list/sort_list_ctrl.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kFirstBatch = 500;
constexpr size_t kSmallestBatch = 50;
constexpr size_t kLargestBatch = 20000;

}  // namespace

CReportRowFeed::CReportRowFeed(CSortListCtrl* list) : m_pList(list) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(0);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Batch(); });
}

void CReportRowFeed::Start(std::vector<std::vector<CString>> rows, std::function<void(int first, int last)> added,
                           std::function<void()> done) {
  Stop();
  m_rows = std::move(rows);
  m_next = 0;
  m_batch = kFirstBatch;
  m_added = std::move(added);
  m_done = std::move(done);
  Batch();
}

void CReportRowFeed::Stop() {
  m_timer.stop();
  m_rows.clear();
  m_next = 0;
  m_added = nullptr;
  m_done = nullptr;
}

void CReportRowFeed::Batch() {
  const Clock::time_point start = Clock::now();
  const size_t end = std::min(m_rows.size(), m_next + m_batch);
  // Rows are moved out of m_rows, whose size does not change, so m_next keeps indexing the
  // original positions.
  std::vector<std::vector<CString>> batch(std::make_move_iterator(m_rows.begin() + static_cast<std::ptrdiff_t>(m_next)),
                                          std::make_move_iterator(m_rows.begin() + static_cast<std::ptrdiff_t>(end)));
  const size_t count = batch.size();
  m_next = end;
  if (count > 0) {
    const int first = m_pList->AppendItems(std::move(batch));
    if (m_added) m_added(first, first + static_cast<int>(count) - 1);
  }
  if (m_next < m_rows.size()) {
    // The next batch as large as fits the time a batch may take, judged by this one.
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    const size_t fits = static_cast<size_t>(static_cast<double>(count) * kBatchMs * 1000 / std::max<int64_t>(took, 1));
    // A batch may at most quadruple and never drops below 50, so after the first 500 rows the next
    // batch holds at most 2000.
    m_batch = std::clamp(fits, kSmallestBatch, std::min(kLargestBatch, m_batch * 4));
    m_timer.start();
    return;
  }
  // done is taken out before Stop clears it; a new feed that done starts is therefore not undone
  // by this Stop.
  std::function<void()> done = std::move(m_done);
  Stop();
  if (done) done();
}
