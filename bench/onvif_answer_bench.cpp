// Reading time of hostile ONVIF answers of the largest size taken (1 MiB):
// texts made to cost the XML reader the most, refused by its bounds or read
// within them. Not a test: run it by hand.
//
//   onvif_answer_bench [runs]   (default: 3)
//
// Prints, per answer, the mean reading time and what the reading made of it.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "maker/gimbro/onvif/soap_envelope.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAnswerBytes = 1 << 20;  // the largest ONVIF answer the messaging control takes

// A SOAP answer of kAnswerBytes: `open` and `close` around as many pieces as fit;
// `declared` is written into the XML declaration after its version.
QByteArray Answer(const std::string& open, const std::function<std::string(int)>& piece, const std::string& close,
                  const std::string& declared = {}) {
  const std::string head = "<?xml version=\"1.0\"" + declared +
                           "?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
                           "<env:Body>" +
                           open;
  const std::string tail = close + "</env:Body></env:Envelope>";
  std::string text = head;
  for (int i = 0;; ++i) {
    const std::string next = piece(i);
    if (text.size() + next.size() + tail.size() > static_cast<size_t>(kAnswerBytes)) break;
    text += next;
  }
  return QByteArray::fromStdString(text + tail);
}

QByteArray Utf16(const QByteArray& utf8) {
  const QString text = QString::fromUtf8(utf8);
  return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

std::string Declarations(int count, int from) {
  std::string out;
  for (int i = 0; i < count; ++i) out += " xmlns:n" + std::to_string(from + i) + "=\"urn:n\"";
  return out;
}

void Measure(const char* what, const QByteArray& answer, int runs) {
  onvif::SoapAnswer result;
  const auto start = Clock::now();
  for (int i = 0; i < runs; ++i) result = onvif::ReadAnswer(answer);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
  std::printf("%-52s %8d bytes %10.1f ms   %s\n", what, static_cast<int>(answer.size()), ms,
              qPrintable(result.Describe().left(70)));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const QByteArray attributes = Answer(
      "<x:R xmlns:x=\"urn:x\"", [](int i) { return " a" + std::to_string(i) + "=\"\""; }, "/>");
  Measure("one element of attributes", attributes, runs);
  Measure("one element of attributes, UTF-16", Utf16(attributes), runs);
  Measure("one element of namespace declarations",
          Answer(
              "<x:R xmlns:x=\"urn:x\"", [](int i) { return Declarations(1, i); }, "/>"),
          runs);
  // Declarations spread over nested elements, each within the bound of one element.
  std::string nested;
  std::string unnest;
  for (int depth = 0; depth < 60; ++depth) {
    nested += "<x:L" + std::string(depth == 0 ? " xmlns:x=\"urn:x\"" : "") + Declarations(200, depth * 200) + ">";
    unnest += "</x:L>";
  }
  Measure("nested declarations, then elements",
          Answer(
              nested, [](int) { return std::string("<x:E/>"); }, unnest),
          runs);
  // Declarations written in the XML declaration would be in force for the
  // whole document; its elements use a prefix declared there.
  Measure("20,000 declarations in the XML declaration",
          Answer(
              "<x:R xmlns:x=\"urn:x\">", [](int) { return std::string("<n0:E/>"); }, "</x:R>", Declarations(20000, 0)),
          runs);
  // The most the bounds let through: full elements and declarations in force.
  Measure("elements of 256 attributes each",
          Answer(
              "<x:R xmlns:x=\"urn:x\">",
              [](int) {
                std::string element = "<x:E";
                for (int i = 0; i < 256; ++i) element += " a" + std::to_string(i) + "=\"\"";
                return element + "/>";
              },
              "</x:R>"),
          runs);
  Measure(
      "255 declarations in force, then elements",
      Answer(
          "<x:R xmlns:x=\"urn:x\"" + Declarations(254, 0) + ">", [](int) { return std::string("<x:E/>"); }, "</x:R>"),
      runs);
  return 0;
}
