// Filling the found-device record from what devices said: every text goes
// into the program's GBK, cut to its field (never mid-character) and
// zero-terminated; addresses and masks in their dotted form.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <cstddef>

#include "maker/findro/findro.h"

namespace findro {

void SetField(char* field, size_t size, const QString& text);
template <size_t N>
void SetField(char (&field)[N], const QString& text) {
  SetField(field, N, text);
}

// "255.255.255.0" for 24; empty outside 0..32.
QString MaskText(int prefixLength);
// 24 for "255.255.255.0"; -1 for a text that is not a dotted IPv4 mask
// (contiguous ones from the top).
int PrefixLength(const QString& mask);
// A dotted IPv4 address ("192.168.1.64"): the address, or a null one.
QHostAddress DottedIpv4(const QString& text);
// "00:1A:2B:3C:4D:5E" for six hexadecimal bytes in any usual writing; else the
// text as it came.
QString MacText(const QString& text);

// The record of a device as its answer to the probe describes it.
FindroDeviceInfo ProbedRecord(const QString& endpoint, const QUrl& service, const QString& model,
                              const FindroSettings& settings);

}  // namespace findro
