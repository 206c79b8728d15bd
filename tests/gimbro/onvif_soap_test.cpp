// The ONVIF layer without a network: envelopes, tokens, answers, PTZ texts,
// events and the stream address rule.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

#include "maker/gimbro/gimbro_streams.h"
#include "maker/gimbro/onvif/event_alarms.h"
#include "maker/gimbro/onvif/onvif_requests.h"
#include "maker/gimbro/onvif/ptz_action.h"
#include "maker/gimbro/onvif/soap_envelope.h"

using namespace onvif;

namespace {

// Wraps a body in a SOAP 1.2 envelope declaring env, tt and tds, so each case writes only its
// body; these three declarations count toward the namespace bound in the bounds test.
QByteArray Soap12(const QString& body) {
  return QStringLiteral(
             "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
             "xmlns:tt=\"http://www.onvif.org/ver10/schema\" xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
             "<env:Body>%1</env:Body></env:Envelope>")
      .arg(body)
      .toUtf8();
}

}  // namespace

TEST(OnvifSoap, AnswersAreCheckedToBeEnvelopes) {
  // A hundred nested elements, which the reader must refuse for depth.
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "<a>";
  for (int i = 0; i < 100; ++i) deep += "</a>";
  struct Case {
    const char* name;
    QByteArray data;
    SoapAnswer::Kind kind;
    QString detail;  // the body's element, the fault subcode, or a word of the error
  };
  // For kOk the detail is the body element's local name without its prefix; for a fault it is the
  // innermost subcode, also without prefix, and empty for SOAP 1.1, which has only a faultcode.
  // Everything else is kNotSoap: an HTML page, an envelope in another namespace or without a body.
  // An answer cut at 60 bytes, inside the envelope's start tag, is refused too, and so is one with
  // a document type, refused there rather than by expanding its entities.
  const Case cases[] = {
      {"answer",
       Soap12("<tds:GetDeviceInformationResponse><tds:Model>M</tds:Model></tds:GetDeviceInformationResponse>"),
       SoapAnswer::kOk, "GetDeviceInformationResponse"},
      {"SOAP 1.1 answer",
       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><x:R xmlns:x=\"urn:x\"/></s:Body>"
       "</s:Envelope>",
       SoapAnswer::kOk, "R"},
      {"fault with nested subcodes",
       Soap12(
           "<env:Fault><env:Code><env:Value>env:Sender</env:Value><env:Subcode><env:Value>ter:InvalidArgVal</env:Value>"
           "<env:Subcode><env:Value>ter:NotAuthorized</env:Value></env:Subcode></env:Subcode></env:Code>"
           "<env:Reason><env:Text xml:lang=\"en\">no</env:Text></env:Reason></env:Fault>"),
       SoapAnswer::kFault, "NotAuthorized"},
      {"SOAP 1.1 fault",
       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Client"
       "</faultcode><faultstring>bad</faultstring></s:Fault></s:Body></s:Envelope>",
       SoapAnswer::kFault, ""},
      {"not XML", "hello, world", SoapAnswer::kNotSoap, "not XML"},
      {"HTML page", "<html><body>Not Found</body></html>", SoapAnswer::kNotSoap, "html"},
      {"truncated", Soap12("<tds:R>").left(60), SoapAnswer::kNotSoap, "not XML"},
      {"envelope of another namespace", "<Envelope xmlns=\"urn:other\"><Body/></Envelope>", SoapAnswer::kNotSoap,
       "not a SOAP"},
      {"no body", "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"/>", SoapAnswer::kNotSoap,
       "no body"},
      {"entity expansion",
       "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><x>&b;</x>",
       SoapAnswer::kNotSoap, "document type"},
      {"nested too deep", QByteArray::fromStdString(deep), SoapAnswer::kNotSoap, "nested"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SoapAnswer answer = ReadAnswer(c.data);
    // Describe is printed when the kind is wrong, to show what was read instead.
    EXPECT_EQ(answer.kind, c.kind) << answer.Describe().toStdString();
    if (c.kind == SoapAnswer::kOk) {
      EXPECT_EQ(answer.body.name, c.detail);
    } else if (c.kind == SoapAnswer::kFault) {
      EXPECT_EQ(answer.faultSubcode, c.detail);
    } else {
      // Errors are matched by one word they contain, so the rest of their wording may change.
      EXPECT_TRUE(answer.error.contains(c.detail)) << answer.error.toStdString();
    }
  }
  // The nested fault has NotAuthorized as its innermost subcode; the SOAP 1.1 fault has none, so
  // it is not taken for a failed login.
  EXPECT_TRUE(ReadAnswer(cases[2].data).NotAuthorized());
  EXPECT_FALSE(ReadAnswer(cases[3].data).NotAuthorized());
}

namespace {

// Gives count attributes named name followed by their index, each with value v; for example, count
// 2 with " xmlns:n" gives ` xmlns:n0="v" xmlns:n1="v"`, the leading space of name parting them
// inside a tag.
std::string Attributes(int count, const char* name = " a") {
  std::string out;
  for (int i = 0; i < count; ++i) out += name + std::to_string(i) + "=\"v\"";
  return out;
}

// Re-encodes UTF-8 text as UTF-16 behind the FF FE byte order mark, copying the string's two-byte
// units as they lie in memory, to show that bounds and decoding also hold for text that is not in
// single bytes.
QByteArray Utf16(const QByteArray& utf8) {
  const QString text = QString::fromUtf8(utf8);
  return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

// Attributes of one element and namespace declarations in force are counted
// before the text is read (the reader compares them pairwise); what only looks
// like them in values, comments and CDATA is not, and declarations leave force
// with their element.
TEST(OnvifSoap, AnswersPastTheAttributeBoundsAreRefusedBeforeReading) {
  // The envelope declares two namespaces itself (env, tt and tds: three).
  const auto answer = [](const std::string& body) { return Soap12(QString::fromStdString(body)); };
  // Adds attributes a0, a1, and so on with empty values until the tag reaches 1u<<20, that is
  // 1,048,576 bytes; this is far past the attribute bound, so it must be refused by counting, not
  // after a full parse.
  std::string megabyte = "<tds:R";
  for (int i = 0; megabyte.size() < (1u << 20); ++i) megabyte += " a" + std::to_string(i) + "=\"\"";
  megabyte += "/>";
  std::string siblings;
  // Ten siblings with 200 declarations each, 2000 in all, yet no more than 200 plus the envelope's
  // three are ever in force at once.
  for (int i = 0; i < 10; ++i) siblings += "<tds:S" + Attributes(200, " xmlns:n") + "><tds:C/></tds:S>";
  // The answer with another XML declaration; its body uses a prefix declared there.
  const auto declared = [](const std::string& declaration) {
    // The body's a0 prefix is declared only inside the replacing XML declaration, so a reader that
    // took those words as declarations would accept the answer.
    return Soap12(QStringLiteral("<a0:R/>")).replace("<?xml version=\"1.0\"?>", QByteArray::fromStdString(declaration));
  };
  struct Case {
    const char* name;
    QByteArray data;
    const char* refusal;  // a word of the error, null when the answer is read
  };
  // The nested case has the envelope's 3, then 100 on A and kMaxNamespaces - 103 on B, exactly
  // kMaxNamespaces, so it is read; with kMaxNamespaces - 102 on B it is one over. The default
  // namespace case has 3 plus kMaxNamespaces - 3 plus one xmlns, again one over. The XML
  // declaration may hold only version, encoding and standalone.
  const Case cases[] = {
      {"a megabyte of attributes", answer(megabyte), "attributes"},
      {"a megabyte of attributes in UTF-16", Utf16(answer(megabyte)), "attributes"},
      {"as many attributes as one element may have", answer("<tds:R" + Attributes(kMaxAttributes) + "/>"), nullptr},
      {"one attribute more", answer("<tds:R" + Attributes(kMaxAttributes + 1) + "/>"), "attributes"},
      {"attributes in a start tag with content",
       answer("<tds:R" + Attributes(kMaxAttributes + 1) + "><tds:C/></tds:R>"), "attributes"},
      {"declarations of nested elements, as many as may be in force",
       answer("<tds:A" + Attributes(100, " xmlns:a") + "><tds:B" + Attributes(kMaxNamespaces - 103, " xmlns:b") +
              "/></tds:A>"),
       nullptr},
      {"one declaration more in force",
       answer("<tds:A" + Attributes(100, " xmlns:a") + "><tds:B" + Attributes(kMaxNamespaces - 102, " xmlns:b") +
              "/></tds:A>"),
       "namespace"},
      {"declarations of siblings, each in force alone", answer("<tds:R>" + siblings + "</tds:R>"), nullptr},
      {"a default namespace counts as a declaration",
       answer("<tds:A" + Attributes(kMaxNamespaces - 3, " xmlns:a") + "><B xmlns=\"urn:b\"/></tds:A>"), "namespace"},
      {"40,000 namespace declarations in the XML declaration",
       declared("<?xml version=\"1.0\"" + Attributes(40000, " xmlns:a") + "?>"), "XML declaration"},
      {"a default namespace in the XML declaration", declared("<?xml version=\"1.0\" xmlns=\"urn:d\"?>"),
       "XML declaration"},
      {"words of no declaration in it", declared("<?xml version=\"1.0\" size=\"9\"?>"), "XML declaration"},
      {"a declaration with all it may hold",
       declared("<?xml version='1.0' encoding=\"UTF-8\"  standalone=\"yes\" ?>").replace("<a0:R/>", "<tds:R/>"),
       nullptr},
      {"an instruction whose name begins like the declaration's",
       declared("<?xml-stylesheet" + Attributes(300, " xmlns:a") + "?>").replace("<a0:R/>", "<tds:R/>"), nullptr},
      {"what looks like attributes in values, comments, CDATA and instructions",
       answer("<tds:R v='" + Attributes(300, " x") + " />' w='>" + Attributes(300, " y") + "'><!--<c" +
              Attributes(300) + ">--><![CDATA[<d" + Attributes(300) + ">]]><?p" + Attributes(300) + "?></tds:R>"),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SoapAnswer read = ReadAnswer(c.data);
    // A null refusal means the answer must be read as kOk.
    if (c.refusal == nullptr) {
      EXPECT_EQ(read.kind, SoapAnswer::kOk) << read.Describe().toStdString();
    } else {
      EXPECT_EQ(read.kind, SoapAnswer::kNotSoap);
      // Each refusal is kNotSoap, and its error names the bound or rule that was broken.
      EXPECT_TRUE(read.error.contains(QLatin1String(c.refusal))) << read.error.toStdString();
    }
  }
  // Within the bounds every attribute is kept.
  const SoapAnswer full = ReadAnswer(answer("<tds:R" + Attributes(kMaxAttributes) + "/>"));
  // At exactly kMaxAttributes the element keeps all of them, none dropped.
  EXPECT_EQ(full.body.attributes.size(), static_cast<size_t>(kMaxAttributes));
  // An attribute far down the list still keeps its value.
  EXPECT_EQ(full.body.Attribute(QStringLiteral("a255")), QStringLiteral("v"));
}

// An answer is read in the encoding its first bytes or its declaration give;
// bytes its encoding does not have, or an encoding not known, refuse it.
TEST(OnvifSoap, AnswersAreReadInTheirOwnEncoding) {
  // The attribute and the text are non-ASCII, two and three bytes in UTF-8, so a wrong decoding
  // shows in both.
  const QByteArray envelope =
      "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>"
      "<x:R xmlns:x=\"urn:x\" n=\"caf\xC3\xA9\">\xE6\x97\xA5</x:R></s:Body></s:Envelope>";
  struct Case {
    const char* name;
    QByteArray data;
    QString text;  // the body's text; empty when refused
  };
  // The UTF-8 mark is skipped and the UTF-16 mark selects that decoding. The declared Latin-1 byte
  // E9 must give the character UTF-8 writes as C3 A9. The bytes FF and FE never occur in UTF-8, so
  // that answer is refused rather than read with replacement characters.
  const Case cases[] = {
      {"UTF-8", envelope, QString::fromUtf8("\xE6\x97\xA5")},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + envelope, QString::fromUtf8("\xE6\x97\xA5")},
      {"UTF-16 with its mark", Utf16(envelope), QString::fromUtf8("\xE6\x97\xA5")},
      {"declared Latin-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">"
       "<s:Body><x:R xmlns:x=\"urn:x\">caf\xE9</x:R></s:Body></s:Envelope>",
       QString::fromUtf8("caf\xC3\xA9")},
      {"UTF-8 that is not",
       "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>"
       "<x:R xmlns:x=\"urn:x\">\xFF\xFE</x:R></s:Body></s:Envelope>",
       {}},
      {"an encoding not known", "<?xml version=\"1.0\" encoding=\"no-such-code\"?>" + envelope, {}},
      // A declaration of UTF-16 written in single bytes: the rest is not XML in UTF-16.
      {"UTF-16 declared in single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + envelope, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SoapAnswer read = ReadAnswer(c.data);
    // An empty expected text marks a refusal, and each refusal here is reported as not XML.
    if (c.text.isEmpty()) {
      EXPECT_EQ(read.kind, SoapAnswer::kNotSoap) << read.Describe().toStdString();
      EXPECT_TRUE(read.error.contains(QLatin1String("not XML"))) << read.error.toStdString();
    } else {
      ASSERT_EQ(read.kind, SoapAnswer::kOk) << read.Describe().toStdString();
      EXPECT_EQ(read.body.text, c.text);
    }
  }
  // Attribute values are decoded like the text.
  EXPECT_EQ(ReadAnswer(envelope).body.Attribute(QStringLiteral("n")), QString::fromUtf8("caf\xC3\xA9"));
}

// PasswordDigest = Base64(SHA-1(nonce + created + password)), as a second
// implementation computes it for the same values.
TEST(OnvifSoap, UsernameTokenCarriesTheDigestAndTheDevicesTime) {
  // Given in UTC, so it is written unchanged.
  const QDateTime created(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
  // The digest is taken over the nonce as given, while the token carries the nonce Base64-encoded.
  const QString token = UsernameToken("admin", "secret", "0123456789abcdef", created);
  EXPECT_TRUE(token.contains(">TjxByUPMFoQMjTJfLfAxj67d7B4=</wsse:Password>")) << token.toStdString();
  EXPECT_TRUE(token.contains(">MDEyMzQ1Njc4OWFiY2RlZg==</wsse:Nonce>"));
  EXPECT_TRUE(token.contains("<wsu:Created>2024-01-02T03:04:05Z</wsu:Created>"));
  // A time given in another zone is written in UTC.
  const QDateTime east(QDate(2024, 1, 2), QTime(11, 4, 5), QTimeZone(8 * 3600));
  // 11:04:05 at eight hours east of UTC is 03:04:05Z.
  EXPECT_EQ(UtcText(east), "2024-01-02T03:04:05Z");
  // Names are escaped; the whole request is one well-formed envelope.
  const QByteArray envelope = Envelope(UsernameToken("a<b&\"c", "p", "n", created), "<tds:GetDeviceInformation/>");
  XmlNode root;
  QString error;
  ASSERT_TRUE(ParseXml(envelope, &root, &error)) << error.toStdString();
  // Find locates the element by its local name, without the wsse prefix.
  EXPECT_EQ(root.Find("Username")->text, "a<b&\"c");
}

TEST(OnvifSoap, NumbersAndTimesIgnoreTheUsersLocale) {
  // The default locale, kept so it can be restored.
  const QLocale saved;
  // German writes decimals with a comma; the requests must not.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString move = ContinuousMove("p", std::make_pair(-0.3, 1.0), 0.5).body;
  const QString time = SetSystemDateAndTime(QDateTime(QDate(2024, 3, 1), QTime(1, 2, 3), QTimeZone(-5 * 3600))).body;
  // Restored before the checks, so a failing check cannot leave later tests running in German.
  QLocale::setDefault(saved);
  // Written with a point and two decimals: -0.3 gives -0.30, and the pair gives pan and tilt.
  EXPECT_TRUE(move.contains("<tt:PanTilt x=\"-0.30\" y=\"1.00\"/><tt:Zoom x=\"0.50\"/>")) << move.toStdString();
  // 01:02:03 at five hours west of UTC is 06:02:03 UTC, written without leading zeros.
  EXPECT_TRUE(time.contains("<tt:Hour>6</tt:Hour><tt:Minute>2</tt:Minute><tt:Second>3</tt:Second>"))
      << time.toStdString();
  EXPECT_TRUE(time.contains("<tt:Year>2024</tt:Year><tt:Month>3</tt:Month><tt:Day>1</tt:Day>"));
}

TEST(OnvifSoap, DeviceClockIsReadAsUtc) {
  // Parses a GetSystemDateAndTime answer with the given content and gives the time read, written
  // as UTC, or "none".
  auto clock = [](const QString& inner) {
    const SoapAnswer answer = ReadAnswer(Soap12("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime>" + inner +
                                                "</tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"));
    const auto time = ReadDeviceTime(answer.body);
    return time ? UtcText(*time).toStdString() : std::string("none");
  };
  const QString date = "<tt:Date><tt:Year>2024</tt:Year><tt:Month>2</tt:Month><tt:Day>29</tt:Day></tt:Date>";
  const QString time = "<tt:Time><tt:Hour>1</tt:Hour><tt:Minute>30</tt:Minute><tt:Second>0</tt:Second></tt:Time>";
  // The UTC form is taken as it stands, with Time before Date. In the local form below, 01:30 on
  // 29 February at eight hours east goes back across midnight to 17:30 on the 28th.
  EXPECT_EQ(clock("<tt:UTCDateTime>" + time + date + "</tt:UTCDateTime>"), "2024-02-29T01:30:00Z");
  // Only a local time: its POSIX zone (8 hours east) gives UTC.
  EXPECT_EQ(
      clock("<tt:TimeZone><tt:TZ>CST-8</tt:TZ></tt:TimeZone><tt:LocalDateTime>" + time + date + "</tt:LocalDateTime>"),
      "2024-02-28T17:30:00Z");
  // Without a date no time is read.
  EXPECT_EQ(clock("<tt:UTCDateTime>" + time + "</tt:UTCDateTime>"), "none");
  // Hour 25 is out of range, so the time is refused rather than rolled into the next day.
  EXPECT_EQ(clock("<tt:UTCDateTime><tt:Time><tt:Hour>25</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0</tt:Second>"
                  "</tt:Time>" +
                  date + "</tt:UTCDateTime>"),
            "none");
}

namespace {

// One notification message of a pull answer.
QString EventMessage(const char* topic, const char* operation, const char* item, const char* value,
                     const char* source = "vs0") {
  // One notification: the topic under the tns1 prefix, a PropertyOperation, a Source item naming
  // the video source and one Data item; the source defaults to vs0, so only a case needing another
  // source passes one.
  return QStringLiteral(
             "<wsnt:NotificationMessage xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\">"
             "<wsnt:Topic Dialect=\"x\">tns1:%1</wsnt:Topic><wsnt:Message><tt:Message UtcTime=\"t\" "
             "PropertyOperation=\"%2\"><tt:Source><tt:SimpleItem Name=\"Source\" Value=\"%5\"/></tt:Source>"
             "<tt:Data><tt:SimpleItem Name=\"%3\" Value=\"%4\"/></tt:Data></tt:Message></wsnt:Message>"
             "</wsnt:NotificationMessage>")
      .arg(topic, operation, item, value, source);
}

// Wraps the messages in a PullMessagesResponse and returns the notifications read from its body.
std::vector<Notification> PullAnswer(const QString& messages) {
  const SoapAnswer answer =
      ReadAnswer(Soap12("<tev:PullMessagesResponse xmlns:tev=\"urn:tev\">" + messages + "</tev:PullMessagesResponse>"));
  return ReadNotifications(answer.body);
}

}  // namespace

TEST(OnvifSoap, EventTopicsGiveTheirAlarmStates) {
  struct Case {
    QString xml;
    int type;
    bool active;
  };
  // CellMotionDetector's IsMotion of "1" counts as true; the scene-change topic is no alarm type
  // and gives type 0, inactive.
  const Case cases[] = {
      {EventMessage("VideoSource/MotionAlarm", "Changed", "State", "true"), kAlarmTypeMotion, true},
      {EventMessage("VideoSource/MotionAlarm", "Changed", "State", "false"), kAlarmTypeMotion, false},
      {EventMessage("RuleEngine/CellMotionDetector/Motion", "Changed", "IsMotion", "1"), kAlarmTypeMotion, true},
      {EventMessage("Device/Trigger/DigitalInput", "Changed", "LogicalState", "true"), kAlarmTypeInput, true},
      {EventMessage("VideoSource/GlobalSceneChange/ImagingService", "Changed", "State", "true"), 0, false},
  };
  QString all;
  for (const Case& c : cases) all += c.xml;
  const std::vector<Notification> notifications = PullAnswer(all);
  // One notification per message, in document order, so the indices match the cases.
  ASSERT_EQ(notifications.size(), std::size(cases));
  for (size_t i = 0; i < notifications.size(); ++i) {
    SCOPED_TRACE(cases[i].xml.toStdString());
    EXPECT_EQ(ReadAlarmState(notifications[i]).type, cases[i].type);
    EXPECT_EQ(ReadAlarmState(notifications[i]).active, cases[i].active);
  }
  // The topic comes back without its tns1 prefix.
  EXPECT_EQ(notifications[0].topic, "VideoSource/MotionAlarm");
}

// A source that becomes active is an alarm; the current states that begin a
// subscription are not, unless the source was known inactive before.
TEST(OnvifSoap, EventsBecomeAlarmsWhenTheirSourceBecomesActive) {
  const QString motionOn = EventMessage("VideoSource/MotionAlarm", "Changed", "State", "true");
  const QString motionOff = EventMessage("VideoSource/MotionAlarm", "Changed", "State", "false");
  const QString motionIs = EventMessage("VideoSource/MotionAlarm", "Initialized", "State", "true");
  const QString motionIsNot = EventMessage("VideoSource/MotionAlarm", "Initialized", "State", "false");
  const QString otherSourceOn = EventMessage("VideoSource/MotionAlarm", "Changed", "State", "true", "vs1");
  const QString inputOn = EventMessage("Device/Trigger/DigitalInput", "Changed", "LogicalState", "true");
  const QString motionGone = EventMessage("VideoSource/MotionAlarm", "Deleted", "State", "false");
  struct Step {
    bool newSubscription;
    QString answer;
    std::vector<int> alarms;
  };
  const std::vector<int> none;
  const std::vector<int> motion = {kAlarmTypeMotion};
  // Step 0 learns at login that motion is active; 1 sees it still active; 2 sees it end and begin
  // again. Steps 3 and 4 subscribe again while it runs and give nothing. Step 5 ends it, so 6
  // finds it active after it was known off. Step 7 ends vs0 while vs1, never seen, and the input
  // turn on, giving one alarm each in message order. Step 8's Deleted forgets vs0, so 9 is as at
  // login; 10 first learns it is off, then sees it turn on.
  const std::vector<Step> steps = {
      {true, motionIs, none},                 // running at the login
      {false, motionOn, none},                // still the same motion
      {false, motionOff + motionOn, motion},  // a new one
      {true, motionOn, none},                 // subscribed again, still running, sent as a change
      {true, motionIs, none},                 // the same, sent as the standard has it
      {false, motionOff, none},
      {true, motionIs, motion},  // began while no subscription ran
      {false, motionOff + otherSourceOn + inputOn, {kAlarmTypeMotion, kAlarmTypeInput}},
      {false, motionGone, none},
      {true, motionOn, none},  // forgotten: as at the login
      {false, motionIsNot + motionOn, motion},
  };
  // One EventAlarms keeps the sources' known states across every step.
  EventAlarms alarms;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    if (steps[i].newSubscription) alarms.NewSubscription();
    // Take gives the alarm types that one pull answer raises, in message order.
    EXPECT_EQ(alarms.Take(PullAnswer(steps[i].answer)), steps[i].alarms);
  }
}

TEST(OnvifSoap, PtzTextsAreRead) {
  struct Case {
    std::string text;
    PtzAction::Kind kind;
    double pan, tilt, speed;
    const char* preset;
  };
  // Pan and tilt speeds are scaled by a tenth, so 7 gives 0.7 and 4 gives 0.4, while 10 and 99
  // both give 1.0; left and down are negative, and only the command's own axis moves. A channelid
  // line before the xml is passed over. Zooming wide is negative lens speed and focusing far
  // positive.
  const Case cases[] = {
      {"<xml>\t<cmd>up</cmd>\t<panspeed>3</panspeed>\t<tiltspeed>7</tiltspeed>\t</xml>", PtzAction::kMove, 0, 0.7, 0,
       ""},
      {"<xml><cmd>left</cmd><panspeed>10</panspeed><tiltspeed>1</tiltspeed></xml>", PtzAction::kMove, -1.0, 0, 0, ""},
      {"<xml><cmd>down</cmd><panspeed>0</panspeed><tiltspeed>99</tiltspeed></xml>", PtzAction::kMove, 0, -1.0, 0, ""},
      {"<channelid>2</channelid>\n<xml><cmd>right</cmd><panspeed>4</panspeed><tiltspeed>4</tiltspeed></xml>",
       PtzAction::kMove, 0.4, 0, 0, ""},
      {"<xml><cmd>zoomwide</cmd></xml>", PtzAction::kZoom, 0, 0, -kLensSpeed, ""},
      {"<xml><cmd>FocusFarAutoOff</cmd></xml>", PtzAction::kFocus, 0, 0, kLensSpeed, ""},
      {"<xml><cmd>stop</cmd></xml>", PtzAction::kStop, 0, 0, 0, ""},
      {"<xml><cmd>setpreset</cmd><preset>007</preset><flag>1</flag></xml>", PtzAction::kSetPreset, 0, 0, 0, "7"},
      {"<xml><cmd>callpreset</cmd><preset>12</preset></xml>", PtzAction::kCallPreset, 0, 0, 0, "12"},
      {"<xml><cmd>clearpreset</cmd><preset>3</preset></xml>", PtzAction::kRemovePreset, 0, 0, 0, "3"},
      {"<xml>\n<cmd>GetPresetList</cmd>\n</xml>", PtzAction::kPresetList, 0, 0, 0, ""},
      {"<xml><cmd>setpreset</cmd><preset>3</preset><flag>1</flag><r><b>08:00</b><e>09:00</e></r></xml>",
       PtzAction::kUnsupported, 0, 0, 0, ""},
      {"<xml><cmd>callpreset</cmd><preset>s1@act</preset></xml>", PtzAction::kUnsupported, 0, 0, 0, ""},
      {"<xml><cmd>IrisOpenAutoOff</cmd></xml>", PtzAction::kUnsupported, 0, 0, 0, ""},
      {"<xml>\n<cmd>trans</cmd>\n<data>01a0ff</data>\n</xml>", PtzAction::kUnsupported, 0, 0, 0, ""},
      {"\x01\x02 plug-in bytes", PtzAction::kUnsupported, 0, 0, 0, ""},
  };
  // A preset number loses its leading zeros, 007 giving "7". A preset with a time range, a preset
  // that is not a number, iris, raw transfer data and bytes that are not text are all
  // kUnsupported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PtzAction action = ReadPtzText(c.text);
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_DOUBLE_EQ(action.pan, c.pan);
    EXPECT_DOUBLE_EQ(action.tilt, c.tilt);
    EXPECT_DOUBLE_EQ(action.speed, c.speed);
    EXPECT_EQ(action.preset, c.preset);
  }
}

TEST(OnvifStreams, AddressesFindTheirDevice) {
  // Three distinct objects whose addresses key the published entries; their values are never read.
  const int a = 0, b = 0, c = 0;
  // Two devices under one host written in different case, told apart only by the port in their
  // stream addresses; the second has no sub stream.
  gimbro_streams::Entry first{"cams.local", false, "rtsp://10.0.0.5:5541/main", "rtsp://10.0.0.5:5541/sub", "u1", "p1"};
  gimbro_streams::Entry second{"CAMS.local", false, "rtsp://10.0.0.5:5542/main", "", "u2", "p2"};
  // Flagged and with no addresses yet, this entry is found as kWait.
  gimbro_streams::Entry probing{"new.local", true, "", "", "u3", "p3"};
  gimbro_streams::Publish(&a, first);
  gimbro_streams::Publish(&b, second);
  gimbro_streams::Publish(&c, probing);
  using Found = gimbro_streams::Found;
  struct Case {
    const char* host;
    int port;
    bool sub;
    Found::Kind kind;
    const char* uri;
  };
  // Hosts match in any case, and the port picks the device whose address has it; a sub request to
  // a device without a sub address gets its main one; with two devices and no matching port
  // nothing is found.
  const Case cases[] = {
      {"cams.local", 5541, false, Found::kStream, "rtsp://10.0.0.5:5541/main"},
      {"cams.local", 5541, true, Found::kStream, "rtsp://10.0.0.5:5541/sub"},
      {"Cams.Local", 5542, false, Found::kStream, "rtsp://10.0.0.5:5542/main"},
      {"cams.local", 5542, true, Found::kStream, "rtsp://10.0.0.5:5542/main"},  // one profile: the main stream
      {"cams.local", 554, false, Found::kNone, ""},  // two devices there, neither with that port
      {"new.local", 554, false, Found::kWait, ""},
      {"other.local", 554, false, Found::kNone, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.host) + ":" + std::to_string(k.port));
    const Found found = gimbro_streams::Find(k.host, k.port, k.sub);
    EXPECT_EQ(found.kind, k.kind);
    EXPECT_EQ(found.uri, k.uri);
  }
  // The entry found also gives that device's credentials.
  EXPECT_EQ(gimbro_streams::Find("cams.local", 5542, false).password, "p2");
  gimbro_streams::Erase(&b);
  // With one device left under the host, it is found whatever port is asked.
  EXPECT_EQ(gimbro_streams::Find("cams.local", 554, false).uri, "rtsp://10.0.0.5:5541/main");
  gimbro_streams::Erase(&a);
  gimbro_streams::Erase(&c);
  // Once erased, the waiting entry is no longer found.
  EXPECT_EQ(gimbro_streams::Find("new.local", 554, false).kind, Found::kNone);

  // In these cases a sub-stream path is one whose last part, before an optional -3 style suffix,
  // ends in cif, with or without a leading slash; cif as an earlier part does not count.
  for (const char* sub : {"/mpeg4cif", "/h264cif", "/mpeg4cif-3", "mpeg4cif"}) {
    EXPECT_TRUE(gimbro_streams::IsSubStreamPath(sub)) << sub;
  }
  for (const char* main : {"/mpeg4", "/h264-D1", "/mpeg4-3", "/cif/mpeg4", ""}) {
    EXPECT_FALSE(gimbro_streams::IsSubStreamPath(main)) << main;
  }
}
