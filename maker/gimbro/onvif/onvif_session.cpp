// Login, liveness, stream addresses and the event subscription of an ONVIF device.
#include "maker/gimbro/onvif/onvif_session.h"

#include <QDateTime>

#include "maker/gimbro/gimbro_event_hub.h"
#include "maker/gimbro/gimbro_log.h"
#include "platform/text/codepage.h"

namespace onvif {

namespace {

// The pull-point subscription asks for this lifetime and is renewed at half of it, every 60 s.
constexpr int kSubscriptionSeconds = 120;
constexpr int kMessageLimit = 32;
// A device that answers a pull at once without messages is asked again after this.
constexpr int kQuickPullMs = 500;

// Result kinds for which a failure is reported to the owner as coming from something that is not
// an ONVIF device.
bool NotOnvif(const SoapResult& result) {
  return result.kind == SoapResult::kFault || result.kind == SoapResult::kNotSoap ||
         result.kind == SoapResult::kHttpError || result.kind == SoapResult::kTooLarge;
}

}  // namespace

// HTTP credentials are set here, in addition to the WS-Security token that authenticated calls add
// to their header. The poll timer repeats once started; the resubscribe timer fires once for each
// loss.
Session::Session(const GimbroDeviceParams& params, const GimbroTimings& timings, GimbroEventHub* hub, Owner* owner)
    : params_(params),
      timings_(timings),
      hub_(hub),
      owner_(owner),
      soap_(timings.maxAnswerBytes, timings.connectTimeoutMs, this) {
  soap_.SetHttpCredentials(codepage::ToQString(params_.login), codepage::ToQString(params_.password));
  connect(&pollTimer_, &QTimer::timeout, this, &Session::Poll);
  renewTimer_.setInterval(kSubscriptionSeconds * 1000 / 2);
  connect(&renewTimer_, &QTimer::timeout, this, &Session::RenewSubscription);
  resubscribeTimer_.setSingleShot(true);
  connect(&resubscribeTimer_, &QTimer::timeout, this, &Session::Subscribe);
}

Session::~Session() { Shutdown(); }

// Setting stopped_ makes later Call, Subscribe, Fail and ResubscribeLater calls do nothing, and
// the requests still in flight are aborted.
void Session::Shutdown() {
  stopped_ = true;
  online_ = false;
  pollTimer_.stop();
  renewTimer_.stop();
  resubscribeTimer_.stop();
  soap_.AbortAll();
}

// An XAddr is taken only if it parses as http with a host. Otherwise defaultPath on the registered
// host and port is used, or an empty URL when there is no default, which makes Call skip the
// request. A good XAddr keeps its path; its host and port are replaced only when its host differs
// from the registered one.
QUrl Session::ServiceUrl(const QString& xaddr, const char* defaultPath) const {
  QUrl url;
  if (!xaddr.isEmpty()) {
    url = QUrl(xaddr.trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) url = QUrl();
  }
  if (url.isEmpty()) {
    if (defaultPath == nullptr) return {};
    url = QUrl(QStringLiteral("http://host") + QLatin1String(defaultPath));
    url.setHost(params_.host);
    url.setPort(params_.port);
  } else if (url.host().compare(params_.host, Qt::CaseInsensitive) != 0) {
    // A device behind address translation names its own inner address: its
    // services are reached where it was registered.
    url.setHost(params_.host);
    url.setPort(params_.port);
  }
  return url;
}

// Each request gets a fresh token, its time shifted by the clock offset so it matches the device's
// clock.
QString Session::SecurityHeader() const {
  return FreshUsernameToken(codepage::ToQString(params_.login), codepage::ToQString(params_.password),
                            clockOffsetSecs_);
}

void Session::Call(const QUrl& url, const onvif::Request& request, bool authenticated, Done done, int deadlineMs,
                   const QString& extraHeader) {
  // done is never called when the session is stopped or the URL is empty. A deadline of 0 or less
  // means the usual SOAP timeout.
  if (stopped_ || url.isEmpty()) return;
  const QString header = (authenticated ? SecurityHeader() : QString()) + extraHeader;
  const int deadline = deadlineMs > 0 ? deadlineMs : timings_.soapTimeoutMs;
  // Unauthenticated calls, and any call made before the device is online, get no retry, so a
  // refusal during login reaches the login steps as it is.
  if (!authenticated || !online_) {
    soap_.Post(url, request.action, Envelope(header, request.body), deadline, std::move(done));
    return;
  }
  // A refused token of a logged-in device: its clock may have moved (it was
  // set, or it drifted). Read the clock again and try once more.
  soap_.Post(url, request.action, Envelope(header, request.body), deadline,
             [this, url, request, done, deadline, extraHeader](const SoapResult& result) {
               if (!result.AuthRefused()) {
                 done(result);
                 return;
               }
               // The clock is read without a token. Only if it gives a time is the request sent
               // again with a new token; otherwise done gets the first, refused result.
               Call(device_, GetSystemDateAndTime(), false, [=, this](const SoapResult& clock) {
                 if (!TakeClock(clock)) {
                   done(result);
                   return;
                 }
                 const QString retryHeader = SecurityHeader() + extraHeader;
                 // This second attempt goes to soap_ directly, not through Call, so a second
                 // refusal reaches done without another retry.
                 soap_.Post(url, request.action, Envelope(retryHeader, request.body), deadline, done);
               });
             });
}

void Session::Report(LONG code, const std::string& text) {
  // Posts a status event for this device to the hub.
  hub_->Post(GimbroEvent::Of(GimbroEvent::kStatus, params_.id, code, text));
}

// ---- login and liveness

void Session::Start() {
  // Login always starts at the default device path on the registered host. It runs clock, then
  // device information, then capabilities, each step started from the previous step's callback.
  device_ = ServiceUrl({}, "/onvif/device_service");
  qCInfo(lcGimbro, "device %d: speaking ONVIF to %s", static_cast<int>(params_.id), qPrintable(device_.toString()));
  Call(device_, GetSystemDateAndTime(), false, [this](const SoapResult& r) { OnClock(r); });
}

bool Session::TakeClock(const SoapResult& result) {
  if (!result.Ok()) return false;
  const std::optional<QDateTime> deviceTime = ReadDeviceTime(result.answer.body);
  if (!deviceTime) return false;
  // The offset is device time minus this computer's UTC time in seconds: a device at 12:00:30
  // against 12:00:00 here gives +30. When reading fails, the earlier offset stays.
  clockOffsetSecs_ = QDateTime::currentDateTimeUtc().secsTo(*deviceTime);
  return true;
}

void Session::OnClock(const SoapResult& result) {
  if (!TakeClock(result)) {
    // Some devices want credentials even for their clock: go on without the offset.
    if (result.kind != SoapResult::kOk && result.kind != SoapResult::kFault && !result.AuthRefused()) {
      LoginFailed(result, "GetSystemDateAndTime");
      return;
    }
    qCInfo(lcGimbro, "device %d: no clock from the device (%s); tokens use this computer's clock",
           static_cast<int>(params_.id), qPrintable(result.Describe()));
  }
  // Device information is the first authenticated request, so wrong credentials show up at this
  // step.
  Call(device_, GetDeviceInformation(), true, [this](const SoapResult& r) { OnInformation(r); });
}

void Session::OnInformation(const SoapResult& result) {
  if (!result.Ok()) {
    LoginFailed(result, "GetDeviceInformation");
    return;
  }
  const DeviceInformation info = ReadDeviceInformation(result.answer.body);
  qCInfo(lcGimbro, "device %d: %s %s, firmware %s, clock offset %lld s", static_cast<int>(params_.id),
         qPrintable(info.manufacturer), qPrintable(info.model), qPrintable(info.firmware),
         static_cast<long long>(clockOffsetSecs_));
  Call(device_, GetCapabilities(), true, [this](const SoapResult& r) { OnCapabilities(r); });
}

void Session::OnCapabilities(const SoapResult& result) {
  if (!result.Ok()) {
    LoginFailed(result, "GetCapabilities");
    return;
  }
  const Capabilities caps = ReadCapabilities(result.answer.body);
  // Service addresses have no default path, so a service missing from the capabilities stays an
  // empty URL and its requests are skipped.
  media_ = ServiceUrl(caps.media, nullptr);
  ptz_ = ServiceUrl(caps.ptz, nullptr);
  imaging_ = ServiceUrl(caps.imaging, nullptr);
  events_ = ServiceUrl(caps.events, nullptr);
  // online_ is set before streams and the subscription start, so their refused tokens get the
  // clock retry in Call.
  online_ = true;
  owner_->OnvifOnline();
  pollTimer_.start(timings_.echoIntervalMs);
  FetchStreams();
  Subscribe();
}

void Session::LoginFailed(const SoapResult& result, const char* step) {
  const std::string reason = std::string(step) + ": " + result.Describe().toStdString();
  // A refused login ends the session without a status code: the owner hears OnvifRefused instead
  // of OnvifFailed.
  if (result.AuthRefused()) {
    qCWarning(lcGimbro, "device %d: ONVIF login refused (%s)", static_cast<int>(params_.id), reason.c_str());
    Shutdown();
    owner_->OnvifRefused("login refused: " + reason);
    return;
  }
  // An unreachable device gives GIMBRO_STATUS_UNREACHABLE; every other failure counts as a lost
  // connection.
  const LONG code = result.kind == SoapResult::kUnreachable ? GIMBRO_STATUS_UNREACHABLE : GIMBRO_STATUS_CONNECTION_LOST;
  Fail(code, NotOnvif(result) ? "not an ONVIF device: " + reason : reason, NotOnvif(result));
}

void Session::Fail(LONG code, const std::string& reason, bool notOnvif) {
  // Reports at most once, since Shutdown sets stopped_ and later failures return here.
  if (stopped_) return;
  Shutdown();
  owner_->OnvifFailed(code, reason, notOnvif);
}

void Session::Poll() {
  // A poll still waiting for its answer keeps later timer ticks from starting another; polling_ is
  // cleared in each branch of the answer.
  if (polling_) return;
  polling_ = true;
  Call(device_, GetSystemDateAndTime(), false, [this](const SoapResult& r) {
    if (r.Ok()) {
      polling_ = false;
      // A good clock answer also refreshes the offset used by later tokens.
      TakeClock(r);
      owner_->OnvifAnswered();
      return;
    }
    if (r.kind == SoapResult::kFault || r.AuthRefused()) {
      // Some devices want credentials even for their clock: the device is
      // judged by a request with the token, as at the login.
      Call(device_, GetDeviceInformation(), true, [this](const SoapResult& probe) {
        polling_ = false;
        if (probe.Ok()) {
          owner_->OnvifAnswered();
          return;
        }
        // A refused token on this probe is handled like a refused login.
        if (probe.AuthRefused()) {
          LoginFailed(probe, "GetDeviceInformation");
        } else if (probe.kind == SoapResult::kFault) {
          // Alive, but nothing it is asked is done: its events are lost and
          // its PTZ does not move. It is no longer online.
          Fail(GIMBRO_STATUS_CONNECTION_LOST,
               "the device answers every request with a fault: " + probe.Describe().toStdString(), false);
        } else {
          StoppedAnswering(probe);
        }
      });
      return;
    }
    polling_ = false;
    StoppedAnswering(r);
  });
}

void Session::StoppedAnswering(const SoapResult& result) {
  // Not SOAP or an HTTP error marks the failure as not ONVIF; a timeout or an unreachable device
  // does not.
  Fail(GIMBRO_STATUS_CONNECTION_LOST, "the device stopped answering: " + result.Describe().toStdString(),
       result.kind == SoapResult::kNotSoap || result.kind == SoapResult::kHttpError);
}

// ---- stream addresses

namespace {
// Requests that wait for the media profiles; more are dropped, oldest first.
constexpr size_t kMaxWaiting = 64;
}  // namespace

void Session::WhenProfilesKnown(std::function<void()> request) {
  // Runs the request at once when profiles are known; before that it is queued, and the oldest is
  // dropped when 64 are already waiting.
  if (profilesKnown_) {
    request();
    return;
  }
  if (waitingForProfiles_.size() >= kMaxWaiting) waitingForProfiles_.erase(waitingForProfiles_.begin());
  waitingForProfiles_.push_back(std::move(request));
}

void Session::ProfilesKnown() {
  profilesKnown_ = true;
  std::vector<std::function<void()>> waiting;
  // Swapping empties the queue before any request runs; a request that calls WhenProfilesKnown
  // then runs at once, because profilesKnown_ is already true.
  waiting.swap(waitingForProfiles_);
  for (auto& request : waiting) {
    // If a request stops the session, the remaining ones are dropped.
    if (stopped_) return;
    request();
  }
}

void Session::FetchStreams() {
  // Without a media service, waiting requests run with no profiles, and the owner gets two empty
  // stream addresses.
  if (media_.isEmpty()) {
    qCWarning(lcGimbro, "device %d: no media service; its streams open as addressed", static_cast<int>(params_.id));
    ProfilesKnown();
    owner_->OnvifStreams({}, {});
    return;
  }
  Call(media_, GetProfiles(), true, [this](const SoapResult& r) {
    // A failed GetProfiles is handled like an answer with no profiles; waiting requests run either
    // way.
    profiles_ = r.Ok() ? ReadProfiles(r.answer.body) : std::vector<Profile>();
    ProfilesKnown();
    if (profiles_.empty()) {
      qCWarning(lcGimbro, "device %d: no media profiles (%s)", static_cast<int>(params_.id), qPrintable(r.Describe()));
      owner_->OnvifStreams({}, {});
      return;
    }
    FetchStreamUri(0, {});
  });
}

void Session::FetchStreamUri(size_t index, std::string mainUri) {
  // Profile 0 gives the main stream. Profile 1 gives the second stream and is asked only when
  // profile 0 gave an address and a second profile exists. E.g. one profile with an address
  // reports (uri, ""); profile 0 without an address reports ("", "") whatever the profile count; a
  // failed profile 1 reports (main, "").
  Call(media_, GetStreamUri(profiles_[index].token), true, [this, index, mainUri](const SoapResult& r) {
    const std::string uri = r.Ok() ? ReadStreamUri(r.answer.body).toStdString() : std::string();
    if (uri.empty()) {
      qCWarning(lcGimbro, "device %d: no stream address for profile %s (%s)", static_cast<int>(params_.id),
                qPrintable(profiles_[index].token), qPrintable(r.Describe()));
    }
    if (index == 0 && !uri.empty() && profiles_.size() > 1) {
      FetchStreamUri(1, uri);
      return;
    }
    qCInfo(lcGimbro, "device %d: streams %s | %s", static_cast<int>(params_.id), (index == 0 ? uri : mainUri).c_str(),
           (index == 0 ? std::string() : uri).c_str());
    owner_->OnvifStreams(index == 0 ? uri : mainUri, index == 0 ? std::string() : uri);
  });
}

// ---- events

QString Session::SubscriptionHeader(const QString& action) const {
  // Needs a current subscription_. Pull and renewal requests carry the WS-Addressing Action and
  // the subscription address as To, followed by each reference parameter written back as XML.
  QString header = QStringLiteral("<wsa:Action>%1</wsa:Action><wsa:To>%2</wsa:To>")
                       .arg(Escape(action), Escape(subscription_->address));
  for (const XmlNode& parameter : subscription_->referenceParameters) header += WriteXml(parameter);
  return header;
}

void Session::Subscribe() {
  // Without an events service nothing is subscribed and no retry is scheduled.
  if (events_.isEmpty() || stopped_) return;
  Call(events_, CreatePullPointSubscription(kSubscriptionSeconds), true, [this](const SoapResult& r) {
    if (!r.Ok()) {
      ResubscribeLater(r.Describe());
      return;
    }
    subscription_ = ReadSubscription(r.answer.body);
    if (!subscription_) {
      ResubscribeLater(QStringLiteral("the answer holds no subscription address"));
      return;
    }
    // The returned address goes through the same host rewriting as the service addresses. One that
    // is not http with a host becomes empty and is retried later.
    subscription_->address = ServiceUrl(subscription_->address, nullptr).toString();
    if (subscription_->address.isEmpty()) {
      ResubscribeLater(QStringLiteral("the subscription address is not usable"));
      return;
    }
    qCInfo(lcGimbro, "device %d: events pulled from %s", static_cast<int>(params_.id),
           qPrintable(subscription_->address));
    if (lostTries_ > 0) {
      qCInfo(lcGimbro, "device %d: event subscription held again after %d lost", static_cast<int>(params_.id),
             lostTries_);
    }
    // Once a subscription is held, the loss count is cleared, renewal starts and alarms_ learns of
    // the new subscription before the first pull.
    lostWhy_.clear();
    lostTries_ = 0;
    renewTimer_.start();
    alarms_.NewSubscription();
    Pull();
  });
}

void Session::Pull() {
  // The pull loop ends once the subscription is dropped or the session stops.
  if (!subscription_ || stopped_) return;
  const onvif::Request request = PullMessages(timings_.eventPullSeconds, kMessageLimit);
  const qint64 asked = QDateTime::currentMSecsSinceEpoch();
  // The deadline is the pull timeout plus the SOAP timeout, so a device that holds the request for
  // the whole pull timeout is not cut off.
  Call(
      QUrl(subscription_->address), request, true,
      [this, asked](const SoapResult& r) {
        // Any failed pull drops the subscription and schedules a new one.
        if (!r.Ok()) {
          ResubscribeLater(r.Describe());
          return;
        }
        const std::vector<Notification> notifications = ReadNotifications(r.answer.body);
        for (const Notification& n : notifications) {
          qCInfo(lcGimbro, "device %d: event %s %s", static_cast<int>(params_.id), qPrintable(n.topic),
                 qPrintable(n.operation));
        }
        // alarms_.Take decides from these notifications which alarm types to raise, and one alarm
        // event is posted for each type it returns.
        for (int type : alarms_.Take(notifications)) {
          qCInfo(lcGimbro, "device %d: alarm type %d", static_cast<int>(params_.id), type);
          RaiseAlarm(type);
        }
        // An empty answer well before the pull timeout means the device does not wait. With
        // eventPullSeconds 10, an empty answer after 200 ms makes the next pull wait 10000 ms; any
        // other answer pulls again at once.
        const bool quick = QDateTime::currentMSecsSinceEpoch() - asked < kQuickPullMs;
        if (notifications.empty() && quick) {
          QTimer::singleShot(timings_.eventPullSeconds * 1000, this, &Session::Pull);
        } else {
          Pull();
        }
      },
      timings_.eventPullSeconds * 1000 + timings_.soapTimeoutMs, SubscriptionHeader(request.action));
}

// A refused renewal is only logged; the subscription is dropped only when a pull fails. A deadline
// of 0 selects the usual timeout.
void Session::RenewSubscription() {
  if (!subscription_) return;
  const onvif::Request request = Renew(kSubscriptionSeconds);
  Call(
      QUrl(subscription_->address), request, true,
      [this](const SoapResult& r) {
        if (!r.Ok())
          qCInfo(lcGimbro, "device %d: renewal refused (%s)", static_cast<int>(params_.id), qPrintable(r.Describe()));
      },
      0, SubscriptionHeader(request.action));
}

void Session::ResubscribeLater(const QString& why) {
  if (stopped_) return;
  // Logs the first loss and any change of reason; repeated losses for the same reason are only
  // counted.
  if (lostTries_ == 0 || why != lostWhy_) {
    qCWarning(lcGimbro, "device %d: event subscription lost (%s); subscribing again later",
              static_cast<int>(params_.id), qPrintable(why));
  }
  lostWhy_ = why;
  ++lostTries_;
  // Dropping subscription_ ends the pull loop and stops renewal until the resubscribe timer runs
  // Subscribe.
  subscription_.reset();
  renewTimer_.stop();
  resubscribeTimer_.start(timings_.eventRetryMs);
}

void Session::RaiseAlarm(int type) {
  // The alarm carries this computer's local time when the pull answer is read, not a time from the
  // device.
  const QDateTime now = QDateTime::currentDateTime();
  GimbroEvent event;
  event.kind = GimbroEvent::kAlarm;
  event.id = params_.id;
  event.alarm.year = now.date().year();
  event.alarm.month = now.date().month();
  event.alarm.day = now.date().day();
  event.alarm.hour = now.time().hour();
  event.alarm.minute = now.time().minute();
  event.alarm.second = now.time().second();
  event.alarm.type = type;
  hub_->Post(std::move(event));
}

}  // namespace onvif
