#include "harlen/link/xml/section_merge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "harlen/link/xml/section_xml.h"

namespace {

using Rows = std::vector<const TiXmlElement*>;

Rows ChildrenNamed(const TiXmlElement& parent, const std::string& tag) {
  Rows rows;
  for (const TiXmlElement* e = parent.FirstChildElement(tag); e != nullptr; e = e->NextSiblingElement(tag)) {
    rows.push_back(e);
  }
  return rows;
}

// The tags of the child elements of `a` and `b`, each once, in the order met.
std::vector<std::string> ChildTags(const TiXmlElement& a, const TiXmlElement& b) {
  std::vector<std::string> tags;
  std::set<std::string> seen;
  for (const TiXmlElement* parent : {&a, &b}) {
    for (const TiXmlElement* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
      if (seen.insert(e->ValueStr()).second) tags.push_back(e->ValueStr());
    }
  }
  return tags;
}

// The element's own text (its text children, joined).
std::string OwnText(const TiXmlElement& e) {
  std::string text;
  for (const TiXmlNode* n = e.FirstChild(); n != nullptr; n = n->NextSibling()) {
    if (n->ToText() != nullptr) text += n->ValueStr();
  }
  return text;
}

void SetOwnText(TiXmlElement& e, const std::string& text) {
  for (TiXmlNode* n = e.FirstChild(); n != nullptr;) {
    TiXmlNode* next = n->NextSibling();
    if (n->ToText() != nullptr) e.RemoveChild(n);
    n = next;
  }
  if (text.empty()) return;
  const TiXmlText node(text);
  if (e.FirstChild() != nullptr) {
    e.InsertBeforeChild(e.FirstChild(), node);
  } else {
    e.InsertEndChild(node);
  }
}

std::map<std::string, std::string> Attributes(const TiXmlElement& e) {
  std::map<std::string, std::string> attributes;
  for (const TiXmlAttribute* a = e.FirstAttribute(); a != nullptr; a = a->Next()) attributes[a->Name()] = a->Value();
  return attributes;
}

bool SameTree(const TiXmlElement& a, const TiXmlElement& b) {
  if (a.ValueStr() != b.ValueStr() || Attributes(a) != Attributes(b) || OwnText(a) != OwnText(b)) return false;
  const TiXmlElement* x = a.FirstChildElement();
  const TiXmlElement* y = b.FirstChildElement();
  for (; x != nullptr && y != nullptr; x = x->NextSiblingElement(), y = y->NextSiblingElement()) {
    if (!SameTree(*x, *y)) return false;
  }
  return x == nullptr && y == nullptr;
}

// A row's number: its key attribute read as the loaders read integers.
std::optional<int32_t> KeyOf(const TiXmlElement& row, const char* key) {
  const char* text = row.Attribute(key);
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  std::strtoll(text, &end, 10);
  if (end == text) return std::nullopt;
  return ParseInt32(text);
}

using KeyedIndex = std::map<std::pair<int32_t, int>, size_t>;  // (number, its occurrence): row

// Each row by its number and the how-many-th row of that number it is; false
// when a row carries no number.
bool IndexByKey(const Rows& rows, const char* key, KeyedIndex& index) {
  std::map<int32_t, int> seen;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::optional<int32_t> number = KeyOf(*rows[i], key);
    if (!number.has_value()) return false;
    index[{*number, seen[*number]++}] = i;
  }
  return true;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// Rows of base and mine by place: where both hold as many rows, row by row;
// else the rows alike at the start and at the end pair off, and those between
// pair by place, the rest being rows taken out (base) or added (mine).
std::vector<size_t> PairByPlace(const Rows& base, const Rows& mine) {
  std::vector<size_t> pairs(base.size(), kNone);
  const size_t shorter = std::min(base.size(), mine.size());
  if (base.size() == mine.size()) {
    for (size_t i = 0; i < base.size(); ++i) pairs[i] = i;
    return pairs;
  }
  size_t head = 0;
  while (head < shorter && SameTree(*base[head], *mine[head])) ++head;
  size_t tail = 0;
  while (tail < shorter - head && SameTree(*base[base.size() - 1 - tail], *mine[mine.size() - 1 - tail])) ++tail;
  for (size_t i = 0; i < head; ++i) pairs[i] = i;
  const size_t between = std::min(base.size() - head - tail, mine.size() - head - tail);
  for (size_t k = 0; k < between; ++k) pairs[head + k] = head + k;
  for (size_t k = 0; k < tail; ++k) pairs[base.size() - 1 - k] = mine.size() - 1 - k;
  return pairs;
}

class Merger {
 public:
  explicit Merger(std::span<const MergeListRule> rules) : rules_(rules) {}

  bool Merge(const TiXmlElement& base, const TiXmlElement& mine, TiXmlElement& theirs) {
    MergeAttributes(base, mine, theirs);
    if (OwnText(base) != OwnText(mine)) SetOwnText(theirs, OwnText(mine));

    std::map<const TiXmlElement*, TiXmlElement*> mineInTheirs;  // rows of mine and their counterparts
    std::vector<std::pair<std::pair<const TiXmlElement*, const TiXmlElement*>, TiXmlElement*>> changed;
    std::vector<TiXmlElement*> takenOut;
    std::set<const TiXmlElement*> added;
    for (const std::string& tag : ChildTags(base, mine)) {
      const MergeListRule* rule = RuleFor(base.ValueStr(), tag);
      const Rows b = ChildrenNamed(base, tag);
      const Rows m = ChildrenNamed(mine, tag);
      RowPairs rows;
      if (!PairRows(rule, tag, b, m, ChildrenNamed(theirs, tag), rows)) return false;
      const std::vector<size_t>& toMine = rows.toMine;
      const std::vector<size_t>& toTheirs = rows.toTheirs;
      const Rows& t = rows.theirs;
      const std::set<int32_t>& unmatchedNumbers = rows.unmatchedNumbers;

      std::vector<bool> mineHasBase(m.size(), false);
      for (size_t i = 0; i < b.size(); ++i) {
        TiXmlElement* counterpart = toTheirs[i] != kNone ? const_cast<TiXmlElement*>(t[toTheirs[i]]) : nullptr;
        if (toMine[i] == kNone) {
          if (counterpart != nullptr) takenOut.push_back(counterpart);
          continue;
        }
        mineHasBase[toMine[i]] = true;
        const TiXmlElement* own = m[toMine[i]];
        if (counterpart != nullptr) mineInTheirs[own] = counterpart;
        if (SameTree(*b[i], *own)) continue;
        if (counterpart == nullptr) return Refuse("a changed " + tag + " that the NVR's text does not hold");
        changed.push_back({{b[i], own}, counterpart});
      }
      for (size_t j = 0; j < m.size(); ++j) {
        if (mineHasBase[j]) continue;
        if (rule != nullptr && rule->key != nullptr && unmatchedNumbers.count(*KeyOf(*m[j], rule->key)) != 0) {
          return Refuse("a " + tag + " row added under a number the NVR's text holds in a row not read");
        }
        added.insert(m[j]);
      }
    }

    for (const auto& [pair, counterpart] : changed) {
      if (!Merge(*pair.first, *pair.second, *counterpart)) return false;
    }
    for (const TiXmlElement* e = mine.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
      if (added.count(e) != 0) mineInTheirs[e] = Insert(*e, theirs, mineInTheirs);
    }
    for (TiXmlElement* row : takenOut) theirs.RemoveChild(row);
    DeriveCounts(base, mine, theirs);
    return true;
  }

  std::string why;

 private:
  const MergeListRule* RuleFor(const std::string& parent, const std::string& row) const {
    for (const MergeListRule& rule : rules_) {
      if (parent == rule.parent && row == rule.row) return &rule;
    }
    return nullptr;
  }

  // How the rows of one tag correspond: base's rows to mine's and to theirs'
  // (kNone: none), theirs' rows the loader takes, and the numbers of theirs'
  // rows that no row of base names. False when a numbered row has no number.
  struct RowPairs {
    std::vector<size_t> toMine;
    std::vector<size_t> toTheirs;
    Rows theirs;
    std::set<int32_t> unmatchedNumbers;
  };

  bool PairRows(const MergeListRule* rule, const std::string& tag, const Rows& b, const Rows& m,
                const Rows& allOfTheirs, RowPairs& pairs) {
    Rows& t = pairs.theirs;
    for (const TiXmlElement* row : allOfTheirs) {
      if (rule == nullptr || rule->taken == nullptr || rule->taken(*row)) t.push_back(row);
    }
    pairs.toMine.assign(b.size(), kNone);
    pairs.toTheirs.assign(b.size(), kNone);
    if (rule == nullptr || rule->key == nullptr) {
      pairs.toMine = PairByPlace(b, m);
      for (size_t i = 0; i < b.size() && i < t.size(); ++i) pairs.toTheirs[i] = i;
      return true;
    }
    KeyedIndex bi, mi, ti;
    if (!IndexByKey(b, rule->key, bi) || !IndexByKey(m, rule->key, mi)) {
      return Refuse("a " + tag + " row without its " + rule->key);
    }
    Rows numbered;  // a row without a number is no row of the list
    for (const TiXmlElement* row : t) {
      if (KeyOf(*row, rule->key).has_value()) numbered.push_back(row);
    }
    IndexByKey(numbered, rule->key, ti);
    t = numbered;
    for (const auto& [id, i] : bi) {
      if (const auto found = mi.find(id); found != mi.end()) pairs.toMine[i] = found->second;
      if (const auto found = ti.find(id); found != ti.end()) pairs.toTheirs[i] = found->second;
    }
    std::set<const TiXmlElement*> paired;
    for (size_t i = 0; i < b.size(); ++i) {
      if (pairs.toTheirs[i] != kNone) paired.insert(t[pairs.toTheirs[i]]);
    }
    for (const TiXmlElement* row : allOfTheirs) {
      const std::optional<int32_t> number = KeyOf(*row, rule->key);
      if (number.has_value() && paired.count(row) == 0) pairs.unmatchedNumbers.insert(*number);
    }
    return true;
  }

  bool Refuse(std::string reason) {
    why = std::move(reason);
    return false;
  }

  static void MergeAttributes(const TiXmlElement& base, const TiXmlElement& mine, TiXmlElement& theirs) {
    const auto b = Attributes(base);
    const auto m = Attributes(mine);
    for (const auto& [name, value] : b) {
      if (m.count(name) == 0) theirs.RemoveAttribute(name.c_str());
    }
    // In mine's order, so that an attribute theirs lacks is added where mine has it.
    for (const TiXmlAttribute* a = mine.FirstAttribute(); a != nullptr; a = a->Next()) {
      const auto before = b.find(a->Name());
      if (before == b.end() || before->second != a->Value()) theirs.SetAttribute(a->Name(), a->Value());
    }
  }

  // Adds a copy of mine's row `row` to theirs after the counterpart of the
  // nearest row before it in mine, else before that of the nearest after it,
  // else after theirs' last row of its tag, else at the end.
  static TiXmlElement* Insert(const TiXmlElement& row, TiXmlElement& theirs,
                              const std::map<const TiXmlElement*, TiXmlElement*>& mineInTheirs) {
    const auto counterpart = [&](const TiXmlElement* e) {
      const auto found = mineInTheirs.find(e);
      return found != mineInTheirs.end() ? found->second : nullptr;
    };
    for (const TiXmlNode* n = row.PreviousSibling(); n != nullptr; n = n->PreviousSibling()) {
      if (TiXmlElement* anchor = counterpart(n->ToElement()); anchor != nullptr) {
        if (TiXmlNode* copy = theirs.InsertAfterChild(anchor, row); copy != nullptr) return copy->ToElement();
      }
    }
    for (const TiXmlElement* e = row.NextSiblingElement(); e != nullptr; e = e->NextSiblingElement()) {
      if (TiXmlElement* anchor = counterpart(e); anchor != nullptr) {
        if (TiXmlNode* copy = theirs.InsertBeforeChild(anchor, row); copy != nullptr) return copy->ToElement();
      }
    }
    TiXmlElement* last = nullptr;
    for (TiXmlElement* e = theirs.FirstChildElement(row.ValueStr()); e != nullptr;
         e = e->NextSiblingElement(row.ValueStr())) {
      last = e;
    }
    TiXmlNode* copy = last != nullptr ? theirs.InsertAfterChild(last, row) : nullptr;
    return (copy != nullptr ? copy : theirs.InsertEndChild(row))->ToElement();
  }

  // A count that mine changed is the number of rows theirs now holds.
  void DeriveCounts(const TiXmlElement& base, const TiXmlElement& mine, TiXmlElement& theirs) const {
    for (const MergeListRule& rule : rules_) {
      if (rule.count == nullptr || base.ValueStr() != rule.parent) continue;
      // A count taken away was taken out of theirs with the other attributes.
      const char* now = mine.Attribute(rule.count);
      if (now == nullptr) continue;
      const char* before = base.Attribute(rule.count);
      if (before != nullptr && std::strcmp(before, now) == 0) continue;
      theirs.SetAttribute(rule.count, static_cast<int>(ChildrenNamed(theirs, rule.row).size()));
    }
  }

  std::span<const MergeListRule> rules_;
};

}  // namespace

std::optional<std::string> MergeSectionEdit(std::string_view base, std::string_view mine, std::string_view theirs,
                                            std::span<const MergeListRule> rules, std::string* why) {
  const auto refuse = [why](const char* reason) -> std::optional<std::string> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  TiXmlDocument baseDoc, mineDoc, theirsDoc;
  if (!ParseXmlText(base, baseDoc) || !ParseXmlText(mine, mineDoc)) return refuse("the writer's text does not parse");
  if (!ParseXmlText(theirs, theirsDoc)) return refuse("the NVR's text does not parse");
  const TiXmlElement* b = baseDoc.RootElement();
  const TiXmlElement* m = mineDoc.RootElement();
  TiXmlElement* t = theirsDoc.RootElement();
  if (b->ValueStr() != m->ValueStr() || b->ValueStr() != t->ValueStr()) return refuse("another root element");
  Merger merger(rules);
  if (!merger.Merge(*b, *m, *t)) return refuse(merger.why.c_str());
  return PrintSectionText(new TiXmlElement(*t));
}
