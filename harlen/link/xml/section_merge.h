// An edit of a section applied to the NVR's own text of it.
//
// The records cannot hold every form an NVR sends: rows the loaders refuse,
// attributes they have no field for, values the field rules replace. Once a
// section is edited, sending the writer's text would lose all of that. The
// merge takes three texts of one section:
//   base    the writer's text of the records right after the load,
//   mine    the writer's text of the records now (with the edit),
//   theirs  the NVR's own text,
// and gives theirs with the changes from base to mine applied: an attribute
// (or element text) that differs takes mine's value in theirs' element; a row
// present in mine only is added to theirs, after the row it follows in mine;
// a row present in base only is taken out of theirs. Whatever base and mine
// agree on stays as theirs has it.
//
// Elements correspond by their path and, among siblings of one tag, by the
// number a list's rows carry (its key) or else by place. A row the loader
// refuses has no counterpart in base: it is left as it stands, and kept out of
// the correspondence by place. A list's count attribute, once mine changes
// it, is set to the rows theirs then holds (its own refused rows included).
//
// Where a change meets no counterpart it can trust (another root, a row
// without its number, a changed element theirs does not have, a row added
// under a number theirs holds in a row the loader refused), there is no merge.
#pragma once

#include <tinyxml.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The rows of one list of a section, as its loader reads them.
struct MergeListRule {
  const char* parent;  // the list's element
  const char* row;     // the element of its rows
  const char* key;     // the attribute that numbers a row (an integer); null: rows by place
  const char* count;   // an attribute of `parent` that counts its rows; null: none
  // Whether the loader takes a row the NVR sent (its number aside); null: every row.
  bool (*taken)(const TiXmlElement& row);
};

// The merged section text (gb2312 declaration, tab indent), or nothing with
// the reason in `why` when there is no merge that can be trusted.
std::optional<std::string> MergeSectionEdit(std::string_view base, std::string_view mine, std::string_view theirs,
                                            std::span<const MergeListRule> rules, std::string* why = nullptr);
