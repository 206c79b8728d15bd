#include "harlen/link/xml/harlen_trace.h"

#include "platform/text/codepage.h"
#include "platform/text/printable_text.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/text/bounded_xml.h"

namespace {

// Lines are wanted on the terminal only when someone asked for them
// (HARLEN_TRACE=1): a host program's terminal stays quiet.
bool TraceWanted() {
  static const bool wanted = [] {
    const char* value = std::getenv("HARLEN_TRACE");
    return value != nullptr && *value != '\0' && *value != '0';
  }();
  return wanted;
}

std::mutex g_traceMutex;
HarlenTraceSink g_traceSink = nullptr;
void* g_traceUser = nullptr;

// What Harlen tells its host: the host's log takes the category "harlen"
// (Vemo writes it into its client log); a host without a handler of its own
// shows the warnings on the standard error.
Q_LOGGING_CATEGORY(lcHarlen, "harlen", QtWarningMsg)

// XML texts refused by the bounded parse of outside text (an NVR's answer
// nested too deep, too long) are traced, and told to the host: a refused
// configuration is shown as not read, and the log says why.
void TraceRefusedXml(const char* line) { HarlenWarning(line); }
[[maybe_unused]] const bool g_refusedXmlTraced = (SetXmlRefusalLog(&TraceRefusedXml), true);

}  // namespace

void HarlenWarning(const std::string& line) {
  HarlenTrace("%s", line.c_str());
  qCWarning(lcHarlen, "%s", PrintableText(codepage::GbkToUtf8(line)).c_str());
}

void SetHarlenTraceSink(HarlenTraceSink sink, void* user) {
  std::lock_guard<std::mutex> lock(g_traceMutex);
  g_traceSink = sink;
  g_traceUser = user;
}

void HarlenTrace(const char* format, ...) {
  char stackBuffer[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
  va_end(args);
  std::string line;
  if (needed >= static_cast<int>(sizeof stackBuffer)) {
    line.resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(line.data(), line.size(), format, copy);
    line.resize(static_cast<size_t>(needed));
  } else if (needed > 0) {
    line.assign(stackBuffer, static_cast<size_t>(needed));
  }
  va_end(copy);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  std::lock_guard<std::mutex> lock(g_traceMutex);
  if (g_traceSink != nullptr) {
    g_traceSink(line, g_traceUser);
  } else if (TraceWanted()) {
    std::fprintf(stderr, "%s\n", PrintableText(codepage::GbkToUtf8(line)).c_str());
  }
}

std::string TraceTimeText(uint32_t seconds) {
  if (seconds == 0) return {};
  const time_t t = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}
