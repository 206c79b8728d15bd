/*
 * A talk-audio decoder. Open makes a renderer through the factory, gives it a ring sized by audio
 * type, and starts a decoding thread. InputData stores each packet under its sequence in m_packets
 * while holding m_lock. The thread then takes the front packet, decodes it from mu-law and writes
 * it to the renderer. Playback waits until kStartPackets are queued. After the renderer runs dry,
 * it waits for kRefillWait or for kBurstPackets to gather. Close clears the open flag, joins the
 * thread and then frees the renderer.
 */
#include "live/audio/audio_codec.h"

#include <new>
#include <string>

#include "core/logs/client_log.h"
#include "live/audio/mulaw.h"
#include "live/audio/talk_audio_player.h"
#include "live/audio/talk_packet.h"

namespace {

// Ring sizes in bytes: audio type 1 gets the large ring, and any other type gets the small one.
constexpr size_t kSmallRing = 10240;  // audio type 0
constexpr size_t kLargeRing = 20480;  // audio type 1
constexpr std::chrono::milliseconds kPause{5};

}  // namespace

CAudioCodec::CAudioCodec() : CAudioCodec([] { return std::make_unique<TalkAudioPlayer>(); }) {}

CAudioCodec::CAudioCodec(RendererFactory factory) : m_makeRenderer(std::move(factory)) {}

CAudioCodec::~CAudioCodec() { Close(); }

// A second Open returns 0 and starts no second thread. When no renderer is made or its ring cannot
// be allocated, the call returns -1 and the local renderer is destroyed unused. The flags are
// reset before m_bOpen is set and the thread starts, so the new thread starts from a fresh wait.
int CAudioCodec::Open() {
  if (m_bOpen.load()) {
    WriteLog(6, "CAudioCodec: decode have opened.");
    return 0;
  }
  std::unique_ptr<AudioRenderer> renderer = m_makeRenderer ? m_makeRenderer() : nullptr;
  if (!renderer) {
    WriteLog(3, "CAudioCodec: new audio render failed.");
    return -1;
  }
  const TalkWaveFormat format = MakeTalkWaveFormat(m_params.sampleRate, m_params.bitsPerSample, m_params.channels);
  // No sound device is no failure: the renderer then plays nothing.
  renderer->Initialize();
  if (!renderer->AllocDSoundBuffer(format, m_params.audioType == 1 ? kLargeRing : kSmallRing)) {
    WriteLog(3, "CAudioCodec: alloc dsound buffer failed.");
    return -1;
  }
  renderer->SetVolume(100);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pRenderer = std::move(renderer);
    m_packets.clear();
  }
  m_bPlayStarted = false;
  m_bReportedWait = false;
  m_bOpen = true;
  m_thread = std::thread(&CAudioCodec::DecodeAudioData, this);
  return 0;
}

// The call returns -1 when the codec is not open, when the length is zero or negative, or when the
// header does not fit the length. Bytes past the announced payload are dropped. A packet whose
// sequence is already queued replaces the earlier one.
int CAudioCodec::InputData(const uint8_t* packet, long length) {
  if (!m_bOpen.load()) {
    WriteLog(6, "CAudioCodec: decode hav't open,decode refuse.");
    return -1;
  }
  const auto view = length > 0 ? talk::ParsePacket(packet, static_cast<size_t>(length)) : std::nullopt;
  if (!view) {
    WriteLog(3, "CAudioCodec: talk packet of %ld bytes dropped, its header does not match its length.", length);
    return -1;
  }
  WriteLog(6, "CAudioCodec: pPacketHead->pack_seq = %d", view->sequence);
  // Only the header and the payload it announces are kept.
  std::vector<uint8_t> copy(packet, packet + talk::kPacketHeaderSize + view->payloadSize);
  std::lock_guard<std::mutex> guard(m_lock);
  m_packets[view->sequence] = std::move(copy);
  return 0;
}

void CAudioCodec::Close() {
  // The exchange lets only one caller see the codec as open, so a Close from the destructor after
  // an explicit Close frees nothing twice.
  const bool wasOpen = m_bOpen.exchange(false);
  // The thread gives the lock back every round and sees the cleared flag, so
  // it is joined before the lock is taken here.
  if (m_thread.joinable()) m_thread.join();
  if (!wasOpen) return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_packets.clear();
  if (m_pRenderer) {
    m_pRenderer->Stop();
    m_pRenderer->Release();
    m_pRenderer.reset();
  }
  WriteLog(6, "CAudioCodec: close decoder.");
}

void CAudioCodec::Stop() {
  // Before playback started there is nothing to stop. This does not end the thread: the next
  // decoded write sets the volume back to 100.
  if (!m_bPlayStarted.load()) return;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_pRenderer) {
    m_pRenderer->Stop();
    m_pRenderer->SetVolume(0);
  }
}

// The lock is held for a single DecodeOne at a time. The thread sleeps kPause (5 ms) only when
// nothing was served, so a full queue drains packet after packet.
void CAudioCodec::DecodeAudioData() {
  WriteLog(6, "begin decode audio data.");
  while (m_bOpen.load()) {
    std::unique_lock<std::mutex> lock(m_lock);
    const bool served = DecodeOne();
    lock.unlock();
    if (!served) std::this_thread::sleep_for(kPause);
  }
}

// Returns true when a packet was taken, even one that failed to decode, and false when the thread
// should pause. Once set, m_bPlayStarted stays set until the next Open.
bool CAudioCodec::DecodeOne() {
  if (!m_pRenderer) return false;
  if (!m_bPlayStarted.load()) {
    if (m_packets.size() < kStartPackets) return false;
    m_bPlayStarted = true;
  }
  if (m_packets.empty()) return false;

  const int state = m_pRenderer->QueryState();
  if (state == AudioRenderer::kFull) return false;
  // A dry renderer is muted. While the last write is younger than kRefillWait and fewer than
  // kBurstPackets wait, nothing is written, and this is logged once per wait.
  if (state == AudioRenderer::kNoData) {
    m_pRenderer->SetVolume(0);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastWrite < kRefillWait && m_packets.size() < kBurstPackets) {
      if (!m_bReportedWait) {
        WriteLog(6, "pAudioCodec->audiopack.size() == %d", static_cast<int>(m_packets.size()));
        m_bReportedWait = true;
      }
      return false;
    }
  }
  m_bReportedWait = false;

  auto first = m_packets.begin();
  const std::vector<uint8_t> packet = std::move(first->second);
  m_packets.erase(first);
  const auto view = talk::ParsePacket(packet.data(), packet.size());
  // Packets with an oversized payload or stream type 0 are logged and dropped, but they still
  // count as served.
  if (view && view->payloadSize <= talk::kPayloadMaxSize && view->streamType != 0) {
    std::vector<int16_t> samples;
    talk::DecodeMuLaw(view->payload, view->payloadSize, &samples);
    m_pRenderer->SetVolume(100);
    m_pRenderer->Write(samples.data(), samples.size());
    m_lastWrite = std::chrono::steady_clock::now();
  } else {
    WriteLog(3, "Decode audio data failed. payload_size=%d, streamtype=%d", view ? view->payloadSize : 0,
             view ? view->streamType : 0);
  }
  return true;
}

std::optional<talk::AudioParams> ReadTalkAnswer(std::string_view answer) {
  const auto params = talk::ParseTalkAnswer(answer);
  if (!params) {
    // Only the first 1024 characters of a bad answer are logged.
    WriteLog(3, "OnNVRSpeakParam(): xml parse failed. xml=%s", std::string(answer.substr(0, 1024)).c_str());
    return std::nullopt;
  }
  if (!talk::IsPlayable(*params)) {
    WriteLog(3, "OnNVRSpeakParam(): the talk format cannot be played. samplerate=%d, bitspersample=%d, channels=%d",
             params->sampleRate, params->bitsPerSample, params->channels);
    return std::nullopt;
  }
  return params;
}

int OpenTalkDecoder(const talk::AudioParams& params, std::unique_ptr<CAudioCodec>* decoder) {
  // The decoder is emptied first, so on any failure the caller holds no decoder. The result is -3
  // when allocation fails, otherwise Open's own result.
  decoder->reset();
  std::unique_ptr<CAudioCodec> codec(new (std::nothrow) CAudioCodec());
  if (codec == nullptr) {
    WriteLog(3, "OnNVRSpeakParam(): new audiocodec failed.");
    return -3;
  }
  codec->SetAudioParams(params);
  const int result = codec->Open();
  if (result != 0) {
    WriteLog(3, "OnNVRSpeakParam(): m_pAudioCodec OpenDec failed.");
    return result;
  }
  WriteLog(6,
           "OnNVRSpeakParam(): m_pAudioCodec OpenDec success. audio_type=%d, samplerate=%d, bitspersample=%d, "
           "channels=%d",
           params.audioType, params.sampleRate, params.bitsPerSample, params.channels);
  *decoder = std::move(codec);
  return 0;
}
