// A copy of the record schemes for a search that runs on another thread: the
// program's list may change meanwhile (the editor, a rename), the copy does not.
#pragma once

#include <list>

#include "core/stores/rec_scheme.h"

class RecSchemeSnapshot {
 public:
  explicit RecSchemeSnapshot(const std::list<RecSchemeInfo*>& schemes) {
    for (const RecSchemeInfo* scheme : schemes) {
      if (scheme == nullptr) continue;
      m_copies.push_back(*scheme);
      m_list.push_back(&m_copies.back());
    }
  }
  RecSchemeSnapshot(const RecSchemeSnapshot&) = delete;
  RecSchemeSnapshot& operator=(const RecSchemeSnapshot&) = delete;

  const std::list<RecSchemeInfo*>& List() const { return m_list; }

 private:
  std::list<RecSchemeInfo> m_copies;
  std::list<RecSchemeInfo*> m_list;
};
