/*
 * Deep-copies each non-null scheme while holding g_csAppData, and keeps a parallel list of raw
 * pointers to the owned copies, in the same order, for code that takes a
 * std::list<RecSchemeInfo*>. A null entry in the global list is left out of both lists.
 */
#include "relay/sessions/rec_scheme_snapshot.h"

#include "core/stores/app_data.h"

RecSchemeSnapshot::RecSchemeSnapshot() {
  CsLock lock(&g_csAppData);
  for (const RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
    if (!scheme) continue;
    m_lstCopy.push_back(std::make_unique<RecSchemeInfo>(*scheme));
    m_lstView.push_back(m_lstCopy.back().get());
  }
}
