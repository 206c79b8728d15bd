/*
 * Reads an HTTP/1.x answer piece by piece. Feed appends bytes to pending_ and runs Step until more
 * bytes are needed or the answer ends. Each Step consumes one status line, header line, span of
 * body, chunk-size line or chunk end, according to part_. The state leaves kNeedMore once, for
 * kDone, kError or kTooLarge, and then stays there; Fail and Complete both drop the pending bytes.
 * Finish is meant for the close of the connection, where a body read to the close becomes
 * complete. The head is limited to kMaxHeadBytes over all its lines, and the body to the
 * constructor's maxBodyBytes.
 */
#include "maker/gimbro/http/http_answer.h"

#include <algorithm>

namespace http {

namespace {

bool IsToken(const QByteArray& name) {
  if (name.isEmpty()) return false;
  for (char c : name) {
    // A field name may hold no space, control byte, byte from 127 up, or any of : ( ) , ; and ".
    if (c <= ' ' || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"') return false;
  }
  return true;
}

}  // namespace

AnswerReader::AnswerReader(qint64 maxBodyBytes) : maxBody_(maxBodyBytes) {}

void AnswerReader::Fail(State state, const QString& why) {
  state_ = state;
  error_ = why;
  pending_.clear();
}

void AnswerReader::Complete() {
  state_ = State::kDone;
  pending_.clear();
}

AnswerReader::State AnswerReader::Feed(const char* data, qsizetype size) {
  // After the end, further bytes are ignored, and an empty feed just reports the state.
  if (state_ != State::kNeedMore || size <= 0) return state_;
  pending_.append(data, size);
  while (state_ == State::kNeedMore && Step()) {
  }
  return state_;
}

AnswerReader::State AnswerReader::Finish() {
  if (state_ != State::kNeedMore) return state_;
  // A negative bodyLeft_ marks a body that runs to the close, so the close completes it.
  if (part_ == Part::kBody && bodyLeft_ < 0) {
    Complete();
  } else if (!HasStatus() && pending_.isEmpty() && headBytes_ == 0) {
    Fail(State::kError, QStringLiteral("the connection closed without an answer"));
  } else {
    Fail(State::kError, QStringLiteral("the connection closed in the middle of the answer"));
  }
  return state_;
}

bool AnswerReader::ReadLine(QByteArray* line, qsizetype bound) {
  const qsizetype end = pending_.indexOf('\n');
  // The bound counts the newline. Without a newline, the reader waits until more than bound bytes
  // are pending. In kChunkEnd, with a bound of 2, "\r\n" passes, while "x\r\n" has its newline at
  // 2 and fails.
  if (end < 0 || end + 1 > bound) {
    if (end >= 0 || pending_.size() > bound) {
      if (part_ == Part::kChunkSize || part_ == Part::kChunkEnd) {
        Fail(State::kError, QStringLiteral("a broken chunk of the chunked answer"));
      } else {
        Fail(State::kTooLarge, QStringLiteral("the answer's head passes %1 bytes").arg(kMaxHeadBytes));
      }
    }
    return false;
  }
  *line = pending_.left(end);
  if (line->endsWith('\r')) line->chop(1);
  pending_.remove(0, end + 1);
  return true;
}

bool AnswerReader::Step() {
  QByteArray line;
  switch (part_) {
    case Part::kStatusLine: {
      // Anything else than an HTTP answer is refused at its first bytes.
      const QByteArray start = pending_.left(5);
      // Both directions are tested so that a short start such as "HT" waits for more bytes, while
      // "HTX" fails at once.
      if (!QByteArray("HTTP/").startsWith(start) && !start.startsWith("HTTP/")) {
        Fail(State::kError, QStringLiteral("not an HTTP answer"));
        return false;
      }
      if (!ReadLine(&line, kMaxHeadBytes - headBytes_)) return false;
      // Each line is counted with two bytes for its end, even when it ended with a bare LF.
      headBytes_ += line.size() + 2;
      return StatusLine(line);
    }
    case Part::kFields:
    case Part::kTrailer:
      if (!ReadLine(&line, kMaxHeadBytes - headBytes_)) return false;
      headBytes_ += line.size() + 2;
      if (part_ == Part::kTrailer) {
        if (line.isEmpty()) Complete();
        // Trailer lines are dropped, and after the empty line the loop stops.
        return state_ == State::kNeedMore;
      }
      if (!line.isEmpty()) return Field(line);
      // A 1xx answer, such as 100 Continue, is dropped with its fields.
      if (status_ < 200) {
        // An interim answer: the real one follows.
        status_ = 0;
        fields_.clear();
        part_ = Part::kStatusLine;
        return true;
      }
      return StartBody();
    case Part::kBody:
    case Part::kChunkData: {
      if (pending_.isEmpty()) return false;
      // A body read to the close takes everything pending. Otherwise no more than bodyLeft_ is
      // taken, and extra bytes after a Content-Length body are cleared by Complete.
      const qsizetype take =
          bodyLeft_ < 0 ? pending_.size() : static_cast<qsizetype>(std::min<qint64>(bodyLeft_, pending_.size()));
      if (body_.size() + take > maxBody_) {
        Fail(State::kTooLarge, QStringLiteral("the answer's body passes %1 bytes").arg(maxBody_));
        return false;
      }
      body_.append(pending_.constData(), take);
      pending_.remove(0, take);
      if (bodyLeft_ >= 0) bodyLeft_ -= take;
      if (bodyLeft_ == 0) {
        if (part_ == Part::kBody) {
          Complete();
          return false;
        }
        // After a chunk's data, only its CRLF may follow.
        part_ = Part::kChunkEnd;
      }
      return true;
    }
    case Part::kChunkSize:
      if (!ReadLine(&line, kMaxChunkLine)) return false;
      return ChunkSize(line);
    case Part::kChunkEnd:
      if (!ReadLine(&line, 2)) return false;
      if (!line.isEmpty()) {
        Fail(State::kError, QStringLiteral("a broken chunk of the chunked answer"));
        return false;
      }
      part_ = Part::kChunkSize;
      return true;
  }
  return false;
}

bool AnswerReader::StatusLine(const QByteArray& line) {
  // "HTTP/1.1 200 OK"; the reason may be empty or missing.
  const QList<QByteArray> words = line.split(' ');
  bool ok = false;
  // The code must be exactly three digits, and the version must start with "HTTP/1.", so an answer
  // starting "HTTP/2 200" is refused.
  const int status = words.size() >= 2 && words[1].size() == 3 ? words[1].toInt(&ok) : 0;
  if (!line.startsWith("HTTP/1.") || !ok || status < 100 || status > 599) {
    Fail(State::kError, QStringLiteral("not an HTTP answer"));
    return false;
  }
  status_ = status;
  part_ = Part::kFields;
  return true;
}

bool AnswerReader::Field(const QByteArray& line) {
  if ((line.startsWith(' ') || line.startsWith('\t')) && !fields_.isEmpty()) {
    // An old-style continuation of the previous field.
    fields_.last().second += ' ' + line.trimmed();
    return true;
  }
  const qsizetype colon = line.indexOf(':');
  // A line starting with ':' gives an empty name and is refused. Names are stored in lower case,
  // so Header and Headers match them regardless of case.
  const QByteArray name = colon > 0 ? line.left(colon).toLower() : QByteArray();
  if (!IsToken(name)) {
    Fail(State::kError, QStringLiteral("a broken header field in the answer"));
    return false;
  }
  fields_.append({name, line.mid(colon + 1).trimmed()});
  return true;
}

bool AnswerReader::StartBody() {
  // A 204 or 304 answer ends after its head, whatever its fields say.
  if (status_ == 204 || status_ == 304) {
    Complete();
    return false;
  }
  // A chunked coding wins over any Content-Length.
  if (Header("transfer-encoding").toLower().trimmed().endsWith("chunked")) {
    part_ = Part::kChunkSize;
    return true;
  }
  const QList<QByteArray> lengths = Headers("content-length");
  if (lengths.isEmpty()) {
    part_ = Part::kBody;  // to the close of the connection
    bodyLeft_ = -1;
    return true;
  }
  qint64 length = -1;
  for (const QByteArray& text : lengths) {
    // Each Content-Length value must be 1 to 18 digits, which fits in qint64, and repeated fields
    // must agree. A single value "12, 12" is refused because of its comma.
    bool ok = !text.isEmpty() && text.size() <= 18;
    for (char c : text) ok = ok && c >= '0' && c <= '9';
    const qint64 value = ok ? text.toLongLong(&ok) : -1;
    if (!ok || (length >= 0 && value != length)) {
      Fail(State::kError, QStringLiteral("the answer's length is not readable"));
      return false;
    }
    length = value;
  }
  if (length > maxBody_) {
    Fail(State::kTooLarge, QStringLiteral("the answer announces %1 bytes, more than %2").arg(length).arg(maxBody_));
    return false;
  }
  // A zero length completes the answer without waiting for the close.
  if (length == 0) {
    Complete();
    return false;
  }
  part_ = Part::kBody;
  bodyLeft_ = length;
  return true;
}

bool AnswerReader::ChunkSize(const QByteArray& line) {
  QByteArray digits = line;
  const qsizetype extension = digits.indexOf(';');
  if (extension >= 0) digits.truncate(extension);
  digits = digits.trimmed();
  // The size is hex of at most 15 digits, and a ';' extension is ignored: "1a;x=y" gives 26. A
  // size of 0 opens the trailer.
  bool ok = !digits.isEmpty() && digits.size() <= 15;
  const qint64 size = ok ? digits.toLongLong(&ok, 16) : -1;
  if (!ok || size < 0 || digits.startsWith('-') || digits.startsWith('+')) {
    Fail(State::kError, QStringLiteral("a broken chunk of the chunked answer"));
    return false;
  }
  if (size == 0) {
    part_ = Part::kTrailer;
    return true;
  }
  // An oversized chunk is refused from its size line, before any of its data is read.
  if (body_.size() + size > maxBody_) {
    Fail(State::kTooLarge, QStringLiteral("the answer's body passes %1 bytes").arg(maxBody_));
    return false;
  }
  bodyLeft_ = size;
  part_ = Part::kChunkData;
  return true;
}

// Header returns the first value of a field; Headers returns all of them in order.
QByteArray AnswerReader::Header(const QByteArray& name) const {
  const QByteArray wanted = name.toLower();
  for (const auto& field : fields_) {
    if (field.first == wanted) return field.second;
  }
  return {};
}

QList<QByteArray> AnswerReader::Headers(const QByteArray& name) const {
  const QByteArray wanted = name.toLower();
  QList<QByteArray> values;
  for (const auto& field : fields_) {
    if (field.first == wanted) values.append(field.second);
  }
  return values;
}

}  // namespace http
