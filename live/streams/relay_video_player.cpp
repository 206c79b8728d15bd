/*
 * Wraps one tessaly player widget that draws relayed frames over its parent's client area. The
 * constructor sets the player up completely and only then publishes player_ under feedMutex_.
 * InputData, on the relay thread, reads player_ only under that lock, and UI-thread calls go
 * through Player(). Close takes the pointer out under the lock and tears the player down outside
 * it.
 */
#include "live/streams/relay_video_player.h"

#include <QCursor>
#include <cstring>

#include "core/stores/user_settings.h"
#include "tessaly/tessaly_ctrl.h"

namespace {

RECT ClientRect(const QWidget* window) {
  if (!window) return RECT{};
  return RECT{0, 0, window->width(), window->height()};
}

void Place(QWidget* player, const RECT& rect) {
  // RECT edges become position and size: {0, 0, 640, 480} places a 640 by 480 player at the
  // parent's top-left corner.
  player->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

constexpr long kFrameHeaderLength = sizeof(FrameHeader);
constexpr long kSnapshotFormat = 1;

}  // namespace

RelayVideoPlayer::RelayVideoPlayer(QWidget* parent, BOOL fillScreen) : parent_(parent) {
  // player_ stays null, so Player() and InputData refuse every later call.
  if (!parent) return;
  clientRect_ = ClientRect(parent);
  auto* player = new CTessalyCtrl(parent);
  Place(player, clientRect_);
  player->setCursor(Qt::ArrowCursor);
  player->show();
  renderId_ = player->CreateRender("TEST");
  player->FillScreen(fillScreen);
  player->MouseMode(renderId_, mouseMode_);
  player->KeepLastFrame(g_bShowLastFrame);
  // Published last and under the lock, so the relay thread never feeds a player that is still
  // being set up.
  std::lock_guard<std::mutex> lock(feedMutex_);
  player_ = player;
}

RelayVideoPlayer::~RelayVideoPlayer() { Close(); }

bool RelayVideoPlayer::HasPlayer() const { return Player() != nullptr; }

// parent_ is a QPointer and reads null once the parent is destroyed. This then returns null even
// though player_ still holds the destroyed child's address.
CTessalyCtrl* RelayVideoPlayer::Player() const { return parent_ ? player_ : nullptr; }

long RelayVideoPlayer::SetVideoParam(const BYTE* block, long length) {
  if (!Player() || !block || length < static_cast<long>(sizeof(videoParam_))) return -1;
  // The decoder is given this member copy rather than the caller's block.
  std::memcpy(&videoParam_, block, sizeof(videoParam_));
  return player_->SetupDecoder(CTessalyCtrl::kVideo, renderId_, reinterpret_cast<const BYTE*>(&videoParam_),
                               sizeof(videoParam_));
}

long RelayVideoPlayer::SetAudioParam(const BYTE* block, long length) {
  if (!Player() || !block || length < static_cast<long>(sizeof(audioParam_))) return -1;
  // A first byte of zero is an empty description text.
  if (block[0] == 0) return -1;  // no audio in the relayed stream
  std::memcpy(&audioParam_, block, sizeof(audioParam_));
  return player_->SetupDecoder(CTessalyCtrl::kAudio, renderId_, reinterpret_cast<const BYTE*>(&audioParam_),
                               sizeof(audioParam_));
}

long RelayVideoPlayer::InputData(long kind, const BYTE* data, long length, const RelayFrameInfo* info) {
  if (kind != kVideoFrame && kind != kAudioFrame) return -1;
  std::lock_guard<std::mutex> lock(feedMutex_);
  if (!player_) return -1;
  // Each kind keeps its own header between frames: without info, a frame reuses the last flags and
  // time stamp of its kind, and dTime is truncated to 32 bits.
  FrameHeader& header = kind == kVideoFrame ? videoHeader_ : audioHeader_;
  if (info) {
    header.dwFlags = info->dwKeyFlag;
    header.dwTimeStamp = static_cast<uint32_t>(info->dTime);
  }
  // Counted before the player answers, so frames it refuses are counted too.
  ++framesFed_;
  return player_->InputData(kind == kVideoFrame ? CTessalyCtrl::kVideo : CTessalyCtrl::kAudio, renderId_, data, length,
                            reinterpret_cast<const BYTE*>(&header), kFrameHeaderLength);
}

void RelayVideoPlayer::Close() {
  CTessalyCtrl* player = nullptr;
  {
    // Taken under the lock: a frame being fed finishes first, later ones see no player.
    std::lock_guard<std::mutex> lock(feedMutex_);
    player = player_;
    player_ = nullptr;
  }
  // A parent window that is gone has destroyed the player with it.
  if (player && parent_) {
    player->CloseDecoder(CTessalyCtrl::kVideo, renderId_);
    player->CloseDecoder(CTessalyCtrl::kAudio, renderId_);
    player->DeleteRender(renderId_);
    delete player;
  }
  renderId_ = 0;
}

void RelayVideoPlayer::Resize() {
  if (!Player()) return;
  clientRect_ = ClientRect(parent_);
  Place(player_, clientRect_);
}

void RelayVideoPlayer::SetParentWindow(QWidget* window) {
  if (!Player() || !window) return;
  parent_ = window;
  player_->setParent(window);
  // Qt hides a widget that changes parent, so it is shown again.
  player_->show();
  Resize();
}

long RelayVideoPlayer::SnapShot(const CString& path, std::string* written) {
  return Player() ? player_->Snapshot(renderId_, kSnapshotFormat, path, written) : -1;
}

long RelayVideoPlayer::SetFillScreen(BOOL flag) { return Player() ? player_->FillScreen(flag) : -1; }

long RelayVideoPlayer::ApplyKeepLastFrame(BOOL on) {
  if (!Player()) return -1;
  player_->KeepLastFrame(on);
  return 0;
}

long RelayVideoPlayer::OpenSound() { return Player() ? player_->Sound(renderId_, 1) : -1; }

long RelayVideoPlayer::CloseSound() { return Player() ? player_->Sound(renderId_, 0) : -1; }

long RelayVideoPlayer::SetMouseMode(long mode) {
  if (!Player()) return -1;
  // The mode is kept even when the player refuses it.
  mouseMode_ = mode;
  return player_->MouseMode(renderId_, mode);
}
