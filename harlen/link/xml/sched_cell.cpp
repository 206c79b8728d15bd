/*
 * Converts a week's schedule between a text of one character per hour and a SchedCell grid of
 * kSchedDays rows by kSchedHours columns, laid out day by day. Two alphabets share the same walk:
 * the schedule letters, and the arming text of '1' and '0'. LoadSchedAttrs and SetSchedAttrs read
 * and write an element's enable and sched attributes through these conversions.
 */
#include "harlen/link/xml/sched_cell.h"

#include <tinyxml.h>

#include "harlen/link/xml/harlen_trace.h"
#include "harlen/link/xml/section_xml.h"

namespace {

template <class CellOf>
void ReadCells(std::string_view text, SchedCell (&cells)[kSchedDays][kSchedHours], CellOf cellOf) {
  // A short text fills only the first cells and leaves the rest as they were; anything past
  // kSchedCells is ignored. Character i goes to day i / kSchedHours, hour i % kSchedHours.
  const size_t count = text.size() < static_cast<size_t>(kSchedCells) ? text.size() : kSchedCells;
  for (size_t i = 0; i < count; ++i) cells[i / kSchedHours][i % kSchedHours] = cellOf(text[i]);
}

template <class CharOf>
std::string WriteCells(const SchedCell (&cells)[kSchedDays][kSchedHours], CharOf charOf) {
  std::string text;
  text.reserve(kSchedCells);
  for (const auto& day : cells) {
    for (SchedCell cell : day) text.push_back(charOf(cell));
  }
  return text;
}

}  // namespace

// Any character not listed, 'C' included, reads as 0, which SchedCellToChar writes back as 'C'.
SchedCell SchedCellFromChar(char c) {
  switch (c) {
    case 'T': return 1;
    case 'D': return 2;
    case 'A': return 3;
    case '2': return 4;
    case '1': return 5;
    default: return 0;
  }
}

char SchedCellToChar(SchedCell cell) {
  static const char kLetters[] = {'C', 'T', 'D', 'A', '2', '1'};
  // A cell of 6 or more has no letter and is written as 'C'.
  return cell < sizeof kLetters ? kLetters[cell] : 'C';
}

void ReadSchedText(std::string_view text, SchedCell (&cells)[kSchedDays][kSchedHours]) {
  ReadCells(text, cells, SchedCellFromChar);
}

std::string SchedText(const SchedCell (&cells)[kSchedDays][kSchedHours]) { return WriteCells(cells, SchedCellToChar); }

void ReadArmingText(std::string_view text, SchedCell (&cells)[kSchedDays][kSchedHours]) {
  // Every character but '1' reads as not armed.
  ReadCells(text, cells, [](char c) { return c == '1' ? kArmed : kNotArmed; });
}

std::string ArmingText(const SchedCell (&cells)[kSchedDays][kSchedHours]) {
  return WriteCells(cells, [](SchedCell cell) { return cell == kArmed ? '1' : '0'; });
}

void LoadSchedAttrs(const TiXmlElement* element, SchedTable& table) {
  int32_t enable = AttrInt(element, "enable");
  // Clamped to 0 or 1 with a trace: 5 becomes 1 and -3 becomes 0.
  if (enable > 1) {
    HarlenTrace("enable %d error.", enable);
    enable = 1;
  } else if (enable < 0) {
    HarlenTrace("enable %d error.", enable);
    enable = 0;
  }
  table.enable = static_cast<uint16_t>(enable);
  // A null element or a missing sched gives an empty text, which leaves table.cells untouched
  // rather than cleared.
  const char* sched = element != nullptr ? element->Attribute("sched") : nullptr;
  ReadSchedText(sched != nullptr ? sched : "", table.cells);
}

void SetSchedAttrs(TiXmlElement* element, const SchedTable& table) {
  element->SetAttribute("enable", table.enable);
  element->SetAttribute("sched", SchedText(table.cells).c_str());
}
