// The lists of the alarm windows share their client width among their
// columns: equal shares while every column's title and texts fit one; else
// each column takes what its title and its widest text need, and an equal part
// of the width left over (or the list scrolls sideways when nothing is left),
// so that no title or alarm text is cut. Laid out again when resized or filled.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "platform/win_types.h"

class CSortListCtrl;

// The first call sets the columns ("%s,%d; %s,%d; ..." of each title and its
// width) with full-row selection; later calls with as many titles only share
// out the width again, keeping the rows.
void LayoutAlarmColumns(CSortListCtrl* list, const std::vector<CString>& titles);

// What the texts of a list's rows need of each column, measured as rows come
// (a long list is measured once, a batch of rows at a time, not at every
// layout), and the layout of LayoutAlarmColumns from it.
class AlarmColumnNeeds {
 public:
  void Clear();
  // Measures the rows first..last of the list.
  void Measure(const CSortListCtrl* list, int first, int last);
  void Layout(CSortListCtrl* list, const std::vector<CString>& titles) const;

 private:
  std::vector<int> m_cells;                  // per column: the widest of its texts measured
  std::vector<QHash<QString, int>> m_known;  // per column: the widths of texts measured
};

// The alarm panel's layout: every column an equal share of the list's inside
// width (the last one takes what the division leaves), whatever the texts, so
// that the three columns always stand side by side inside the narrow panel; a
// text longer than its column is cut with an ellipsis. Sets the columns on the
// first call as LayoutAlarmColumns does. Reads no row's text: the panel lays
// out again only when its rows bring or take the vertical scroll bar
// (AlarmListRowsInView).
void ShareAlarmColumns(CSortListCtrl* list, const std::vector<CString>& titles);

// The width inside the list's frame less its vertical scroll bar when its rows
// need one.
int AlarmListInsideWidth(const CSortListCtrl* list);
// How many rows the list shows without a vertical scroll bar (measures the
// header's titles: asked once per layout, not per row).
int AlarmListRowsInView(const CSortListCtrl* list);
