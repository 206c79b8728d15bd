// Trace lines of the loaders: one printf-style line per call, handed to the
// sink when one is installed (tests read them there); without a sink they are
// dropped, unless HARLEN_TRACE=1 asks for them on the standard error (control
// characters escaped, the NVR's GBK texts in UTF-8). They carry
// no behaviour; passwords never go into them. The refusals of an NVR's XML
// text go to the host's log as well, as warnings of the Qt logging category
// "harlen".
#pragma once

#include <cstdint>
#include <string>

typedef void (*HarlenTraceSink)(const std::string& line, void* user);

// Installs a sink for every later line; null sends them to the standard output again.
void SetHarlenTraceSink(HarlenTraceSink sink, void* user);

void HarlenTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A trace line that the host's log takes as well, as a warning.
void HarlenWarning(const std::string& line);

// A 32-bit time value as "%04d-%02d-%02d %02d:%02d:%02d" in local time; 0 is "".
std::string TraceTimeText(uint32_t seconds);
