/*
 * Converts between the e-mail record's recipient array and the editable rows of the contacts
 * window. A field not read from the NVR is carried through unchanged and stays marked as not read.
 */
#include "harlen/pages/network/email_recipients.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "harlen/pages/common/page_text.h"

namespace {
// With one stored recipient, three rows are shown, two of them empty to type into.
constexpr int kShownAtLeast = 3;
}

std::vector<RecipientRow> RecipientRows(const EmailCfg& cfg) {
  // A count above kEmailRecipients is clamped to it, so the loop never reads past the array.
  const int count = std::min<int>(cfg.count, kEmailRecipients);
  std::vector<RecipientRow> rows(static_cast<size_t>(std::max(count, kShownAtLeast)));
  for (int i = 0; i < count; ++i) {
    const EmailRecipient& entry = cfg.recipients[i];
    rows[static_cast<size_t>(i)] = {FieldQText(entry.name), FieldQText(entry.email), IsUnread(cfg, entry.name),
                                    IsUnread(cfg, entry.email)};
  }
  return rows;
}

int StoreRecipientRows(EmailCfg& cfg, const std::vector<RecipientRow>& rows) {
  // A snapshot, because entries are compacted in place. Row 2 may be written into entry 0 before
  // its own old entry 2 is read, so old values come from before.
  const auto before = std::make_unique<EmailCfg>(cfg);
  ForgetUnread(cfg, cfg.recipients);  // made again below, for the rows kept
  int stored = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RecipientRow& row = rows[i];
    if (stored == kEmailRecipients) break;
    const bool kept = row.nameUnread || row.emailUnread;
    // A row with an unread field is kept even when its other field is empty.
    if (!kept && (row.name.isEmpty() || row.email.isEmpty())) continue;
    EmailRecipient& entry = cfg.recipients[stored++];
    // Clamped because the rows can outnumber the entries.
    const EmailRecipient& was = before->recipients[std::min<size_t>(i, kEmailRecipients - 1)];
    if (row.emailUnread) {
      std::memcpy(entry.email, was.email, sizeof entry.email);
      MarkUnread(cfg, entry.email);
    } else {
      StoreFieldQText(entry.email, row.email);
    }
    if (row.nameUnread) {
      std::memcpy(entry.name, was.name, sizeof entry.name);
      MarkUnread(cfg, entry.name);
    } else {
      StoreFieldQText(entry.name, row.name);
    }
  }
  // The entries after the last stored one are zeroed.
  for (int i = stored; i < kEmailRecipients; ++i) std::memset(&cfg.recipients[i], 0, sizeof cfg.recipients[i]);
  cfg.count = static_cast<uint8_t>(stored);
  return stored;
}
