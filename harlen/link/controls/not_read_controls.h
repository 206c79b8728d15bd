// The controls of a window that show values of the NVR's configuration,
// each bound to what it shows: a section of save-all, or one field of a
// record of it (unread_fields.h).
//
// A control whose section was not read, or whose field the loader could not
// read, is held: emptied, disabled, and told as not read in its tooltip. An
// enable rule of the window that runs later leaves it disabled; once what it
// shows is read again it is let go, with the enable state the window last
// asked for. A held control is never edited, so nothing is stored from it
// and a save sends the NVR's own text of what it shows (the merge of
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
  void Section(int section, std::initializer_list<int> ids) { Bind(section, ids, nullptr); }
  // Controls `ids` show `field` of `record`, a record of section `section`
  // that lives as long as the window (they show that section too).
  template <class Record, class Part>
  void Field(int section, const Record& record, const Part& field, std::initializer_list<int> ids) {
    Bind(section, ids, [&record, &field] { return IsUnread(record, field); });
  }

  // Holds each bound control of `wnd` whose section `loaded` does not hold
  // (null: only the fields are looked at) or whose field was not read, and
  // lets the others go.
  void Apply(const CWnd* wnd, const NvrLoadedSections* loaded) const;

  // The sections bound here that `loaded` does not hold; those it holds with
  // a bound field not read. Each once, in the order first bound.
  std::vector<int> UnreadSections(const NvrLoadedSections& loaded) const;
  std::vector<int> PartlyReadSections(const NvrLoadedSections& loaded) const;

  // Whether `control` is held now.
  static bool IsHeld(const QWidget* control);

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
};
