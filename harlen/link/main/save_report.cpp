/*
 * Turns save results into message text. Each section number becomes its resource name, or its
 * plain number when it has no name. Each non-empty group gets its heading line, and groups are
 * separated by a blank line.
 */
#include "harlen/link/main/save_report.h"

#include <QStringList>

#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/protocol/nvr_protocol.h"

namespace {

QString Names(const std::vector<int>& sections) {
  QStringList names;
  for (int section : sections) {
    const UINT id = SectionNameId(section);
    // A section with no name id, say 99, shows as "99" rather than dropping out of the list.
    names << (id != 0 ? harlenres::LoadString(id) : QString::number(section));
  }
  return names.join(harlenres::LoadString(IDS_LIST_SEPARATOR));
}

}  // namespace

QString SectionNamesText(const std::vector<int>& sections) { return Names(sections); }

QString NotReadLineText(const std::vector<int>& unread, const std::vector<int>& partlyRead) {
  QStringList parts;
  // Adds a heading and names only for a non-empty group, so two empty lists give an empty string.
  const auto said = [&parts](UINT head, const std::vector<int>& sections) {
    if (!sections.empty()) parts << harlenres::LoadString(head) + QLatin1Char(' ') + Names(sections);
  };
  said(IDS_MSG_SECTIONS_NOT_READ, unread);
  said(IDS_MSG_FIELDS_NOT_READ, partlyRead);
  return parts.join(QLatin1Char('\n'));
}

// Any section number outside this switch yields 0, which Names turns into the bare number.
UINT SectionNameId(int section) {
  switch (section) {
    case NVR_SECTION_CHANNELCFG: return IDS_SECTION_CHANNELS;
    case NVR_SECTION_NETWORK: return IDS_SECTION_NETWORK;
    case NVR_SECTION_DDNS: return IDS_SECTION_DDNS;
    case NVR_SECTION_NTP: return IDS_SECTION_NTP;
    case NVR_SECTION_EMAIL: return IDS_SECTION_EMAIL;
    case NVR_SECTION_MANAGEHOSTS: return IDS_SECTION_PLATFORMS;
    case NVR_SECTION_SYSTEMPARAM: return IDS_SECTION_SYSTEM;
    case NVR_SECTION_USERCFG: return IDS_SECTION_USERS;
    case NVR_SECTION_COMMON: return IDS_SECTION_COMMON;
    case NVR_SECTION_ALARMLINKAGE: return IDS_SECTION_ALARMS;
    case NVR_SECTION_IPCCHANNEL: return IDS_SECTION_IPCHANNEL;
    case NVR_SECTION_RECORDDRIVEN: return IDS_SECTION_RECORD_MODES;
    default: return 0;
  }
}

QString SaveReportText(const SaveOutcome& outcome, bool readingAgain) {
  QStringList parts;
  // What the NVR took, then what became of the rest.
  if (!outcome.taken.empty()) parts << harlenres::LoadString(IDS_MSG_SAVE_TAKEN) + '\n' + Names(outcome.taken);
  if (!outcome.refused.empty()) parts << harlenres::LoadString(IDS_MSG_SAVE_REFUSED) + '\n' + Names(outcome.refused);
  if (!outcome.unsent.empty()) parts << harlenres::LoadString(IDS_MSG_SAVE_FAILED) + '\n' + Names(outcome.unsent);
  if (!outcome.unanswered.empty()) {
    parts << harlenres::LoadString(IDS_MSG_SAVE_UNANSWERED) + '\n' + Names(outcome.unanswered);
  }
  if (!outcome.unread.empty()) parts << harlenres::LoadString(IDS_MSG_SAVE_SKIPPED) + '\n' + Names(outcome.unread);
  // The reading-again line appears only when something went unanswered, because only then is the
  // configuration read again.
  if (readingAgain && !outcome.unanswered.empty()) parts << harlenres::LoadString(IDS_MSG_READING_AGAIN);
  return parts.join(QStringLiteral("\n\n"));
}

// Builds a one-section outcome and reuses SaveReportText. readingAgain is passed as true, but its
// line shows only for kUnanswered, since refused and unsent outcomes leave unanswered empty.
QString SaveAnswerText(int section, NvrAnswer answer) {
  SaveOutcome outcome;
  switch (answer) {
    case NvrAnswer::kTaken: return {};
    case NvrAnswer::kRefused: outcome.refused.push_back(section); break;
    case NvrAnswer::kUnanswered: outcome.unanswered.push_back(section); break;
    case NvrAnswer::kUnsent: outcome.unsent.push_back(section); break;
  }
  return SaveReportText(outcome, true);
}
