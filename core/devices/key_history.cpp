#include "core/devices/key_history.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr uint64_t kStillHeld = UINT64_MAX;

uint64_t UntilSeq(const KeySpan& span) { return span.until ? span.until->seq : kStillHeld; }

// The time of `own` under its name, bounded by the spans of other records
// that had the name before and after it.
std::optional<HistoryWindow> WindowOf(const KeySpan& own, const std::vector<const KeySpan*>& others) {
  HistoryWindow window;
  if (own.until) window.to = own.until->at;
  const uint64_t ownSeq = UntilSeq(own);
  bool before = false;  // another record had the name before this one
  for (const KeySpan* other : others) {
    const uint64_t otherSeq = UntilSeq(*other);
    if (otherSeq < ownSeq) {
      // It gave the name up before this record had it: its time up to then is its own.
      before = true;
      if (other->until->at != kHistoryLast) window.from = std::max(window.from, other->until->at + 1);
    } else if (otherSeq > ownSeq && other->since && own.until && other->since->at < own.until->at) {
      // It took the name after this record gave it up, at a time the clock
      // had already shown (set back): what it wrote since then is not ours.
      if (other->since->at != kHistoryFirst) window.to = std::min(window.to, other->since->at - 1);
    }
  }
  // The record's time under the name begins when it took it from another.
  if (before && own.since) window.from = std::max(window.from, own.since->at);
  if (window.from > window.to) return std::nullopt;
  return window;
}

void Merge(std::vector<HistoryWindow>& windows) {
  std::sort(windows.begin(), windows.end(),
            [](const HistoryWindow& a, const HistoryWindow& b) { return a.from < b.from; });
  std::vector<HistoryWindow> merged;
  for (const HistoryWindow& w : windows) {
    if (!merged.empty() && (merged.back().to == kHistoryLast || w.from <= merged.back().to + 1)) {
      merged.back().to = std::max(merged.back().to, w.to);
    } else {
      merged.push_back(w);
    }
  }
  windows.swap(merged);
}

}  // namespace

std::vector<NamedHistory> HistoryOfRecord(const DevKey& record, const std::vector<KeySpan>& spans,
                                          const HistoryNameOf& nameOf) {
  // The record's own spans; its key now counts from the start when it did not
  // take it from another record.
  std::vector<KeySpan> own;
  bool current = false;
  for (const KeySpan& span : spans) {
    if (span.record != record) continue;
    own.push_back(span);
    current = current || !span.until;
  }
  if (!current) own.push_back(KeySpan{record, record, std::nullopt, std::nullopt});
  std::stable_sort(own.begin(), own.end(),
                   [](const KeySpan& a, const KeySpan& b) { return UntilSeq(a) < UntilSeq(b); });

  // The other records' spans under the names of the record's.
  std::unordered_map<std::string, std::vector<const KeySpan*>> others;
  std::vector<std::string> ownNames;
  for (const KeySpan& span : own) {
    ownNames.push_back(nameOf(span.key));
    if (!ownNames.back().empty()) others.try_emplace(ownNames.back());
  }
  for (const KeySpan& span : spans) {
    if (span.record == record) continue;
    const auto it = others.find(nameOf(span.key));
    if (it != others.end()) it->second.push_back(&span);
  }

  // Each name once, where the record had it last.
  std::vector<NamedHistory> histories;
  std::unordered_map<std::string, size_t> place;  // name -> index in histories
  std::vector<size_t> lastHad;                    // per history: the last own span of its name
  for (size_t i = 0; i < own.size(); ++i) {
    const std::string& name = ownNames[i];
    if (name.empty()) continue;
    const std::optional<HistoryWindow> window = WindowOf(own[i], others[name]);
    if (!window) continue;
    const auto [it, added] = place.try_emplace(name, histories.size());
    if (added) {
      histories.push_back(NamedHistory{name, {}});
      lastHad.push_back(i);
    }
    histories[it->second].windows.push_back(*window);
    lastHad[it->second] = i;
  }
  std::vector<size_t> order(histories.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lastHad[a] < lastHad[b]; });
  std::vector<NamedHistory> sorted;
  sorted.reserve(histories.size());
  for (size_t i : order) sorted.push_back(std::move(histories[i]));
  histories.swap(sorted);
  for (NamedHistory& history : histories) Merge(history.windows);
  return histories;
}
