/*
 * Implements the two-buffer queue. Push appends under the mutex into the buffer that filling_
 * names. Take clears the other buffer, switches filling_ to it and hands out the one just filled.
 * The fault readers choose a buffer by filling_ without the lock.
 */
#include "core/logs/log_line_queue.h"

#include <cstring>

LogLineQueue::LogLineQueue() {
  for (Buffer& buffer : buffers_) {
    // Pages are only touched as lines arrive: a quiet log costs little memory.
    buffer.bytes = new char[kBufferBytes];
    buffer.lengths = new uint32_t[kMaxLines];
  }
}

LogLineQueue::~LogLineQueue() {
  for (Buffer& buffer : buffers_) {
    delete[] buffer.bytes;
    delete[] buffer.lengths;
  }
}

bool LogLineQueue::Push(const char* line, size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  Buffer& buffer = buffers_[filling_.load(std::memory_order_relaxed)];
  const size_t used = buffer.used.load(std::memory_order_relaxed);
  const size_t count = buffer.count.load(std::memory_order_relaxed);
  // The subtraction keeps used + length from overflowing: with used 8388600 of 8388608, a 100-byte
  // line finds 8 bytes free and is lost.
  if (length > kBufferBytes - used || count >= kMaxLines) {
    lost_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  std::memcpy(buffer.bytes + used, line, length);
  buffer.lengths[count] = static_cast<uint32_t>(length);
  buffer.used.store(used + length, std::memory_order_relaxed);
  // Count is released after the bytes and length, so a reader that acquires it sees only complete
  // lines.
  buffer.count.store(count + 1, std::memory_order_release);
  pushed_.fetch_add(1);  // ordered with the writer's sleeping flag
  return true;
}

LogLineQueue::Lines LogLineQueue::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int full = filling_.load(std::memory_order_relaxed);
  // This buffer holds the lines of the previous Take; clearing it ends their validity.
  Buffer& next = buffers_[1 - full];
  next.count.store(0, std::memory_order_relaxed);
  next.used.store(0, std::memory_order_relaxed);
  filling_.store(1 - full, std::memory_order_release);
  return LinesOf(buffers_[full]);
}

bool LogLineQueue::Empty() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffers_[filling_.load(std::memory_order_relaxed)].count.load(std::memory_order_relaxed) == 0;
}

size_t LogLineQueue::QueuedBytes() const {
  // Read without the lock, the value may already be stale.
  return buffers_[filling_.load(std::memory_order_relaxed)].used.load(std::memory_order_relaxed);
}

LogLineQueue::Lines LogLineQueue::LinesOf(const Buffer& buffer) {
  return Lines{buffer.bytes, buffer.lengths, buffer.count.load(std::memory_order_acquire)};
}

LogLineQueue::Lines LogLineQueue::TakenAtFault() const {
  // The buffer not being filled is the one the last Take handed out.
  return LinesOf(buffers_[1 - filling_.load(std::memory_order_acquire)]);
}

LogLineQueue::Lines LogLineQueue::QueuedAtFault() const {
  return LinesOf(buffers_[filling_.load(std::memory_order_acquire)]);
}
