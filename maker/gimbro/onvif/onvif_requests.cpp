/*
 * Builds the SOAP body and action URI of each ONVIF request as a Request value, and reads parsed
 * answer trees (XmlNode) back into plain structs. The builders only format text: they put escaped
 * strings and Number-formatted values into fixed XML with the prefixes tds, trt, tptz, timg, tev
 * and wsnt, and leave the envelope and headers to the caller. The readers walk an answer with
 * Find, Child, Children and TextAt, and drop entries whose token or address text is empty. Event
 * answers go through ReadNotifications and then ReadAlarmState, which maps a notification's topic
 * and data item to an alarm type and an on or off state.
 */
#include "maker/gimbro/onvif/onvif_requests.h"

#include <QRegularExpression>
#include <QTimeZone>

#include "maker/gimbro/onvif/soap_envelope.h"

namespace onvif {

namespace {

// The action URIs of the device, media, PTZ and imaging services are these prefixes followed by
// the operation name, e.g. kMedia + "GetProfiles".
const QString kDevice = QStringLiteral("http://www.onvif.org/ver10/device/wsdl/");
const QString kMedia = QStringLiteral("http://www.onvif.org/ver10/media/wsdl/");
const QString kPtz = QStringLiteral("http://www.onvif.org/ver20/ptz/wsdl/");
const QString kImaging = QStringLiteral("http://www.onvif.org/ver20/imaging/wsdl/");

// Only the text is escaped, not the name, so callers pass fixed element names with their prefix.
QString Element(const QString& name, const QString& text) {
  return QStringLiteral("<%1>%2</%1>").arg(name, Escape(text));
}

// Each profile-bound request names its profile through this element, in the prefix of its own
// service: "trt" for media, "tptz" for PTZ.
QString ProfileToken(const QString& prefix, const QString& profile) {
  return Element(prefix + QStringLiteral(":ProfileToken"), profile);
}

}  // namespace

Request GetSystemDateAndTime() {
  return {kDevice + QStringLiteral("GetSystemDateAndTime"), QStringLiteral("<tds:GetSystemDateAndTime/>")};
}

Request GetDeviceInformation() {
  return {kDevice + QStringLiteral("GetDeviceInformation"), QStringLiteral("<tds:GetDeviceInformation/>")};
}

Request GetCapabilities() {
  return {kDevice + QStringLiteral("GetCapabilities"),
          QStringLiteral("<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>")};
}

Request SetSystemDateAndTime(const QDateTime& utcTime) {
  // The request carries broken-down UTC fields, so a time in another zone is converted first.
  // Fields are written unpadded: 09:05:07 gives Hour 9, Minute 5, Second 7.
  const QDateTime utc = utcTime.toUTC();
  const QString time =
      QStringLiteral("<tt:Time><tt:Hour>%1</tt:Hour><tt:Minute>%2</tt:Minute><tt:Second>%3</tt:Second></tt:Time>")
          .arg(utc.time().hour())
          .arg(utc.time().minute())
          .arg(utc.time().second());
  const QString date =
      QStringLiteral("<tt:Date><tt:Year>%1</tt:Year><tt:Month>%2</tt:Month><tt:Day>%3</tt:Day></tt:Date>")
          .arg(utc.date().year())
          .arg(utc.date().month())
          .arg(utc.date().day());
  // The body sets Manual mode and no daylight savings, and places Time before Date inside
  // UTCDateTime, as the %1%2 order shows.
  return {kDevice + QStringLiteral("SetSystemDateAndTime"),
          QStringLiteral("<tds:SetSystemDateAndTime><tds:DateTimeType>Manual</tds:DateTimeType>"
                         "<tds:DaylightSavings>false</tds:DaylightSavings><tds:UTCDateTime>%1%2</tds:UTCDateTime>"
                         "</tds:SetSystemDateAndTime>")
              .arg(time, date)};
}

Request SystemReboot() { return {kDevice + QStringLiteral("SystemReboot"), QStringLiteral("<tds:SystemReboot/>")}; }

Request SetSystemFactoryDefault() {
  return {kDevice + QStringLiteral("SetSystemFactoryDefault"),
          QStringLiteral("<tds:SetSystemFactoryDefault><tds:FactoryDefault>Soft</tds:FactoryDefault>"
                         "</tds:SetSystemFactoryDefault>")};
}

Request GetProfiles() { return {kMedia + QStringLiteral("GetProfiles"), QStringLiteral("<trt:GetProfiles/>")}; }

Request GetStreamUri(const QString& profile) {
  // Asks for a unicast RTP stream over RTSP; the stream setup comes before the profile token in
  // the body.
  return {kMedia + QStringLiteral("GetStreamUri"),
          QStringLiteral("<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream>"
                         "<tt:Transport><tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>%1"
                         "</trt:GetStreamUri>")
              .arg(ProfileToken(QStringLiteral("trt"), profile))};
}

Request SetSynchronizationPoint(const QString& profile) {
  return {kMedia + QStringLiteral("SetSynchronizationPoint"),
          QStringLiteral("<trt:SetSynchronizationPoint>%1</trt:SetSynchronizationPoint>")
              .arg(ProfileToken(QStringLiteral("trt"), profile))};
}

Request ContinuousMove(const QString& profile, std::optional<std::pair<double, double>> panTilt,
                       std::optional<double> zoom) {
  // Only the axes given are written, each value formatted by Number; with neither given, Velocity
  // is sent as an empty element after the profile token.
  QString velocity;
  if (panTilt) {
    velocity += QStringLiteral("<tt:PanTilt x=\"%1\" y=\"%2\"/>").arg(Number(panTilt->first), Number(panTilt->second));
  }
  if (zoom) velocity += QStringLiteral("<tt:Zoom x=\"%1\"/>").arg(Number(*zoom));
  return {kPtz + QStringLiteral("ContinuousMove"),
          QStringLiteral("<tptz:ContinuousMove>%1<tptz:Velocity>%2</tptz:Velocity></tptz:ContinuousMove>")
              .arg(ProfileToken(QStringLiteral("tptz"), profile), velocity)};
}

Request Stop(const QString& profile) {
  // One request stops both pan/tilt and zoom movement.
  return {kPtz + QStringLiteral("Stop"),
          QStringLiteral("<tptz:Stop>%1<tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>")
              .arg(ProfileToken(QStringLiteral("tptz"), profile))};
}

Request GetPresets(const QString& profile) {
  return {kPtz + QStringLiteral("GetPresets"),
          QStringLiteral("<tptz:GetPresets>%1</tptz:GetPresets>").arg(ProfileToken(QStringLiteral("tptz"), profile))};
}

Request SetPreset(const QString& profile, const QString& name, const QString& presetToken) {
  // For an empty token the PresetToken element is left out entirely rather than sent empty.
  QString body = ProfileToken(QStringLiteral("tptz"), profile) + Element(QStringLiteral("tptz:PresetName"), name);
  if (!presetToken.isEmpty()) body += Element(QStringLiteral("tptz:PresetToken"), presetToken);
  return {kPtz + QStringLiteral("SetPreset"), QStringLiteral("<tptz:SetPreset>%1</tptz:SetPreset>").arg(body)};
}

Request GotoPreset(const QString& profile, const QString& presetToken) {
  return {kPtz + QStringLiteral("GotoPreset"), QStringLiteral("<tptz:GotoPreset>%1%2</tptz:GotoPreset>")
                                                   .arg(ProfileToken(QStringLiteral("tptz"), profile),
                                                        Element(QStringLiteral("tptz:PresetToken"), presetToken))};
}

Request RemovePreset(const QString& profile, const QString& presetToken) {
  return {kPtz + QStringLiteral("RemovePreset"), QStringLiteral("<tptz:RemovePreset>%1%2</tptz:RemovePreset>")
                                                     .arg(ProfileToken(QStringLiteral("tptz"), profile),
                                                          Element(QStringLiteral("tptz:PresetToken"), presetToken))};
}

Request FocusMove(const QString& videoSource, double speed) {
  // Focus requests name a video source token, not a profile token; the action is kImaging +
  // "Move", and speed is formatted by Number.
  return {kImaging + QStringLiteral("Move"),
          QStringLiteral("<timg:Move>%1<timg:Focus><tt:Continuous><tt:Speed>%2</tt:Speed></tt:Continuous>"
                         "</timg:Focus></timg:Move>")
              .arg(Element(QStringLiteral("timg:VideoSourceToken"), videoSource), Number(speed))};
}

Request FocusStop(const QString& videoSource) {
  return {
      kImaging + QStringLiteral("Stop"),
      QStringLiteral("<timg:Stop>%1</timg:Stop>").arg(Element(QStringLiteral("timg:VideoSourceToken"), videoSource))};
}

Request CreatePullPointSubscription(int terminationSeconds) {
  // Event actions are full URIs ending in "...Request" rather than a service prefix plus the
  // operation name. The termination time is a relative duration: 120 gives PT120S.
  return {
      QStringLiteral("http://www.onvif.org/ver10/events/wsdl/EventPortType/CreatePullPointSubscriptionRequest"),
      QStringLiteral("<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT%1S</tev:InitialTerminationTime>"
                     "</tev:CreatePullPointSubscription>")
          .arg(terminationSeconds)};
}

Request PullMessages(int timeoutSeconds, int messageLimit) {
  // Both values are written as plain integers: 10 and 32 give <tev:Timeout>PT10S</tev:Timeout> and
  // <tev:MessageLimit>32</tev:MessageLimit>.
  return {QStringLiteral("http://www.onvif.org/ver10/events/wsdl/PullPointSubscription/PullMessagesRequest"),
          QStringLiteral("<tev:PullMessages><tev:Timeout>PT%1S</tev:Timeout><tev:MessageLimit>%2</tev:MessageLimit>"
                         "</tev:PullMessages>")
              .arg(timeoutSeconds)
              .arg(messageLimit)};
}

Request Renew(int terminationSeconds) {
  // Asks for a new relative termination time; the subscription address and reference parameters
  // travel in headers the caller adds (Session::SubscriptionHeader).
  return {QStringLiteral("http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest"),
          QStringLiteral("<wsnt:Renew><wsnt:TerminationTime>PT%1S</wsnt:TerminationTime></wsnt:Renew>")
              .arg(terminationSeconds)};
}

Request Unsubscribe() {
  return {QStringLiteral("http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest"),
          QStringLiteral("<wsnt:Unsubscribe/>")};
}

// ---- answers

namespace {

// Reads one integer and folds its success into *ok, so one missing or non-numeric field leaves *ok
// false for the whole group; *ok must start true.
int IntAt(const XmlNode& node, const QString& path, bool* ok) {
  bool good = false;
  const int value = node.TextAt(path).toInt(&good);
  *ok = *ok && good;
  return value;
}

// Builds the date and time from six fields, reads them as wall time in zone and converts the
// result to UTC. A failed field or an out-of-range value such as Month 13 makes the result
// nothing.
std::optional<QDateTime> ReadDateTime(const XmlNode& node, const QTimeZone& zone) {
  bool ok = true;
  const QDate date(IntAt(node, QStringLiteral("Date/Year"), &ok), IntAt(node, QStringLiteral("Date/Month"), &ok),
                   IntAt(node, QStringLiteral("Date/Day"), &ok));
  const QTime time(IntAt(node, QStringLiteral("Time/Hour"), &ok), IntAt(node, QStringLiteral("Time/Minute"), &ok),
                   IntAt(node, QStringLiteral("Time/Second"), &ok));
  if (!ok || !date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time, zone).toUTC();
}

// A POSIX zone text such as "CST-8" or "EST5EDT,M3.2.0,M11.1.0": the offset
// east of UTC in seconds (POSIX counts west), ignoring summer time.
std::optional<int> PosixZoneOffset(const QString& tz) {
  int i = 0;
  while (i < tz.size() && tz[i].isLetter()) ++i;
  // The zone name must have at least three letters, so "UTC0" passes and "X5" gives nothing.
  if (i < 3) return std::nullopt;
  int sign = 1;
  // POSIX counts west of UTC as positive, hence the final negation: "CST-8" gives sign -1 and
  // hours 8, and returns 28800.
  if (i < tz.size() && (tz[i] == QLatin1Char('+') || tz[i] == QLatin1Char('-'))) {
    sign = tz[i] == QLatin1Char('-') ? -1 : 1;
    ++i;
  }
  // Only the run of digits and colons after the name is kept, cut at the next other character:
  // "EST5EDT,M3.2.0,M11.1.0" leaves "5", which returns -18000.
  const QStringList parts =
      tz.mid(i).section(QRegularExpression(QStringLiteral("[^0-9:]")), 0, 0).split(QLatin1Char(':'));
  bool ok = false;
  const int hours = parts.value(0).toInt(&ok);
  // A missing or non-numeric hour gives nothing; minutes default to 0 when no ":" follows.
  if (!ok || hours > 24) return std::nullopt;
  const int minutes = parts.size() > 1 ? parts[1].toInt() : 0;
  return -sign * (hours * 3600 + minutes * 60);
}

}  // namespace

// Prefers UTCDateTime. If it is absent or unreadable, it falls back to LocalDateTime at the offset
// from the TZ text, or at offset 0 when that text can't be read, so an unknown zone reads the
// local time as UTC.
std::optional<QDateTime> ReadDeviceTime(const XmlNode& answer) {
  const XmlNode* system = answer.Find(QStringLiteral("SystemDateAndTime"));
  if (system == nullptr) return std::nullopt;
  if (const XmlNode* utc = system->Child(QStringLiteral("UTCDateTime"))) {
    if (auto time = ReadDateTime(*utc, QTimeZone::utc())) return time;
  }
  if (const XmlNode* local = system->Child(QStringLiteral("LocalDateTime"))) {
    const auto offset = PosixZoneOffset(system->TextAt(QStringLiteral("TimeZone/TZ")));
    return ReadDateTime(*local, QTimeZone(offset.value_or(0)));
  }
  return std::nullopt;
}

DeviceInformation ReadDeviceInformation(const XmlNode& answer) {
  // The values follow the struct's member order: manufacturer, model, firmware, serial, hardware.
  return {answer.TextAt(QStringLiteral("Manufacturer")), answer.TextAt(QStringLiteral("Model")),
          answer.TextAt(QStringLiteral("FirmwareVersion")), answer.TextAt(QStringLiteral("SerialNumber")),
          answer.TextAt(QStringLiteral("HardwareId"))};
}

Capabilities ReadCapabilities(const XmlNode& answer) {
  Capabilities caps;
  const XmlNode* all = answer.Child(QStringLiteral("Capabilities"));
  // Without a Capabilities element every address stays empty. The session then treats each service
  // as missing and skips its requests.
  if (all == nullptr) return caps;
  caps.device = all->TextAt(QStringLiteral("Device/XAddr"));
  caps.media = all->TextAt(QStringLiteral("Media/XAddr"));
  caps.ptz = all->TextAt(QStringLiteral("PTZ/XAddr"));
  caps.imaging = all->TextAt(QStringLiteral("Imaging/XAddr"));
  caps.events = all->TextAt(QStringLiteral("Events/XAddr"));
  return caps;
}

// Profiles without a token attribute are dropped. The order follows the answer, and the session
// takes the first profile for the main stream and the second for the other stream.
std::vector<Profile> ReadProfiles(const XmlNode& answer) {
  std::vector<Profile> profiles;
  for (const XmlNode* node : answer.Children(QStringLiteral("Profiles"))) {
    Profile profile;
    profile.token = node->Attribute(QStringLiteral("token"));
    profile.videoSource = node->TextAt(QStringLiteral("VideoSourceConfiguration/SourceToken"));
    profile.ptz = node->Child(QStringLiteral("PTZConfiguration")) != nullptr;
    if (!profile.token.isEmpty()) profiles.push_back(profile);
  }
  return profiles;
}

QString ReadStreamUri(const XmlNode& answer) { return answer.TextAt(QStringLiteral("MediaUri/Uri")); }

// Presets without a token are dropped; the name may be empty.
std::vector<Preset> ReadPresets(const XmlNode& answer) {
  std::vector<Preset> presets;
  for (const XmlNode* node : answer.Children(QStringLiteral("Preset"))) {
    const QString token = node->Attribute(QStringLiteral("token"));
    if (!token.isEmpty()) presets.push_back({token, node->TextAt(QStringLiteral("Name"))});
  }
  return presets;
}

QString ReadPresetToken(const XmlNode& answer) { return answer.TextAt(QStringLiteral("PresetToken")); }

// Gives nothing when there is no SubscriptionReference or its Address is empty. The child elements
// of ReferenceParameters are copied as they are.
std::optional<Subscription> ReadSubscription(const XmlNode& answer) {
  const XmlNode* reference = answer.Child(QStringLiteral("SubscriptionReference"));
  if (reference == nullptr) return std::nullopt;
  Subscription subscription;
  subscription.address = reference->TextAt(QStringLiteral("Address"));
  if (subscription.address.isEmpty()) return std::nullopt;
  if (const XmlNode* parameters = reference->Child(QStringLiteral("ReferenceParameters"))) {
    subscription.referenceParameters = parameters->children;
  }
  return subscription;
}

// Linear search: the first item of that name wins, and a missing one gives an empty string.
QString Notification::Data(const QString& name) const {
  for (const auto& [key, value] : data) {
    if (key == name) return value;
  }
  return {};
}

namespace {

// A null parent gives an empty list, so a message without Source or Data needs no check; order and
// duplicate names are kept.
std::vector<std::pair<QString, QString>> SimpleItems(const XmlNode* parent) {
  std::vector<std::pair<QString, QString>> items;
  if (parent == nullptr) return items;
  for (const XmlNode* item : parent->Children(QStringLiteral("SimpleItem"))) {
    items.emplace_back(item->Attribute(QStringLiteral("Name")), item->Attribute(QStringLiteral("Value")));
  }
  return items;
}

// Trims, splits on '/', drops empty levels and keeps the part after the last ':' of each: "
// tns1:RuleEngine/tns1:CellMotionDetector/tns1:Motion " becomes
// "RuleEngine/CellMotionDetector/Motion".
QString TopicPath(const QString& text) {
  QStringList levels;
  for (const QString& level : text.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    levels << level.section(QLatin1Char(':'), -1);
  }
  return levels.join(QLatin1Char('/'));
}

// Any other text, including empty text, counts as false.
bool IsTrue(const QString& value) {
  return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

}  // namespace

std::vector<Notification> ReadNotifications(const XmlNode& answer) {
  std::vector<Notification> out;
  // Each NotificationMessage gives one Notification. One without the inner message keeps only its
  // topic, with empty operation, source and data.
  for (const XmlNode* message : answer.Children(QStringLiteral("NotificationMessage"))) {
    Notification notification;
    notification.topic = TopicPath(message->TextAt(QStringLiteral("Topic")));
    // wsnt:Message holds the tt:Message with the items.
    const XmlNode* outer = message->Child(QStringLiteral("Message"));
    const XmlNode* inner = outer != nullptr ? outer->Child(QStringLiteral("Message")) : nullptr;
    if (inner != nullptr) {
      notification.operation = inner->Attribute(QStringLiteral("PropertyOperation"));
      notification.source = SimpleItems(inner->Child(QStringLiteral("Source")));
      notification.data = SimpleItems(inner->Child(QStringLiteral("Data")));
    }
    out.push_back(std::move(notification));
  }
  return out;
}

AlarmState ReadAlarmState(const Notification& n) {
  struct Topic {
    const char* ending;
    const char* item;
    int type;
  };
  // The first entry whose ending the topic ends with decides the type and which data item is read.
  // E.g. ".../CellMotionDetector/Motion" with IsMotion "true" gives kAlarmTypeMotion, active. A
  // topic matching no entry leaves type 0 and inactive; a matching topic without the item is
  // inactive.
  static const Topic topics[] = {
      {"MotionAlarm", "State", kAlarmTypeMotion},
      {"CellMotionDetector/Motion", "IsMotion", kAlarmTypeMotion},
      {"Trigger/DigitalInput", "LogicalState", kAlarmTypeInput},
  };
  AlarmState state;
  for (const Topic& topic : topics) {
    if (!n.topic.endsWith(QLatin1String(topic.ending))) continue;
    state.type = topic.type;
    state.active = IsTrue(n.Data(QLatin1String(topic.item)));
    break;
  }
  return state;
}

}  // namespace onvif
