/*
 * Plays a device's talk audio: samples are written little-endian into a TalkAudioRing, which a Qt
 * audio sink on the default output reads. When no usable output exists the player goes silent, and
 * Write then queues nothing. Initialize checks the output, AllocDSoundBuffer builds the ring and
 * the sink, Write and QueryState feed the ring, SetVolume sets the ring's gain, and Release
 * removes the sink before the ring it reads from.
 */
#include "live/audio/talk_audio_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/logs/client_log.h"
#include "live/audio/talk_audio_ring.h"

TalkWaveFormat MakeTalkWaveFormat(int sampleRate, int bitsPerSample, int channels) {
  TalkWaveFormat format;
  format.channels = channels;
  format.bitsPerSample = bitsPerSample;
  // Below 32000 Hz the rate is multiplied by the channel count: 8000 Hz, 16 bits and 2 channels
  // give samplesPerSec 16000, blockAlign 4 and avgBytesPerSec 64000, while 48000 Hz stays 48000.
  format.samplesPerSec = sampleRate < 32000 ? sampleRate * channels : sampleRate;
  format.blockAlign = bitsPerSample / 8 * channels;
  format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
  return format;
}

int VolumeToAttenuation(int volume) {
  volume = std::clamp(volume, 0, 100);
  // Volume 100 gives -70, volume 50 gives -700 and volume 0 gives -7000.
  return -static_cast<int>(std::lround(70.0 * std::pow(10.0, 2.0 * (100 - volume) / 100.0)));
}

TalkAudioPlayer::TalkAudioPlayer() = default;
TalkAudioPlayer::~TalkAudioPlayer() { Release(); }

bool TalkAudioPlayer::Initialize() {
  silent_ = QMediaDevices::defaultAudioOutput().isNull();
  if (silent_) {
    WriteLog(6, "Initialize DirectSound failed! Please check sound device and install DirectX 9.0 or above.");
  }
  return !silent_;
}

bool TalkAudioPlayer::AllocDSoundBuffer(const TalkWaveFormat& format, size_t size) {
  // Any earlier ring and sink are removed first, so a call that fails leaves neither.
  Release();
  if (size == 0 || format.channels <= 0 || format.samplesPerSec <= 0) return false;
  ring_ = std::make_unique<TalkAudioRing>(size);
  if (!ring_->isOpen()) return false;
  // A silent player keeps the ring but opens no sink, and still returns true.
  if (silent_) return true;
  QAudioFormat qformat;
  qformat.setSampleRate(format.samplesPerSec);
  qformat.setChannelCount(format.channels);
  qformat.setSampleFormat(QAudioFormat::Int16);
  const QAudioDevice output = QMediaDevices::defaultAudioOutput();
  if (output.isNull() || !output.isFormatSupported(qformat)) {
    silent_ = true;
    return true;
  }
  sink_ = std::make_unique<QAudioSink>(output, qformat);
  sink_->start(ring_.get());
  if (sink_->error() == QAudio::OpenError) {
    // No usable device after all: stay silent.
    sink_.reset();
    silent_ = true;
  }
  return true;
}

int TalkAudioPlayer::QueryState() {
  if (!ring_ || silent_) return kNoData;
  const size_t queued = ring_->Queued();
  if (queued == 0) return kNoData;
  // Free space is the ring size less the queued bytes; the state is kFull when that space is below
  // kWriteRoom.
  return ring_->Size() - queued >= kWriteRoom ? kRoom : kFull;
}

void TalkAudioPlayer::Write(const int16_t* samples, size_t count) {
  if (!ring_ || silent_) return;
  // The ring holds the samples little-endian, as the device plays them.
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
  }
  ring_->Put(bytes.data(), bytes.size());
}

void TalkAudioPlayer::Stop() {
  if (ring_) ring_->Halt();
  SetVolume(0);
}

void TalkAudioPlayer::SetVolume(int volume) {
  // The gain is 10 raised to the attenuation divided by 2000: volume 100 gives about 0.92, volume
  // 50 about 0.45 and volume 0 about 0.0003.
  if (ring_) ring_->SetGain(std::pow(10.0, VolumeToAttenuation(volume) / 2000.0));
}

void TalkAudioPlayer::Release() {
  // The sink reads from the ring, so the sink is stopped and destroyed before the ring.
  if (sink_) sink_->stop();
  sink_.reset();
  ring_.reset();
}
