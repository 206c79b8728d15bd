/*
 * Holds the program's single upgrade session. Start and Cancel hand the work to the host's
 * callback, while OnEvent receives the host's events, turns progress XML into percentages and
 * posts them to the attached page. One mutex guards the callback, the page, the path and the
 * uploading flag. Start and Cancel copy the callback under that mutex and call it after releasing
 * it, so the callback can call back into the session, for example Uploading, without blocking on
 * the non-recursive mutex.
 */
#include "harlen/link/main/upgrade_session.h"

#include <tinyxml.h>

#include <cstdlib>

#include "platform/text/bounded_xml.h"
#include "platform/windows/post_message.h"

namespace {

// A missing attribute reads as 0, and strtoll also gives 0 for text without digits; UpgradePercent
// then returns -1 and nothing is posted.
long long AttrLongLong(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
}

}  // namespace

int UpgradePercent(long long start, long long fileSize) {
  // Example: start 0 gives -1, so nothing is shown yet; start 512 of filesize 2048 gives 25; start
  // 3000 of 2048 caps at 100.
  if (start <= 0 || fileSize <= 0) return -1;
  if (start >= fileSize) return 100;
  return static_cast<int>(start * 100 / fileSize);  // 64-bit: no overflow for any real file size
}

void UpgradeSession::SetCallback(UpgradeCallback callback, void* userData) {
  std::lock_guard<std::mutex> lock(mutex_);
  callback_ = callback;
  userData_ = userData;
}

bool UpgradeSession::HasCallback() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return callback_ != nullptr;
}

void UpgradeSession::AttachPage(HWND page) {
  std::lock_guard<std::mutex> lock(mutex_);
  page_ = page;
}

void UpgradeSession::DetachPage(HWND page) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (page_ == page) page_ = nullptr;
}

bool UpgradeSession::HasPage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return page_ != nullptr;
}

bool UpgradeSession::Uploading() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return uploading_;
}

bool UpgradeSession::Start(const std::string& firmwarePath) {
  UpgradeCallback callback;
  void* userData;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second Start while uploading is refused, and so is an empty path, which Cancel would later
    // refuse to cancel.
    if (callback_ == nullptr || uploading_ || firmwarePath.empty()) return false;
    uploading_ = true;
    firmwarePath_ = firmwarePath;
    callback = callback_;
    userData = userData_;
  }
  callback(firmwarePath.c_str(), kUpgradeOpStart, userData);
  return true;
}

bool UpgradeSession::Cancel() {
  UpgradeCallback callback;
  void* userData;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (callback_ == nullptr || !uploading_ || firmwarePath_.empty()) return false;
    uploading_ = false;
    callback = callback_;
    userData = userData_;
    path = firmwarePath_;
  }
  callback(path.c_str(), kUpgradeOpCancel, userData);
  return true;
}

int UpgradeSession::OnEvent(int event, const char* xml) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With no page attached, the event is acknowledged with 1 and nothing is posted.
  if (page_ == nullptr) return 1;
  switch (event) {
    case kUpgradeEventProgress: {
      TiXmlDocument doc;
      ParseBoundedXml(doc, xml != nullptr ? xml : "", "the NVR's upgrade progress", TIXML_ENCODING_UNKNOWN);
      const TiXmlElement* root = doc.RootElement();
      // Progress that arrives after Cancel or after the finish event finds uploading_ false and is
      // ignored.
      if (root == nullptr || !uploading_) return 0;
      const int percent = UpgradePercent(AttrLongLong(root, "start"), AttrLongLong(root, "filesize"));
      if (percent < 0) return 0;
      PostMessage(page_, WM_UPGRADE_PROGRESS, static_cast<WPARAM>(percent), 0);
      return 1;
    }
    case kUpgradeEventFinished:
      // A finish that arrives after Cancel posts nothing, so a cancelled upload never shows 100.
      if (!uploading_) return 0;
      uploading_ = false;
      PostMessage(page_, WM_UPGRADE_PROGRESS, 100, 0);
      return 1;
    // Unlike progress and finish, a failure is posted even when no upload is marked as running.
    case kUpgradeEventFailed:
      uploading_ = false;
      PostMessage(page_, WM_UPGRADE_FAILED, 0, 0);
      return 1;
    default: return 1;
  }
}

// A function-local static, made on first use and shared by every caller.
UpgradeSession& TheUpgradeSession() {
  static UpgradeSession session;
  return session;
}
