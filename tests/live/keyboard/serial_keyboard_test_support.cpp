/*
 * Helpers shared by the keyboard tests. SocatPair runs socat to make two linked pseudo-terminals:
 * LinkComPort gives one end to the keyboard as a COMn link, and the test writes into the other.
 * KeyboardRecordingHost stores the trans texts the keyboard sends from its own thread under a
 * mutex, and turns them back into bytes through TransBytes. KeyboardTest gives each test a program
 * folder with language and resource links, a drive root and an open log file, and reads and writes
 * KeyboardParams.txt there. WaitUntil polls a condition every 10 ms until a deadline.
 */
#include "serial_keyboard_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/file_bytes.h"
#include "common/peer_lifetime.h"
#include "core/logs/client_log.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"

SocatPair::SocatPair() {
  DieWithParent(process_);
  process_.start("socat", {"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
  // If socat does not start, the constructor returns with port_ and peer_ left as they were
  // constructed.
  if (!process_.waitForStarted(kPeerStartMs)) return;
  // socat names each pseudo-terminal on stderr ("... N PTY is /dev/pts/7")
  // and then says it starts the transfer loop.
  static const QRegularExpression kPty("PTY is (\\S+)");
  QString text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerStartMs);
  // stderr is read in waits of up to 200 ms until socat reports its transfer loop or kPeerStartMs
  // has passed, so both PTY names have been printed before they are parsed.
  while (!text.contains("starting data transfer loop") && std::chrono::steady_clock::now() < deadline) {
    process_.waitForReadyRead(200);
    text += QString::fromLocal8Bit(process_.readAllStandardError());
  }
  std::vector<std::string> names;
  for (auto it = kPty.globalMatch(text); it.hasNext();) names.push_back(it.next().captured(1).toStdString());
  // Names are taken only when exactly two were found and the loop started. The first becomes the
  // keyboard's side (port_), the second the side the test writes to (peer_).
  if (names.size() == 2 && text.contains("starting data transfer loop")) {
    port_ = names[0];
    peer_ = names[1];
  }
}

SocatPair::~SocatPair() { Kill(); }

// Does nothing when socat has already ended; otherwise it kills socat and waits up to 10 s for it
// to finish.
void SocatPair::Kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(10000);
}

bool SocatPair::Write(const std::vector<uint8_t>& bytes) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal. The device
  // is opened for each write.
  const int fd = open(peer_.c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) return false;
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  close(fd);
  // True only when a single write call took every byte.
  return written == static_cast<ssize_t>(bytes.size());
}

void KeyboardRecordingHost::SendKeyboardPtzData(const CString& text) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    texts_.push_back(text);
  }
  // The keyboard thread calls this; waiters are woken after the lock is released and then recount.
  arrived_.notify_all();
}

bool KeyboardRecordingHost::WaitForBytes(size_t count, int seconds) {
  std::unique_lock<std::mutex> lock(lock_);
  // The condition counts decoded bytes, not texts, because the bytes of one port read can arrive
  // as several records.
  return arrived_.wait_for(lock, std::chrono::seconds(seconds), [&] {
    size_t total = 0;
    for (const CString& text : texts_) total += TransBytes(text).size();
    return total >= count;
  });
}

std::vector<CString> KeyboardRecordingHost::Texts() {
  std::lock_guard<std::mutex> lock(lock_);
  return texts_;
}

std::vector<uint8_t> KeyboardRecordingHost::Bytes() {
  std::vector<uint8_t> bytes;
  for (const CString& text : Texts()) {
    const std::vector<uint8_t> chunk = TransBytes(text);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  }
  return bytes;
}

void KeyboardRecordingHost::Clear() {
  std::lock_guard<std::mutex> lock(lock_);
  texts_.clear();
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    // After the deadline the condition is checked once more, so a result reached right at the
    // deadline still counts.
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<uint8_t> TransBytes(const std::string& text) {
  static const std::string kHead = "<xml>\n<cmd>trans</cmd>\n<data>";
  static const std::string kTail = "</data>\n</xml>";
  // Anything not wrapped in exactly this head and tail gives no bytes.
  if (text.rfind(kHead, 0) != 0 || text.size() < kHead.size() + kTail.size() ||
      text.compare(text.size() - kTail.size(), kTail.size(), kTail) != 0) {
    return {};
  }
  const std::string hex = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
  std::vector<uint8_t> bytes;
  // Hex is read in pairs; an odd last digit is left out by the i + 1 bound.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

void KeyboardTest::SetUp() {
  const std::string bin = QCoreApplication::applicationDirPath().toStdString();
  for (const char* folder : {"Lang", "Resources"}) {
    // Lang and Resources are linked from the test binary's folder into the per-test program
    // folder, so the language library and resources are found there.
    std::filesystem::create_directory_symlink(bin + "/" + folder, folder_.File(folder));
  }
  paths::SetProgramFolder(folder_.Path());
  paths::SetDriveRoot(folder_.File("drives"));
  // Under the drive root, "D:" maps to drives/D. That is where the log path below lands and where
  // Log() reads it.
  std::filesystem::create_directories(folder_.File("drives/D/Vemo-Log"));
  ASSERT_EQ(OpenLogFile("D:\\Vemo-Log\\clientlog.txt"), 0);
  ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
}

void KeyboardTest::TearDown() {
  // Closing the log and clearing both path settings lets the next test set its own folder.
  CloseLogFile();
  paths::SetDriveRoot("");
  paths::SetProgramFolder("");
}

void KeyboardTest::WriteParamsFile(const std::string& content) {
  // Binary mode writes the content with no line-end translation and replaces any earlier file.
  std::ofstream(folder_.File("KeyboardParams.txt"), std::ios::binary) << content;
}

std::string KeyboardTest::ParamsFile() const { return ReadFile(folder_.File("KeyboardParams.txt")); }

void KeyboardTest::LinkComPort(int port, const std::string& device) {
  const std::string link = folder_.File("COM" + std::to_string(port));
  std::error_code ec;
  // An earlier link with the same name is removed first; a missing one only sets ec, which is
  // ignored.
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(device, link);
}

std::string KeyboardTest::Log() const {
  // The log is flushed before reading so that lines still buffered appear.
  FlushLog();
  return ReadFile(folder_.File("drives/D/Vemo-Log/clientlog.txt"));
}
