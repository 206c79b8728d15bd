/*
 * Streams a file as frames on its own thread, at m_nRate chunks per second. Start checks the
 * settings and launches Send. Send seeks to the start position and reads m_nChunkSize bytes at a
 * time. Each chunk is handed to m_sink as a frame, and an empty frame follows the last, short
 * read. Between chunks the thread waits through m_pause, or DefaultPause if m_pause is unset. Stop
 * clears m_bRunning under m_stopLock, wakes that wait and joins the thread.
 */
#include "relay/file_data/file_data_sender.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "core/logs/client_log.h"
#include "platform/files/file_api.h"
#include "relay/file_data/file_data_frame.h"

FileDataSender::FileDataSender(const char* path, uint32_t startPos, uint32_t spare, uint32_t chunkSize, uint32_t rate)
    : m_nStartPos(startPos), m_nSpare(spare), m_nChunkSize(chunkSize), m_nRate(rate) {
  std::snprintf(m_szPath, sizeof m_szPath, "%s", path != nullptr ? path : "");
}

FileDataSender::~FileDataSender() { Stop(); }

int FileDataSender::Start() {
  // A thread that has finished but was never joined still counts, so Stop must run before a second
  // Start.
  if (m_thread.joinable()) return -1;
  if (m_nRate == 0 || m_nChunkSize == 0 || m_nChunkSize > INT_MAX) {
    WriteLog(3, "FileDataSender::Start(): refused, rate=%u, chunk size=%u, path=%s", m_nRate, m_nChunkSize, m_szPath);
    return -1;
  }
  m_bRunning = true;
  m_bDone = false;
  try {
    m_thread = std::thread(&FileDataSender::Send, this);
  } catch (const std::system_error&) {
    m_bRunning = false;
    WriteLog(3, "FileDataSender::Start(): the thread cannot be created, path=%s", m_szPath);
    return -1;
  }
  return 0;
}

int FileDataSender::Stop() {
  {
    // Setting the flag under the lock means DefaultPause cannot test the predicate and then miss
    // this notify.
    std::lock_guard<std::mutex> lock(m_stopLock);
    m_bRunning = false;
  }
  m_stopped.notify_all();
  if (m_thread.joinable()) m_thread.join();
  return 0;
}

bool FileDataSender::DefaultPause(uint32_t ms) {
  std::unique_lock<std::mutex> lock(m_stopLock);
  // Returns false as soon as Stop clears m_bRunning, so a stop cuts a pause short instead of
  // waiting it out.
  return !m_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_bRunning.load(); });
}

void FileDataSender::Send() {
  std::unique_ptr<FILE, int (*)(FILE*)> file(fileapi::OpenDataFile(m_szPath, fileapi::kAnyDataFileSize), fclose);
  if (file == nullptr) {
    WriteLog(3, "FileDataSender: cannot open %s", m_szPath);
    return;
  }
  if (m_nStartPos != 0 && fseeko(file.get(), static_cast<off_t>(m_nStartPos), SEEK_SET) != 0) {
    WriteLog(3, "FileDataSender: cannot seek to %u in %s", m_nStartPos, m_szPath);
    return;
  }
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[m_nChunkSize]);
  if (chunk == nullptr) {
    WriteLog(3, "FileDataSender: no memory for chunks of %u bytes", m_nChunkSize);
    return;
  }
  // Rate 4 gives 250 ms between chunks; any rate above 1000 gives 0, so chunks go out without
  // pausing.
  const uint32_t pause = 1000 / m_nRate;
  // Positions count from where reading began, not from the file's start: after a seek to 5000, the
  // first frame says 0.
  uint32_t position = 0;
  auto handOn = [this](const std::vector<uint8_t>& frame) {
    if (m_sink) m_sink(frame.data(), frame.size());
  };
  while (m_bRunning) {
    const size_t read = fread(chunk.get(), 1, m_nChunkSize, file.get());
    if (read > 0) {
      handOn(filedata::BuildFrame(position, chunk.get(), static_cast<uint32_t>(read)));
      position += static_cast<uint32_t>(read);
    }
    // A short read, including 0 at end of file, ends the stream with an empty frame and sets
    // m_bDone; a stop instead leaves m_bDone false.
    if (read < m_nChunkSize) {
      handOn(filedata::BuildFrame(position, nullptr, 0));
      m_bDone = true;
      return;
    }
    const bool goOn = m_pause ? m_pause(pause) : DefaultPause(pause);
    if (!goOn) break;
  }
}
