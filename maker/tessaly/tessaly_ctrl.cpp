/*
 * Implements the player widget. InputData decodes on the pump thread under decoderMutex_, converts
 * each picture to its shown size with decodeScaler_, and queues it in toPaint_ under
 * pictureMutex_. paintEvent runs on the UI thread: it takes one queued picture per paint and
 * converts again with paintScaler_ only when the widget's size or mode no longer fits.
 * pictureMutex_ is only ever taken on its own or inside decoderMutex_, never the other way round.
 * Display settings are stored for the getters or read by paintEvent.
 */
#include "tessaly/tessaly_ctrl.h"

#include <QPainter>
#include <QRegion>

#include "platform/threads/thread_handoff.h"
#include "streva/media_blocks.h"
#include "tessaly/audio_decoder.h"
#include "tessaly/snapshot_writer.h"
#include "tessaly/sound_output.h"
#include "tessaly/video_decoder.h"

CTessalyCtrl::CTessalyCtrl(QWidget* parent)
    : QWidget(parent),
      video_(std::make_unique<VideoDecoder>()),
      audio_(std::make_unique<AudioDecoder>()),
      sound_(std::make_unique<SoundOutput>()) {
  // paintEvent covers every pixel itself, with black bands around the picture, so Qt need not
  // clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  // Gives pictures decoded before the first resize event a size to be converted at.
  viewSize_ = size();
}

CTessalyCtrl::~CTessalyCtrl() {
  // Waits for any decode running on the pump thread before the decoders close.
  std::lock_guard<std::mutex> lock(decoderMutex_);
  video_->Close();
  audio_->Close();
}

long CTessalyCtrl::CreateRender(const CString&) {
  // A second render is refused while one exists; the id is always 1.
  if (renderId_ != 0) return -1;
  renderId_ = 1;
  return renderId_;
}

long CTessalyCtrl::DeleteRender(long render) {
  if (!IsRender(render)) return -1;
  // The decoders close while renderId_ still matches, since CloseDecoder refuses any render
  // IsRender rejects.
  CloseDecoder(kVideo, render);
  CloseDecoder(kAudio, render);
  renderId_ = 0;
  return 0;
}

long CTessalyCtrl::SetupDecoder(long type, long render, const BYTE* block, long size) {
  if (!IsRender(render)) return -1;
  std::lock_guard<std::mutex> lock(decoderMutex_);
  if (type == kVideo) {
    VideoParamBlock params;
    // Open closes the decoder first, so a new block replaces the codec in use.
    return mediablocks::ReadVideoBlock(block, size, &params) && video_->Open(params) ? 0 : -1;
  }
  if (type == kAudio) {
    AudioParamBlock params;
    return mediablocks::ReadAudioBlock(block, size, &params) && audio_->Open(params) ? 0 : -1;
  }
  return -1;
}

long CTessalyCtrl::CloseDecoder(long type, long render) {
  if (!IsRender(render) || (type != kVideo && type != kAudio)) return -1;
  {
    std::lock_guard<std::mutex> lock(decoderMutex_);
    if (type == kVideo) {
      video_->Close();
    } else {
      audio_->Close();
    }
  }
  // Only closing the video touches the picture, and only after the decoder lock is released.
  if (type == kVideo) ClearPictureUnlessKept();
  return 0;
}

void CTessalyCtrl::ClearPictureUnlessKept() {
  if (keepLastFrame_) return;
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    // With decoded_ and shown_ empty, HasPicture turns false and the next paint fills the whole
    // widget black.
    decoded_.reset();
    shown_ = QImage();
    toPaint_.clear();
  }
  update();
}

long CTessalyCtrl::InputData(long type, long render, const BYTE* data, long length, const BYTE*, long) {
  if (!IsRender(render) || !data || length < 1) return -1;
  if (type == kVideo) {
    DecodedPicture decoded;
    QImage shown;
    {
      std::lock_guard<std::mutex> lock(decoderMutex_);
      if (!video_->IsOpen()) return -1;
      // No picture out (more data needed, or no key frame yet) still counts as accepted: 0, not
      // -1.
      if (!video_->Decode(data, static_cast<size_t>(length), &decoded)) return 0;
      ++picturesDecoded_;
      QSize view;
      bool fill = false;
      bool viewShown = false;
      {
        std::lock_guard<std::mutex> pictureLock(pictureMutex_);
        view = viewSize_;
        fill = fillScreen_;
        viewShown = viewShown_;
      }
      // While hidden, only decoded_ advances; the next paint converts the newest picture.
      if (viewShown) {
        // The target follows the view size as it was at decode time; if the widget resizes
        // meanwhile, paintEvent finds the size wrong and converts again.
        const QRect target = ShownRect(PictureSize(*decoded), QRect(QPoint(0, 0), view), fill);
        // decodeScaler_ is guarded by decoderMutex_, so it converts while that lock is held.
        shown = decodeScaler_.Convert(*decoded, target.size());
      }
    }
    {
      std::lock_guard<std::mutex> lock(pictureMutex_);
      decoded_ = std::move(decoded);
      if (!shown.isNull()) {
        // A widget that falls behind drops its oldest picture rather than lag.
        if (toPaint_.size() == kPicturesToPaint) toPaint_.pop_front();
        toPaint_.push_back(std::move(shown));
      }
    }
    // One repaint waits at a time; each paint draws the next picture in turn.
    if (!repaintPosted_.exchange(true)) {
      QueueCall(this, [this] {
        repaintPosted_ = false;
        update();
      });
    }
    return 0;
  }
  if (type == kAudio) {
    QByteArray pcm;
    int rate = 0;
    int channels = 0;
    {
      std::lock_guard<std::mutex> lock(decoderMutex_);
      if (!audio_->IsOpen()) return -1;
      // With sound off the block is accepted but never decoded.
      if (!soundOn_) return 0;  // nothing to play: no need to decode
      if (!audio_->Decode(data, static_cast<size_t>(length), &pcm)) return 0;
      rate = audio_->SampleRate();
      channels = audio_->Channels();
    }
    // The samples travel by value into the queued call, which plays them outside the decoder lock.
    QueueCall(this, [this, pcm, rate, channels] { PlayPcm(pcm, rate, channels); });
    return 0;
  }
  return -1;
}

void CTessalyCtrl::PlayPcm(const QByteArray& pcm, int sampleRate, int channels) {
  // Checked again so a block decoded just before Sound(…, 0) does not start output after Stop.
  if (soundOn_) sound_->Play(pcm, sampleRate, channels);
}

long CTessalyCtrl::Sound(long render, long on) {
  if (!IsRender(render)) return -1;
  soundOn_ = on != 0;
  if (!soundOn_) sound_->Stop();
  return 0;
}

bool CTessalyCtrl::IsSoundSilent() const { return sound_->IsSilent(); }

long CTessalyCtrl::MouseMode(long render, long mode) {
  if (!IsRender(render)) return -1;
  mouseMode_ = mode;
  return 0;
}

void CTessalyCtrl::KeepLastFrame(long on) { keepLastFrame_ = on != 0; }

long CTessalyCtrl::Snapshot(long render, long format, const CString& path, std::string* written) {
  if (!IsRender(render)) return -1;
  const std::string file = snapshotwriter::Save(LastPicture(), snapshotwriter::KindOfPictureFormat(format), path);
  if (written != nullptr) *written = file;
  return file.empty() ? -1 : 0;
}

long CTessalyCtrl::RecordMark(long, long on) {
  recordMark_ = on != 0;
  update();
  return 0;
}

long CTessalyCtrl::FillScreen(long on) {
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    fillScreen_ = on != 0;
  }
  update();
  return 0;
}

long CTessalyCtrl::Release() {
  // renderId_ stays set, unlike DeleteRender: SetupDecoder can open the decoders again.
  if (renderId_ != 0) {
    CloseDecoder(kVideo, renderId_);
    CloseDecoder(kAudio, renderId_);
  }
  return 0;
}

long CTessalyCtrl::Talk(long, long value) {
  talk_ = value;
  return 0;
}

long CTessalyCtrl::Flip(long, long value) {
  flip_ = value;
  return 0;
}

long CTessalyCtrl::BufferTick(long value) {
  bufferTick_ = value;
  return 0;
}

long CTessalyCtrl::BufferCount(long value) {
  bufferCount_ = value;
  return 0;
}

bool CTessalyCtrl::HasPicture() const {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  return decoded_ != nullptr;
}

QImage CTessalyCtrl::LastPicture() const {
  DecodedPicture decoded;
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    // Only the shared handle is copied under the lock; the conversion runs outside it, and the
    // picture stays valid while held.
    decoded = decoded_;
  }
  if (!decoded) return QImage();
  // A scaler of its own: LastPicture is const and may run on any thread, so it uses neither member
  // scaler, at the cost of setting up the conversion on each call.
  PictureScaler scaler;
  return scaler.Convert(*decoded, PictureSize(*decoded));
}

void CTessalyCtrl::SetViewShown(bool shown) {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  viewShown_ = shown;
}

void CTessalyCtrl::resizeEvent(QResizeEvent* event) {
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    viewSize_ = size();
  }
  QWidget::resizeEvent(event);
}

void CTessalyCtrl::showEvent(QShowEvent* event) {
  SetViewShown(true);
  QWidget::showEvent(event);
}

void CTessalyCtrl::hideEvent(QHideEvent* event) {
  SetViewShown(false);
  QWidget::hideEvent(event);
}

void CTessalyCtrl::paintEvent(QPaintEvent*) {
  DecodedPicture decoded;
  QImage shown;
  bool fill = false;
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    // Every picture is painted, one per paint, in the order decoded.
    if (!toPaint_.empty()) {
      // One picture per paint, in decode order; shown_ advances to it.
      shown_ = std::move(toPaint_.front());
      toPaint_.pop_front();
      more = !toPaint_.empty();
    }
    // decoded_ may already be newer than the picture being painted.
    decoded = decoded_;
    shown = shown_;
    fill = fillScreen_;
    viewShown_ = true;  // painted, so it shows
  }
  QRect target;
  if (decoded) {
    target = ShownRect(PictureSize(*decoded), rect(), fill);
    // Example: a 1920x1080 picture in an 800x600 widget with fill off gives an 800x450 target
    // placed 75 rows down, with black bands of 75 rows above and below.
    if (shown.size() != target.size()) {
      // Decoded before the widget took its present size or mode, or while
      // hidden: the newest picture at the present size stands for them all.
      shown = paintScaler_.Convert(*decoded, target.size());
      std::lock_guard<std::mutex> lock(pictureMutex_);
      // Kept only if no newer picture arrived during the conversion, so shown_ never stands for an
      // older decode than decoded_.
      if (decoded_ == decoded) shown_ = shown;
      // Pictures queued at the old size are dropped along with the pending repaint.
      toPaint_.clear();
      more = false;
    }
  }
  // Pictures are still waiting, so another paint is asked for.
  if (more) update();
  QPainter painter(this);
  QRegion around(rect());
  // Only the bands outside the picture are filled, so no pixel is painted twice.
  if (!shown.isNull()) around -= target;
  for (const QRect& band : around) painter.fillRect(band, Qt::black);
  if (!shown.isNull()) painter.drawImage(target.topLeft(), shown);
  if (recordMark_) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    // The mark is a 10x10 circle set 6 pixels in from the top-left corner.
    painter.drawEllipse(QRect(6, 6, 10, 10));
  }
}
