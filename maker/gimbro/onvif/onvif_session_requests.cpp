// The control's requests to an ONVIF device: PTZ, auxiliary messages, key
// frames, clock sync; what has no counterpart is refused at once.
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <set>

#include "maker/gimbro/gimbro_event_hub.h"
#include "maker/gimbro/gimbro_log.h"
#include "maker/gimbro/gimbro_replay.h"
#include "maker/gimbro/gimbro_upload.h"
#include "maker/gimbro/onvif/onvif_session.h"
#include "maker/gimbro/onvif/ptz_action.h"
#include "platform/text/codepage.h"

namespace onvif {

namespace {

// Codes of the auxiliary messages with an ONVIF counterpart.
constexpr LONG kAuxFactoryDefault = 1002;
constexpr LONG kAuxSetTime = 1005;
constexpr LONG kAuxReboot = 1007;
constexpr LONG kAuxVersion = 1012;
// Aux only handles payloads whose type, the text before the first NUL byte, equals this; any other
// type is answered as refused, whatever the code.
constexpr char kSystemControl[] = "SYSTEM_CONTROL_MESSAGE";
// Result flag of a refused request.
constexpr LONG kRefused = 1;
// Header of the preset list answer, which the receiver drops.
constexpr char kPresetListHeader[] = "PresetList^";

// Reads a preset number from a name or token. Surrounding blanks are ignored and only whole
// integers from 1 to 255 count, so " 7 " gives 7, while "0", "256" or "Home" give nothing.
std::optional<int> PresetNumber(const QString& text) {
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  return ok && number >= 1 && number <= 255 ? std::optional<int>(number) : std::nullopt;
}

}  // namespace

// Frames that arrive while offline are dropped without an answer. PTZ and key-frame requests wait
// for the media profiles through WhenProfilesKnown, since both need a profile token; the other
// kinds go out at once.
void Session::Request(const gimbro_wire::Frame& frame) {
  if (!online_) return;
  switch (frame.type) {
    case gimbro_wire::kPtz: WhenProfilesKnown([this, text = frame.body]() { Ptz(text); }); break;
    case gimbro_wire::kAux: Aux(frame.a, frame.body); break;
    case gimbro_wire::kTalk:
      // Only a talk request with a nonzero first value is refused; a zero value is ignored with no
      // answer.
      if (frame.a != 0) Report(GIMBRO_STATUS_TALK_REFUSED, "talk is not available over ONVIF");
      break;
    case gimbro_wire::kBroadcast: Report(GIMBRO_STATUS_TALK_REFUSED, "broadcast is not available over ONVIF"); break;
    case gimbro_wire::kIFrame:
      WhenProfilesKnown([this, sub = frame.a == 1]() {
        // The value is 0 for the main stream, 1 for the sub-stream.
        const size_t index = sub && profiles_.size() > 1 ? 1 : 0;
        // With no profiles the key frame request is dropped. A sub-stream request on a device with
        // a single profile goes to index 0, and a failed call is only logged.
        if (!profiles_.empty()) {
          Call(media_, SetSynchronizationPoint(profiles_[index].token), true, [this](const SoapResult& r) {
            if (!r.Ok()) {
              qCInfo(lcGimbro, "device %d: no key frame: %s", static_cast<int>(params_.id), qPrintable(r.Describe()));
            }
          });
        }
      });
      break;
    case gimbro_wire::kTimeSync: SyncClock(frame.a); break;
    case gimbro_wire::kUpload: {
      // Firmware and configuration files are not taken over ONVIF: the upload
      // is refused at once.
      gimbro_wire::Frame refusal;
      // The refusal is built as an upload state frame with a set to 1 and b carrying the request's
      // own value, then handed to the upload handler with no data, as if the device had sent it.
      refusal.type = gimbro_wire::kUploadState;
      refusal.a = 1;
      refusal.b = frame.a;
      gimbro_upload::HandleFrame(hub_, params_.id, refusal, {});
      break;
    }
    case gimbro_wire::kDownload: {
      // Nor is a file of the device fetched: the download fails at once.
      gimbro_wire::Frame refusal;
      // Same pattern as the upload: a file end frame with a set to 1 and b echoing the request's
      // value goes to the replay handler.
      refusal.type = gimbro_wire::kFileEnd;
      refusal.a = 1;
      refusal.b = frame.a;
      gimbro_replay::HandleFrame(hub_, params_.id, refusal);
      break;
    }
    default: break;
  }
}

// ---- PTZ

QString Session::PtzProfile() const {
  // Takes the first profile that has PTZ, else the first profile of any kind. An empty token means
  // no profiles are known, which Ptz treats as no PTZ service.
  for (const Profile& profile : profiles_) {
    if (profile.ptz) return profile.token;
  }
  return profiles_.empty() ? QString() : profiles_.front().token;
}

void Session::PtzResponse(LONG flag, const std::string& text) {
  // The flag and a zero code are packed into one response value; kRefused marks a refusal and 0 a
  // success.
  hub_->Post(GimbroEvent::Of(GimbroEvent::kPtzResponse, params_.id, GimbroPackResponse(flag, 0), text));
}

void Session::Ptz(const std::string& text) {
  const PtzAction action = ReadPtzText(text);
  const QString profile = PtzProfile();
  const int id = static_cast<int>(params_.id);
  if (action.kind == PtzAction::kUnsupported) {
    qCWarning(lcGimbro, "device %d: PTZ command \"%s\" has no ONVIF counterpart; not sent", id,
              qPrintable(action.word.isEmpty() ? QStringLiteral("?") : action.word));
    return;
  }
  // Without a PTZ address or profile every kind is dropped with a log line. The one exception is a
  // preset list request, which is still answered, as refused.
  if (ptz_.isEmpty() || profile.isEmpty()) {
    qCWarning(lcGimbro, "device %d: no PTZ service; \"%s\" not sent", id, qPrintable(action.word));
    if (action.kind == PtzAction::kPresetList) PtzResponse(kRefused, {});
    return;
  }
  // Moves, zooms, focus and stops report only failures, and only to the log; the control gets no
  // answer for them.
  auto logFailure = [id, word = action.word](const SoapResult& r) {
    if (!r.Ok()) qCWarning(lcGimbro, "device %d: PTZ %s failed: %s", id, qPrintable(word), qPrintable(r.Describe()));
  };
  switch (action.kind) {
    case PtzAction::kMove:
      Call(ptz_, ContinuousMove(profile, std::make_pair(action.pan, action.tilt), std::nullopt), true, logFailure);
      break;
    case PtzAction::kZoom: Call(ptz_, ContinuousMove(profile, std::nullopt, action.speed), true, logFailure); break;
    case PtzAction::kFocus: {
      // Focus always uses the first profile's video source, even when the PTZ profile is a
      // different one.
      const QString source = profiles_.empty() ? QString() : profiles_.front().videoSource;
      if (imaging_.isEmpty() || source.isEmpty()) {
        qCWarning(lcGimbro, "device %d: no imaging service; focus not moved", id);
        break;
      }
      // Set before the call's outcome is known, so the next stop also sends FocusStop to the
      // imaging service. The PTZ Stop goes only to the PTZ address.
      focusMoving_ = true;
      Call(imaging_, FocusMove(source, action.speed), true, logFailure);
      break;
    }
    case PtzAction::kStop:
      Call(ptz_, Stop(profile), true, logFailure);
      if (focusMoving_ && !profiles_.empty()) {
        focusMoving_ = false;
        Call(imaging_, FocusStop(profiles_.front().videoSource), true, logFailure);
      }
      break;
    case PtzAction::kPresetList:
      // The cached list is dropped so each preset list request asks the device afresh. If
      // GetPresets fails, presets_ stays empty and the answer is refused.
      presets_.reset();
      WithPresets([this]() { AnswerPresetList(presets_.has_value()); });
      break;
    case PtzAction::kSetPreset:
    case PtzAction::kRemovePreset:
      // The cached list turns the preset number into a token. A set with no matching preset still
      // goes out with an empty token; a remove of an unknown number sends nothing and just answers
      // the current list. After either call, failed or not, the list is fetched again and sent
      // back.
      WithPresets([this, action, profile, logFailure]() {
        const QString token = PresetToken(action.preset);
        auto refresh = [this, logFailure](const SoapResult& r) {
          logFailure(r);
          presets_.reset();
          WithPresets([this]() { AnswerPresetList(presets_.has_value()); });
        };
        if (action.kind == PtzAction::kSetPreset) {
          Call(ptz_, SetPreset(profile, action.preset, token), true, refresh);
        } else if (!token.isEmpty()) {
          Call(ptz_, RemovePreset(profile, token), true, refresh);
        } else {
          AnswerPresetList(presets_.has_value());
        }
      });
      break;
    case PtzAction::kCallPreset:
      WithPresets([this, action, profile, logFailure, id]() {
        const QString token = PresetToken(action.preset);
        // Calling an unknown preset is only logged; the control gets no PTZ response.
        if (token.isEmpty()) {
          qCWarning(lcGimbro, "device %d: no preset %s to call", id, qPrintable(action.preset));
          return;
        }
        Call(ptz_, GotoPreset(profile, token), true, logFailure);
      });
      break;
    case PtzAction::kUnsupported: break;
  }
}

// Runs then at once when presets are cached, else after one GetPresets. then runs even when that
// fails, with presets_ still empty, so callers must check it. Calls that overlap before the first
// answer each send their own GetPresets.
void Session::WithPresets(std::function<void()> then) {
  if (presets_) {
    then();
    return;
  }
  Call(ptz_, GetPresets(PtzProfile()), true, [this, then](const SoapResult& r) {
    if (r.Ok()) {
      presets_ = ReadPresets(r.answer.body);
    } else {
      qCWarning(lcGimbro, "device %d: no preset list: %s", static_cast<int>(params_.id), qPrintable(r.Describe()));
    }
    then();
  });
}

// A preset is known by its number: its name when that is a number, else its token.
QString Session::PresetToken(const QString& number) const {
  // Names win over tokens, and a token only counts for a preset whose name is not a number.
  // Example: {name "Home", token "3"} and {name "3", token "7"}. Asking "3" gives "7" from the
  // first loop. Asking "7" gives nothing, since the second preset's name is numeric. An invalid
  // number also gives nothing.
  if (!presets_) return {};
  const auto wanted = PresetNumber(number);
  for (const Preset& preset : *presets_) {
    if (wanted && PresetNumber(preset.name) == wanted) return preset.token;
  }
  for (const Preset& preset : *presets_) {
    if (wanted && !PresetNumber(preset.name) && PresetNumber(preset.token) == wanted) return preset.token;
  }
  return {};
}

void Session::AnswerPresetList(bool ok) {
  if (!ok || !presets_) {
    PtzResponse(kRefused, {});
    return;
  }
  // std::set sorts the numbers and drops duplicates; presets with neither a numeric name nor a
  // numeric token are left out. Example: names "2", "Home" (token "5") and "2" give
  // "PresetList^2^5^".
  std::set<int> numbers;
  for (const Preset& preset : *presets_) {
    if (auto n = PresetNumber(preset.name)) {
      numbers.insert(*n);
    } else if (auto t = PresetNumber(preset.token)) {
      numbers.insert(*t);
    }
  }
  std::string text = kPresetListHeader;
  for (int n : numbers) text += std::to_string(n) + "^";
  PtzResponse(0, text);
}

// ---- auxiliary messages

void Session::AnswerAux(LONG code, bool ok, const std::string& text) {
  // A success is packed as flag 0 with the message code, a failure as kRefused with the same code.
  hub_->Post(GimbroEvent::Of(GimbroEvent::kAuxResponse, params_.id, GimbroPackResponse(ok ? 0 : kRefused, code), text));
}

void Session::Aux(LONG code, const std::string& payload) {
  // The payload is the message type, a NUL byte, then the body. With no NUL byte, the whole
  // payload is the type and the body is empty.
  const size_t zero = payload.find('\0');
  const std::string type = payload.substr(0, zero);
  const std::string body = zero == std::string::npos ? std::string() : payload.substr(zero + 1);
  auto answer = [this, code](const SoapResult& r) { AnswerAux(code, r.Ok()); };
  if (type != kSystemControl) {
    AnswerAux(code, false);
    return;
  }
  switch (code) {
    // Reboot and factory default answer only with whether the call succeeded; the reply's content
    // is not read.
    case kAuxReboot: Call(device_, SystemReboot(), true, answer); return;
    case kAuxFactoryDefault: Call(device_, SetSystemFactoryDefault(), true, answer); return;
    case kAuxVersion:
      Call(device_, GetDeviceInformation(), true, [this, code](const SoapResult& r) {
        if (!r.Ok()) {
          AnswerAux(code, false);
          return;
        }
        // The firmware text is escaped for the attribute and converted to the control's code page
        // before it is sent back.
        const QString firmware = ReadDeviceInformation(r.answer.body).firmware;
        AnswerAux(
            code, true,
            codepage::FromQString(QStringLiteral("<RESPONSE_PARAM FileSystemVersion=\"%1\" />").arg(Escape(firmware))));
      });
      return;
    case kAuxSetTime: {
      // Time="YYYYMMDD HH:MM:SS" in the sender's local time, TimeZone = 720 + minutes east of UTC.
      static const QRegularExpression form(
          QStringLiteral("Time\\s*=\\s*\"(\\d{8} \\d\\d:\\d\\d:\\d\\d)\"\\s+TimeZone\\s*=\\s*\"(-?\\d+)\""));
      // fromLatin1 on c_str() reads the body only up to its first NUL byte.
      const QRegularExpressionMatch match = form.match(QString::fromLatin1(body.c_str()));
      const QDateTime local = match.hasMatch()
                                  ? QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd HH:mm:ss"))
                                  : QDateTime();
      if (!local.isValid()) {
        AnswerAux(code, false);
        return;
      }
      // Example: TimeZone "780" is 60 minutes east, so a local 12:00:00 becomes 11:00:00 UTC;
      // "720" means UTC itself.
      const int eastMinutes = match.captured(2).toInt() - 720;
      // The local date and time are first taken as if they were UTC, then shifted back by the
      // offset.
      const QDateTime utc = QDateTime(local.date(), local.time(), QTimeZone::utc()).addSecs(-60LL * eastMinutes);
      Call(device_, SetSystemDateAndTime(utc), true, answer);
      return;
    }
    default: AnswerAux(code, false); return;
  }
}

// ---- clock

void Session::SyncClock(int difference) {
  // The clock is read without credentials, and TakeClock updates clockOffsetSecs_. The device is
  // set only when the offset's size exceeds difference: 90 s off with difference 60 sets it, 60 s
  // off does not. On success the offset is taken as zero without reading the clock again.
  Call(device_, GetSystemDateAndTime(), false, [this, difference](const SoapResult& r) {
    if (!TakeClock(r) || std::llabs(clockOffsetSecs_) <= difference) return;
    qCInfo(lcGimbro, "device %d: clock %lld s off; setting it", static_cast<int>(params_.id),
           static_cast<long long>(clockOffsetSecs_));
    Call(device_, SetSystemDateAndTime(QDateTime::currentDateTimeUtc()), true, [this](const SoapResult& set) {
      if (set.Ok()) {
        clockOffsetSecs_ = 0;
      } else {
        qCWarning(lcGimbro, "device %d: the clock was not set: %s", static_cast<int>(params_.id),
                  qPrintable(set.Describe()));
      }
    });
  });
}

}  // namespace onvif
