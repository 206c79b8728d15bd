// The controls of a window that show values of the NVR's configuration,
// each bound to what it shows: a section of save-all, or one field of a
// record of it (unread_fields.h), maybe the field of the row the window
// shows now (a channel, an input).
//
// A control whose section was not read, or whose field the loader could not
// read, is blanked: emptied, disabled, and told as not read in its tooltip.
// An enable rule of the window that runs later leaves it disabled; once what
// it shows is read again it is shown again, with the enable state the window
// last asked for. A blanked control is never edited, so nothing is stored
// from it and a save sends the NVR's own text of what it shows (the merge of
// loaded_sections.h): no value the NVR never sent is shown or sent as its.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "harlen/link/sections/loaded_sections.h"
#include "harlen/link/sections/unread_fields.h"

class CWnd;
class QWidget;

class NotReadControls {
 public:
  // Controls `ids` show values of section `section`.
  void BindSection(int section, std::initializer_list<int> ids) { Bind(section, ids, nullptr); }
  // Controls `ids` show `field` of `record`, a record of section `section`
  // that lives as long as the window (they show that section too).
  template <class Record, class Part>
  void BindField(int section, const Record& record, const Part& field, std::initializer_list<int> ids) {
    Bind(section, ids, [&record, &field] { return IsUnread(record, field); });
  }
  // Controls `ids` show a field of section `section` that `unread` says was
  // not read, asked at every BlankUnread: a field of the row shown. A section
  // below 0: one never sent, blanked by `unread` alone.
  void BindWhen(int section, std::initializer_list<int> ids, std::function<bool()> unread) {
    Bind(section, ids, std::move(unread));
  }

  // Blanks each bound control of `wnd` whose section `loaded` does not have
  // (null: only the fields are looked at) or whose field was not read, and
  // shows the others again. `loaded` is kept for BlankUnreadAgain.
  void BlankUnread(const CWnd* wnd, const NvrLoadedSections* loaded) const;
  // BlankUnread again with the sections last given: the window shows another row.
  void BlankUnreadAgain(const CWnd* wnd) const { BlankUnread(wnd, m_loaded); }

  // The sections bound here that `loaded` does not have, and every section
  // bound here; each once, in the order first bound.
  std::vector<int> UnreadSections(const NvrLoadedSections& loaded) const;
  std::vector<int> Sections() const;

  // Whether `control` is blanked now.
  static bool IsBlanked(const QWidget* control);
  // Empties a control quietly (no handler stores the emptiness): no text,
  // no choice, not ticked. For a row the NVR's list does not have.
  static void ShowNothing(QWidget* control);

 private:
  struct Binding {
    int section;
    std::vector<int> ids;
    std::function<bool()> unread;  // null: the section alone
  };
  void Bind(int section, std::initializer_list<int> ids, std::function<bool()> unread) {
    bindings_.push_back({section, ids, std::move(unread)});
  }

  std::vector<Binding> bindings_;
  mutable const NvrLoadedSections* m_loaded = nullptr;
};

// The state an enable rule follows of its box `id`: checked, or blanked (its
// value not read: what depends on it stays usable, and what the box would
// store is not stored).
bool CheckedOrBlanked(const CWnd* wnd, int id);

// Shows `value` in a spin box that ShowNothing may have emptied before.
class QSpinBox;
void ShowSpinNumber(QSpinBox* spin, int value);
